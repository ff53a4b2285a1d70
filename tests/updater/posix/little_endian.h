#pragma once
// Builds the bytes of stand-in executables: their version records are
// little-endian 32-bit words.
#include <cstdint>
#include <string>

namespace pellbrook::updater::testing {

inline void appendLittleEndian32(std::string& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

}  // namespace pellbrook::updater::testing
