#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/errors/app_error.h"
#include "core/json/json_fwd.h"

namespace pellbrook {

// The outside identity services a user can sign in with, in this order.
enum class ExternalAuthProvider { wechat, huawei, honor, xiaomi, oppo, vivo, apple };

const QList<ExternalAuthProvider>& allExternalAuthProviders();
// The value's name ("wechat").
QString externalAuthProviderName(ExternalAuthProvider provider);
// What the server calls it: the name in upper case ("WECHAT").
QString apiName(ExternalAuthProvider provider);
// The name used in messages ("小米账号").
QString displayName(ExternalAuthProvider provider);
// The text trimmed and lower-cased matched against the value names.
std::optional<ExternalAuthProvider> tryParseExternalAuthProvider(const std::optional<QString>& text);

// An outside account bound to the user, as the server lists it.
struct ExternalIdentity {
  // What the server calls its service ("WECHAT"); none when it names none.
  std::optional<QString> provider;

  // The service, when it is one the app knows.
  std::optional<ExternalAuthProvider> knownProvider() const { return tryParseExternalAuthProvider(provider); }
};

inline size_t qHash(ExternalAuthProvider provider, size_t seed = 0) noexcept {
  return ::qHash(static_cast<int>(provider), seed);
}

// What an identity service yields.
struct ExternalAuthCredential {
  ExternalAuthProvider provider = ExternalAuthProvider::wechat;
  QString authorizationCode;
  std::optional<QString> providerAppId = std::nullopt;
  std::optional<QString> identityToken = std::nullopt;
  std::optional<QString> userIdentifier = std::nullopt;

  friend bool operator==(const ExternalAuthCredential&, const ExternalAuthCredential&) = default;
};

// The identity service cannot be used now; the message is meant for the user.
class ExternalAuthorizationUnavailable : public ServiceError {
 public:
  using ServiceError::ServiceError;
};

// The user cancelled the authorisation: a cancellation, not an error.
class ExternalAuthorizationCancelled : public ServiceError {
 public:
  ExternalAuthorizationCancelled() : ServiceError(QStringLiteral("已取消授权")) {}
};

// A way to obtain a credential.
class ExternalLoginAdapter {
 public:
  virtual ~ExternalLoginAdapter() = default;
  virtual QCoro::Task<bool> isAvailable() = 0;
  virtual QCoro::Task<ExternalAuthCredential> authorize() = 0;
};

// A credential obtained elsewhere (the WeChat or Apple flow of the login page).
class AuthorizedExternalLoginAdapter : public ExternalLoginAdapter {
 public:
  explicit AuthorizedExternalLoginAdapter(ExternalAuthCredential credential) : credential_(std::move(credential)) {}
  QCoro::Task<bool> isAvailable() override { co_return true; }
  QCoro::Task<ExternalAuthCredential> authorize() override {
    ExternalAuthCredential copy = credential_;
    co_return copy;
  }

 private:
  ExternalAuthCredential credential_;
};

// The providers the server has enabled.
struct ExternalAuthCapabilities {
  QSet<ExternalAuthProvider> enabled;

  // Reads `providers` of the reply (or of its `data` map): each key names a
  // provider, enabled only when its value is the JSON value true.
  static ExternalAuthCapabilities fromResponse(const Json& reply);
  bool isEnabled(ExternalAuthProvider provider) const { return enabled.contains(provider); }
};

}  // namespace pellbrook
