#pragma once
// SHA-256 of a whole file as 64 lower-case hexadecimal digits.
#include <string>

namespace pellbrook::updater {

// Reads the file in 64 KiB pieces, never whole. Fails with
// "SHA256 initialization failed" or "SHA256 verification failed".
std::string computeFileSha256(const std::u16string& path);

}  // namespace pellbrook::updater
