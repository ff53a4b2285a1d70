#pragma once

#include <QString>

#include <optional>

#include <QCoro/QCoroTask>

namespace pellbrook {

// Fixes the API base URL once at start-up. Order: the run-time override
// PELLBROOK_API_BASE_URL (development and tests), the base URL configured into
// the build, the built-in default. Trailing slashes are dropped.
class ApiEndpointConfig {
 public:
  static QCoro::Task<> initialize();
  static QCoro::Task<QString> resolveBaseUrl();
  // The same answer without storing it.
  static QString syncFallbackBaseUrl();
  static std::optional<QString> resolvedBaseUrl();
  // resolvedBaseUrl, or the fallback while it is unset.
  static QString currentBaseUrl();

  // Trims `configured` and drops every trailing "/"; "" stays "".
  static QString normalize(const QString& configured);
  // The first non-empty normalised candidate, else `builtInDefault`.
  static QString choose(const QStringList& candidates, const QString& builtInDefault);

  static void resetForTesting();
};

}  // namespace pellbrook
