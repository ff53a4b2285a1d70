/*
 * Reads the fixed version record of an executable through the platform layer and formats it as
 * text, turning each kind of read failure into its own exception message.
 */
#include "executable_version.h"

#include <stdexcept>

#include "platform.h"

namespace pellbrook::updater {
namespace {

std::u16string decimal(std::uint32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string formatFileVersion(std::uint32_t mostSignificant, std::uint32_t leastSignificant) {
  return decimal(mostSignificant >> 16) + u"." + decimal(mostSignificant & 0xFFFF) + u"." +
         decimal(leastSignificant >> 16) + u"." + decimal(leastSignificant & 0xFFFF);
}

std::u16string readExecutableVersion(const std::u16string& path) {
  const auto result = platform::readFixedFileVersion(path);
  if (const auto* version = std::get_if<platform::FixedFileVersion>(&result)) {
    return formatFileVersion(version->mostSignificant, version->leastSignificant);
  }
  switch (std::get<platform::VersionReadFailure>(result)) {
    case platform::VersionReadFailure::noVersionInformation:
      throw std::runtime_error("Cannot read installed executable version");
    case platform::VersionReadFailure::noFixedInformation:
      // Leaves the switch for the throw below, which also ends the function for any other value.
      break;
  }
  throw std::runtime_error("Executable version is missing");
}

}  // namespace pellbrook::updater
