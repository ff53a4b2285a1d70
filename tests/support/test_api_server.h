#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "api_server_kit/api_http_server.h"
#include "api_server_kit/token_book.h"
#include "core/json/json.h"

namespace pellbrook::test {

using RecordedRequest = apiserver::ServerRequest;
using ScriptedReply = apiserver::ServerReply;

// A real HTTP/1.1 server on 127.0.0.1 that speaks the API protocol from the
// server's side: request envelopes opened, replies sealed, JWT-shaped tokens
// issued by "/v1/auth/guest" and "/v1/auth/refresh", 401 "access_expired" for
// requests whose access token it no longer accepts. Every other endpoint is
// scripted with `on` (patterns may hold ":name" segments, read with
// `request.param("name")`).
class TestApiServer : public QObject {
 public:
  using Handler = apiserver::ApiHttpServer::Handler;
  using Tokens = apiserver::TokenBook::Pair;

  explicit TestApiServer(QObject* parent = nullptr);
  ~TestApiServer() override;

  // "http://127.0.0.1:<port>/qlv4"
  QString baseUrl() const;

  // Scripts an endpoint (replacing the built-in one for the auth paths).
  void on(const QString& method, const QString& path, Handler handler);
  void replyJson(const QString& method, const QString& path, const Json& json, int status = 200,
                 bool seal = true);

  int requestCount(const QString& path) const { return http_->requestCount(path); }
  QList<RecordedRequest> requests(const QString& path = {}) const { return http_->requests(path); }
  void clearRequests() { http_->clearRequests(); }

  static inline const QString kGuestUser = QStringLiteral("guest");
  static inline const QString kGuestSession = QStringLiteral("guest-session");

  // Tokens the server accepts from now on, whose claims name the user ("sub")
  // and the session ("sid"); `expSeconds` defaults to the lifetime after the
  // app clock's now. A refresh renews them for the same user and session.
  Tokens issueTokens(std::optional<qint64> expSeconds = std::nullopt, const QString& user = kGuestUser,
                     const QString& session = kGuestSession);
  // Refreshed tokens name this session instead of the refreshed one's (none:
  // the same session).
  void setRefreshSession(std::optional<QString> session) { refreshSession_ = std::move(session); }
  void setAccessTokenLifetime(qint64 seconds) { lifetimeSeconds_ = seconds; }
  // Every access token issued so far is answered with 401 "access_expired".
  void expireAccessTokens() { tokens_.expireAccessTokens(); }
  // Refresh attempts fail with 401 and this code ("invalid_refresh", ...).
  void rejectRefresh(const QString& code) { refreshRejection_ = code; }
  // Whether scripted non-auth endpoints demand a valid access token (default yes).
  void setRequireAuth(bool on) { requireAuth_ = on; }
  // The "ver" sent with refreshed tokens (none: left out).
  void setRefreshVer(std::optional<Json> ver) { refreshVer_ = std::move(ver); }

 private:
  std::optional<ScriptedReply> checkAccess(const RecordedRequest& request) const;

  apiserver::ApiHttpServer* http_;
  apiserver::TokenBook tokens_;
  qint64 lifetimeSeconds_ = 3600;
  bool requireAuth_ = true;
  std::optional<QString> refreshRejection_;
  std::optional<Json> refreshVer_ = Json(7);
  std::optional<QString> refreshSession_;
  QHash<QString, QString> sessionUsers_;  // session -> user
};

}  // namespace pellbrook::test
