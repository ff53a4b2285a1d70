#include <windows.h>

#include <vector>

#include "platform.h"

namespace pellbrook::updater::platform {

std::variant<FixedFileVersion, VersionReadFailure> readFixedFileVersion(const std::filesystem::path& executable) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(executable.c_str(), &ignored);
  if (size == 0) return VersionReadFailure::noVersionInformation;
  std::vector<unsigned char> information(size, 0);
  if (!::GetFileVersionInfoW(executable.c_str(), 0, size, information.data())) {
    return VersionReadFailure::noVersionInformation;
  }
  void* block = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(information.data(), L"\\", &block, &length) || block == nullptr ||
      length < sizeof(VS_FIXEDFILEINFO)) {
    return VersionReadFailure::noFixedInformation;
  }
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(block);
  return FixedFileVersion{fixed->dwFileVersionMS, fixed->dwFileVersionLS};
}

}  // namespace pellbrook::updater::platform
