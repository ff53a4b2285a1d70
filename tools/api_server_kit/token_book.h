#pragma once

#include <QHash>
#include <QString>

#include <optional>

#include "core/json/json.h"

namespace pellbrook::apiserver {

// The JWT-shaped token pairs a server has issued. A token is valid only while
// the book holds it; refresh tokens are spent by their first use. The subject
// names whose tokens they are (a session, for the dev server).
class TokenBook {
 public:
  struct Pair {
    QString accessToken;
    QString refreshToken;
  };
  struct Grant {
    QString subject;
    qint64 expSeconds = 0;
  };

  // `claims` join the payload of both tokens.
  Pair issue(const QString& subject, qint64 accessExpSeconds, qint64 refreshExpSeconds,
             const Json& claims = Json::object());
  // The grant of an access token the book holds (its expiry is the caller's to judge).
  std::optional<Grant> access(const QString& token) const;
  // The grant of a refresh token, which is spent by this call.
  std::optional<Grant> takeRefresh(const QString& token);
  void expireAccessTokens() { access_.clear(); }
  // Drops tokens whose expiry lies before `nowSeconds`.
  void forgetExpired(qint64 nowSeconds);

  // {"access": {token: {"sub", "exp"}}, "refresh": {...}}
  Json toJson() const;
  void load(const Json& json);

 private:
  QHash<QString, Grant> access_;
  QHash<QString, Grant> refresh_;
};

}  // namespace pellbrook::apiserver
