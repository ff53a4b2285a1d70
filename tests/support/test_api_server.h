#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <optional>

#include "core/json/json.h"

class QTcpServer;
class QTcpSocket;

namespace pellbrook::test {

// One request as the server received it.
struct RecordedRequest {
  QString method;
  QString path;  // below the base path ("/v1/...")
  QUrlQuery query;
  QMap<QString, QString> headers;  // names in lower case
  QByteArray rawBody;
  Json body;  // the plain body (an envelope opened); null when there was none
  bool encrypted = false;

  QString header(const QString& name) const { return headers.value(name.toLower()); }
  bool hasHeader(const QString& name) const { return headers.contains(name.toLower()); }
  // The token after "Bearer ", or "".
  QString bearerToken() const;
};

// What the server answers. `json` is sealed into {"encrypted": ...} unless
// `seal` is false; `raw` bytes, when set, are sent exactly as given.
struct ScriptedReply {
  int status = 200;
  Json json;
  std::optional<QByteArray> raw;
  bool seal = true;
  int delayMs = 0;

  // A sealed envelope {"code": 0, "msg": "ok", "data": data}.
  static ScriptedReply ok(const Json& data = nullptr);
  // A plain JSON error body {"code": code, "msg": code} with `status`.
  static ScriptedReply authError(const QString& code, int status = 401);
  static ScriptedReply plain(const Json& json, int status = 200);
  static ScriptedReply bytes(const QByteArray& raw, int status = 200);
  ScriptedReply delayed(int ms) const;
};

// A real HTTP/1.1 server on 127.0.0.1 that speaks the API protocol from the
// server's side: request envelopes opened, replies sealed, JWT-shaped tokens
// issued by "/v1/auth/guest" and "/v1/auth/refresh", 401 "access_expired" for
// requests whose access token it no longer accepts. Every other endpoint is
// scripted with `on`.
class TestApiServer : public QObject {
 public:
  using Handler = std::function<ScriptedReply(const RecordedRequest&)>;
  struct Tokens {
    QString accessToken;
    QString refreshToken;
  };

  explicit TestApiServer(QObject* parent = nullptr);
  ~TestApiServer() override;

  // "http://127.0.0.1:<port>/qlv4"
  QString baseUrl() const;

  // Scripts an endpoint (replacing the built-in one for the auth paths).
  void on(const QString& method, const QString& path, Handler handler);
  void replyJson(const QString& method, const QString& path, const Json& json, int status = 200,
                 bool seal = true);

  int requestCount(const QString& path) const;
  QList<RecordedRequest> requests(const QString& path = {}) const;
  void clearRequests() { requests_.clear(); }

  // Tokens the server accepts from now on; `expSeconds` defaults to the
  // lifetime after the app clock's now.
  Tokens issueTokens(std::optional<qint64> expSeconds = std::nullopt);
  void setAccessTokenLifetime(qint64 seconds) { lifetimeSeconds_ = seconds; }
  // Every access token issued so far is answered with 401 "access_expired".
  void expireAccessTokens() { validAccess_.clear(); }
  // Refresh attempts fail with 401 and this code ("invalid_refresh", ...).
  void rejectRefresh(const QString& code) { refreshRejection_ = code; }
  // Whether scripted non-auth endpoints demand a valid access token (default yes).
  void setRequireAuth(bool on) { requireAuth_ = on; }
  // The "ver" sent with refreshed tokens (none: left out).
  void setRefreshVer(std::optional<Json> ver) { refreshVer_ = std::move(ver); }

 private:
  void onConnection();
  void onReadable(QTcpSocket* socket);
  ScriptedReply handle(const RecordedRequest& request);
  void respond(QTcpSocket* socket, const ScriptedReply& reply);

  QTcpServer* server_;
  QHash<QString, Handler> handlers_;  // "METHOD path"
  QHash<QTcpSocket*, QByteArray> buffers_;
  QList<RecordedRequest> requests_;
  QSet<QString> validAccess_;
  QSet<QString> validRefresh_;
  qint64 lifetimeSeconds_ = 3600;
  bool requireAuth_ = true;
  std::optional<QString> refreshRejection_;
  std::optional<Json> refreshVer_ = Json(7);
};

}  // namespace pellbrook::test
