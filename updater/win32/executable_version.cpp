/*
 * Reads the fixed file version from an executable's version resource through functions looked up
 * in version.dll at run time. The calls build on each other: the size, then the data, then the
 * root block inside it.
 */
#include <windows.h>

#include <vector>

#include "platform.h"
#include "system_library.h"

namespace pellbrook::updater::platform {
namespace {

struct VersionFunctions {
  decltype(::GetFileVersionInfoSizeW)* infoSize = systemFunction<decltype(::GetFileVersionInfoSizeW)>(
      L"version.dll", "GetFileVersionInfoSizeW");
  decltype(::GetFileVersionInfoW)* info =
      systemFunction<decltype(::GetFileVersionInfoW)>(L"version.dll", "GetFileVersionInfoW");
  decltype(::VerQueryValueW)* query = systemFunction<decltype(::VerQueryValueW)>(L"version.dll", "VerQueryValueW");
};

// The lookup happens once, on the first call, and its result, null pointers included, is kept for
// the life of the process.
const VersionFunctions& versionFunctions() {
  static const VersionFunctions functions;
  return functions;
}

}  // namespace

std::variant<FixedFileVersion, VersionReadFailure> readFixedFileVersion(const std::filesystem::path& executable) {
  const VersionFunctions& version = versionFunctions();
  if (version.infoSize == nullptr || version.info == nullptr || version.query == nullptr) {
    return VersionReadFailure::noVersionInformation;
  }
  DWORD ignored = 0;
  const DWORD size = version.infoSize(executable.c_str(), &ignored);
  if (size == 0) return VersionReadFailure::noVersionInformation;
  std::vector<unsigned char> information(size, 0);
  if (!version.info(executable.c_str(), 0, size, information.data())) {
    return VersionReadFailure::noVersionInformation;
  }
  void* block = nullptr;
  UINT length = 0;
  // `block` points into `information`, so the numbers are copied out before that buffer is
  // destroyed.
  if (!version.query(information.data(), L"\\", &block, &length) || block == nullptr ||
      length < sizeof(VS_FIXEDFILEINFO)) {
    return VersionReadFailure::noFixedInformation;
  }
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(block);
  return FixedFileVersion{fixed->dwFileVersionMS, fixed->dwFileVersionLS};
}

}  // namespace pellbrook::updater::platform
