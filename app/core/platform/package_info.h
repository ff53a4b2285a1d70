#pragma once

#include <QString>

#include <optional>

namespace pellbrook {

// The app's version as users see it and its build number.
struct PackageInfo {
  QString version;
  QString buildNumber;
};

// None when the build carries no version.
std::optional<PackageInfo> packageInfo();

}  // namespace pellbrook
