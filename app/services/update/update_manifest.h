#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "core/json/json_fwd.h"

namespace pellbrook {

struct UpdateConfig;

// One parsed, validated update manifest.
struct UpdateManifest {
  QString versionName;  // "YYYY.MM.DD", a real date
  QString sha256;       // 64 lower-case hex digits
  QString releaseNotes;
  int versionCode = 0;  // 1..65535
  qint64 size = 0;      // 1..2^31
  QUrl installerUrl;

  // "2025.03.07" with code 12 gives "2025.3.7.12".
  QString installedVersion() const;
  // "<versionName>+<versionCode>-<first 12 of sha256>.exe"
  QString installerFileName() const;
};

inline constexpr qint64 kMaxInstallerSize = qint64(1) << 31;
inline constexpr int kMaxReleaseNotesLength = 10'000;

// https (or the configured scheme), exactly the configured host, no user
// information, no fragment. Port and query are not examined.
bool isAllowedUpdateUrl(const QUrl& url, const UpdateConfig& config);

// Reads a manifest object. Throws ServiceError "Windows 更新清单格式错误" for
// any broken rule, and "Windows 更新版本日期错误" when versionName is not a
// calendar date.
UpdateManifest parseUpdateManifest(const Json& json, const UpdateConfig& config);

}  // namespace pellbrook
