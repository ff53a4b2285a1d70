/*
 * Turns the build's version constants into a trimmed PackageInfo; a blank version gives none, a
 * blank build number stays empty.
 */
#include "core/platform/package_info.h"

#include "core/config/build_settings.h"

namespace pellbrook {

std::optional<PackageInfo> packageInfo() {
  const QString version = QString::fromUtf8(build::kAppVersion).trimmed();
  if (version.isEmpty()) return std::nullopt;
  return PackageInfo{version, QString::fromUtf8(build::kBuildNumber).trimmed()};
}

}  // namespace pellbrook
