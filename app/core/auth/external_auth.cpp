/*
 * Translates identity providers between enum values, lower-case names, server names and display
 * texts, and reads from a server reply which ones are enabled. The lower-case name is the base:
 * the server name is derived from it and parsing compares against it. Capability keys go through
 * the same parsing, so they match in either letter case.
 */
#include "core/auth/external_auth.h"

#include "core/json/json.h"

namespace pellbrook {

const QList<ExternalAuthProvider>& allExternalAuthProviders() {
  // Parsing searches this list, so a provider left out here would not be recognised in a reply
  // even if it had a name below.
  static const QList<ExternalAuthProvider> all = {
      ExternalAuthProvider::wechat, ExternalAuthProvider::huawei, ExternalAuthProvider::honor,
      ExternalAuthProvider::xiaomi, ExternalAuthProvider::oppo,   ExternalAuthProvider::vivo,
      ExternalAuthProvider::apple};
  return all;
}

QString externalAuthProviderName(ExternalAuthProvider provider) {
  switch (provider) {
    case ExternalAuthProvider::wechat: return QStringLiteral("wechat");
    case ExternalAuthProvider::huawei: return QStringLiteral("huawei");
    case ExternalAuthProvider::honor: return QStringLiteral("honor");
    case ExternalAuthProvider::xiaomi: return QStringLiteral("xiaomi");
    case ExternalAuthProvider::oppo: return QStringLiteral("oppo");
    case ExternalAuthProvider::vivo: return QStringLiteral("vivo");
    case ExternalAuthProvider::apple: return QStringLiteral("apple");
  }
  return {};
}

QString apiName(ExternalAuthProvider provider) { return externalAuthProviderName(provider).toUpper(); }

QString displayName(ExternalAuthProvider provider) {
  switch (provider) {
    case ExternalAuthProvider::wechat: return QStringLiteral("微信");
    case ExternalAuthProvider::huawei: return QStringLiteral("华为账号");
    case ExternalAuthProvider::honor: return QStringLiteral("荣耀账号");
    case ExternalAuthProvider::xiaomi: return QStringLiteral("小米账号");
    case ExternalAuthProvider::oppo: return QStringLiteral("欢太账号");
    case ExternalAuthProvider::vivo: return QStringLiteral("vivo账号");
    case ExternalAuthProvider::apple: return QStringLiteral("Apple");
  }
  return {};
}

std::optional<ExternalAuthProvider> tryParseExternalAuthProvider(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  // " WeChat " becomes "wechat" and matches; empty or unknown text falls through the loop to
  // nullopt.
  const QString name = text->trimmed().toLower();
  for (const auto provider : allExternalAuthProviders()) {
    if (externalAuthProviderName(provider) == name) return provider;
  }
  return std::nullopt;
}

ExternalAuthCapabilities ExternalAuthCapabilities::fromResponse(const Json& reply) {
  Json map = reply.is_object() ? reply : Json::object();
  // When `data` is an object it replaces the top level, whose own `providers` is then ignored. The
  // explicit Json(*data) copies the inner map before the assignment discards the outer one that
  // `data` points into.
  if (const auto data = map.find("data"); data != map.end() && data->is_object()) map = Json(*data);
  ExternalAuthCapabilities capabilities;
  const auto providers = map.find("providers");
  // Without a `providers` object the set stays empty, so no provider counts as enabled.
  if (providers == map.end() || !providers->is_object()) return capabilities;
  for (const auto& [key, value] : providers->items()) {
    const auto provider = tryParseExternalAuthProvider(QString::fromStdString(key));
    // The type is checked before get<bool>(), so 1 or "true" enables nothing, and a key the app
    // does not know is skipped.
    if (provider && value.is_boolean() && value.get<bool>()) capabilities.enabled.insert(*provider);
  }
  return capabilities;
}

}  // namespace pellbrook
