#pragma once
// GUID values and their standard braced text.
#include <array>
#include <cstdint>
#include <string>

namespace pellbrook::updater {

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
std::u16string formatGuidText(const Guid& guid);

// A new GUID text; fails with "Cannot create update job identity".
std::u16string createUpdateJobId();

}  // namespace pellbrook::updater
