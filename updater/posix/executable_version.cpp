// There are no version resources here. This reader finds the fixed version
// record by its signature anywhere in the file, which is enough for test
// fixtures and for Windows executables.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform.h"

namespace pellbrook::updater::platform {
namespace {

constexpr unsigned char kSignature[] = {0xBD, 0x04, 0xEF, 0xFE};  // 0xFEEF04BD, little-endian
constexpr std::size_t kFixedRecordSize = 52;
constexpr std::size_t kFileVersionOffset = 8;

std::uint32_t readLittleEndian32(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
         (std::uint32_t{bytes[3]} << 24);
}

}  // namespace

std::variant<FixedFileVersion, VersionReadFailure> readFixedFileVersion(const std::filesystem::path& executable) {
  std::ifstream in(executable, std::ios::binary);
  if (!in) return VersionReadFailure::noVersionInformation;
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return VersionReadFailure::noVersionInformation;

  const auto found = std::search(bytes.begin(), bytes.end(), std::begin(kSignature), std::end(kSignature));
  if (found == bytes.end()) return VersionReadFailure::noVersionInformation;
  const auto offset = static_cast<std::size_t>(found - bytes.begin());
  if (bytes.size() - offset < kFixedRecordSize) return VersionReadFailure::noFixedInformation;
  const unsigned char* record = bytes.data() + offset;
  return FixedFileVersion{readLittleEndian32(record + kFileVersionOffset),
                          readLittleEndian32(record + kFileVersionOffset + 4)};
}

}  // namespace pellbrook::updater::platform
