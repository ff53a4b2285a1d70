/*
 * Fills a GUID with 16 random bytes from OpenSSL, then overwrites the bits that the standard
 * fixes.
 */
#include <openssl/rand.h>

#include "platform.h"

namespace pellbrook::updater::platform {

// A random (version 4) GUID, as the Windows generator makes them.
std::optional<Guid> generateGuid() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::nullopt;
  Guid guid;
  guid.data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
  guid.data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  // The top four bits hold the version: bytes AB CD give 4BCD.
  guid.data3 = static_cast<std::uint16_t>(0x4000 | (((bytes[6] << 8) | bytes[7]) & 0x0FFF));
  for (std::size_t i = 0; i < guid.data4.size(); ++i) guid.data4[i] = bytes[8 + i];
  // The top two bits hold the variant: FF becomes BF.
  guid.data4[0] = static_cast<std::uint8_t>(0x80 | (guid.data4[0] & 0x3F));
  return guid;
}

}  // namespace pellbrook::updater::platform
