/*
 * Turns the JSON of an update manifest into a checked UpdateManifest and derives the version text
 * and file name from it. parseUpdateManifest stops at the first broken rule by throwing, so a
 * caller gets a complete manifest or none. The small readers at the top share one error text,
 * while a date that has the right form but does not exist gets its own.
 */
#include "services/update/update_manifest.h"

#include <QDate>
#include <QRegularExpression>

#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "services/update/update_config.h"

namespace pellbrook {

namespace {

[[noreturn]] void formatError() { throw ServiceError(QStringLiteral("Windows 更新清单格式错误")); }

QString textOf(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) formatError();
  return QString::fromStdString(it->get<std::string>());
}

// A JSON integer (never a fraction such as 12.0) within [min, max].
qint64 integerOf(const Json& object, const char* key, qint64 min, qint64 max) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) formatError();
  // The JSON parser stores non-negative integers as unsigned. Comparing with max before the cast
  // keeps a value such as 2^63 from turning negative; this needs a max that is not negative
  // itself, as with both callers.
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(max)) formatError();
    if (static_cast<qint64>(value) < min) formatError();
    return static_cast<qint64>(value);
  }
  const auto value = it->get<std::int64_t>();
  if (value < min || value > max) formatError();
  return value;
}

bool isHexDigest(const QString& text) {
  static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
  return hex.match(text).hasMatch();
}

}  // namespace

QString UpdateManifest::installedVersion() const {
  const auto parts = versionName.split(QLatin1Char('.'));
  QStringList numbers;
  // Going through a number drops leading zeros: "03" becomes "3".
  for (const auto& part : parts) numbers << QString::number(part.toInt());
  numbers << QString::number(versionCode);
  return numbers.join(QLatin1Char('.'));
}

QString UpdateManifest::installerFileName() const {
  // The digest part gives a rebuilt installer with the same version its own name, so the download
  // does not resume from a partial file of the earlier build. An example is
  // 2025.03.07+12-0a1b2c3d4e5f.exe.
  return versionName + QLatin1Char('+') + QString::number(versionCode) + QLatin1Char('-') + sha256.left(12) +
         QStringLiteral(".exe");
}

bool isAllowedUpdateUrl(const QUrl& url, const UpdateConfig& config) {
  if (!url.isValid() || url.isRelative()) return false;
  if (!url.userInfo().isEmpty() || url.hasFragment()) return false;
  if (url.scheme() != config.allowedScheme) return false;
  // QUrl gives the host in lower case, so the configured one is lowered to match. An empty
  // configured host refuses every address.
  return !config.allowedHost.isEmpty() && url.host() == config.allowedHost.toLower();
}

UpdateManifest parseUpdateManifest(const Json& json, const UpdateConfig& config) {
  if (!json.is_object()) formatError();

  const auto schema = json.find("schemaVersion");
  // Compared as a double, so both 1 and 1.0 pass, unlike the integer fields below.
  if (schema == json.end() || !schema->is_number() || schema->get<double>() != 1.0) formatError();
  if (textOf(json, "platform") != QLatin1String("windows")) formatError();
  if (textOf(json, "arch") != QLatin1String("x64")) formatError();

  UpdateManifest manifest;
  manifest.versionName = textOf(json, "versionName");
  static const QRegularExpression datePattern(QStringLiteral("^[0-9]{4}\\.[0-9]{2}\\.[0-9]{2}$"));
  if (!datePattern.match(manifest.versionName).hasMatch()) formatError();
  manifest.versionCode = static_cast<int>(integerOf(json, "versionCode", 1, 65535));
  manifest.size = integerOf(json, "size", 1, kMaxInstallerSize);
  const QString digest = textOf(json, "sha256");
  if (!isHexDigest(digest)) formatError();
  manifest.sha256 = digest.toLower();
  manifest.releaseNotes = textOf(json, "releaseNotes");
  // The length counts UTF-16 units, so a character outside the basic plane counts as two.
  if (manifest.releaseNotes.size() > kMaxReleaseNotesLength) formatError();

  const auto urlIt = json.find("installerUrl");
  const QString urlText = urlIt != json.end() && urlIt->is_string()
                              ? QString::fromStdString(urlIt->get<std::string>())
                              : QString();
  const QUrl url(urlText, QUrl::StrictMode);
  if (urlText.isEmpty() || !isAllowedUpdateUrl(url, config)) formatError();
  // Only the path is tested, so a query after the file name does no harm: /a/setup.EXE?x=1 passes.
  if (!url.path().toLower().endsWith(QLatin1String(".exe"))) formatError();
  manifest.installerUrl = url;

  const int year = manifest.versionName.mid(0, 4).toInt();
  const int month = manifest.versionName.mid(5, 2).toInt();
  const int day = manifest.versionName.mid(8, 2).toInt();
  const QDate date(year, month, day);
  // The pattern lets 2025.02.30 through; QDate finds it invalid here.
  if (!date.isValid() || date.year() != year || date.month() != month || date.day() != day) {
    throw ServiceError(QStringLiteral("Windows 更新版本日期错误"));
  }
  return manifest;
}

}  // namespace pellbrook
