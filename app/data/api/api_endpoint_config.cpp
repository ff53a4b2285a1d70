/*
 * Works out the API base URL and keeps it in one process-wide optional. Initialising computes and
 * stores it; readers get the stored value, or a fresh computation while none is stored.
 */
#include "data/api/api_endpoint_config.h"

#include <QRegularExpression>
#include <QStringList>

#include "core/config/build_settings.h"

namespace pellbrook {
namespace {
std::optional<QString>& resolved() {
  static std::optional<QString> value;
  return value;
}
}  // namespace

QString ApiEndpointConfig::normalize(const QString& configured) {
  QString text = configured.trimmed();
  static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
  return text.remove(trailingSlashes);
}

QString ApiEndpointConfig::choose(const QStringList& candidates, const QString& builtInDefault) {
  for (const auto& candidate : candidates) {
    const QString normalized = normalize(candidate);
    if (!normalized.isEmpty()) return normalized;
  }
  return builtInDefault;
}

QString ApiEndpointConfig::syncFallbackBaseUrl() {
  // An unset variable reads as an empty string, which choose skips. The default is normalised here
  // because choose returns it as given.
  return choose({qEnvironmentVariable("PELLBROOK_API_BASE_URL"), QString::fromUtf8(build::kApiConfiguredBaseUrl)},
                normalize(QString::fromUtf8(build::kApiBaseUrl)));
}

QCoro::Task<QString> ApiEndpointConfig::resolveBaseUrl() {
  // A copy: g++ 12 moves out of a non-local value named in co_return.
  const QString url = syncFallbackBaseUrl();
  resolved() = url;
  co_return url;
}

QCoro::Task<> ApiEndpointConfig::initialize() { co_await resolveBaseUrl(); }

std::optional<QString> ApiEndpointConfig::resolvedBaseUrl() { return resolved(); }

QString ApiEndpointConfig::currentBaseUrl() { return resolved() ? *resolved() : syncFallbackBaseUrl(); }

void ApiEndpointConfig::resetForTesting() { resolved().reset(); }

}  // namespace pellbrook
