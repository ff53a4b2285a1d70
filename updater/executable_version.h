#pragma once
// The fixed file version of an executable as "major.minor.build.revision".
#include <cstdint>
#include <string>

namespace pellbrook::updater {

std::u16string formatFileVersion(std::uint32_t mostSignificant, std::uint32_t leastSignificant);

// Fails with "Cannot read installed executable version" (no version
// information) or "Executable version is missing" (no fixed record).
std::u16string readExecutableVersion(const std::u16string& path);

}  // namespace pellbrook::updater
