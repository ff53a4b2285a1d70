#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/json/json.h"

class QSslConfiguration;
class QSslServer;
class QTcpServer;
class QTcpSocket;

namespace pellbrook::apiserver {

// One request as the server received it.
struct ServerRequest {
  QString method;
  QString path;          // below the base path ("/v1/..."), as sent (ids stay percent-encoded)
  QStringList segments;  // the path's segments, each decoded on its own
  QUrlQuery query;
  QMap<QString, QString> headers;  // names in lower case
  QByteArray rawBody;
  Json body;  // the plain body (an envelope opened); null when there was none
  bool encrypted = false;
  QHash<QString, QString> params;  // the matched route's ":name" segments

  QString header(const QString& name) const { return headers.value(name.toLower()); }
  bool hasHeader(const QString& name) const { return headers.contains(name.toLower()); }
  // The token after "Bearer ", or "".
  QString bearerToken() const;
  QString param(const QString& name) const { return params.value(name); }
  // The text of a top-level body key, or "" when missing or not a text.
  QString text(const char* key) const;
  // A query parameter, fully decoded; "" when missing.
  QString queryText(const char* key) const;
};

// Keeps the replies given it unsent until release(): a test that must see
// what happens before an answer arrives holds the answer rather than betting
// on a delay outlasting the machine's load.
class ReplyHold {
 public:
  void release();
  bool released() const { return released_; }
  // Runs `send` now when released, else at release().
  void whenReleased(std::function<void()> send);

 private:
  bool released_ = false;
  std::vector<std::function<void()>> waiting_;
};

// What the server answers. `json` is sealed into {"encrypted": ...} unless
// `seal` is false; `raw` bytes, when set, are sent exactly as given.
struct ServerReply {
  int status = 200;
  Json json;
  std::optional<QByteArray> raw{};
  bool seal = true;
  int delayMs = 0;
  std::shared_ptr<ReplyHold> hold{};
  QByteArray contentType = "application/json; charset=utf-8";

  // A sealed envelope {"code": 0, "msg": "ok", "data": data}.
  static ServerReply ok(const Json& data = nullptr);
  // A sealed business refusal {"code": code, "msg": message} with status 200:
  // callers read `success` false and show the message.
  static ServerReply refuse(const QString& message, int code = 1);
  // A plain JSON error body {"code": code, "msg": code} with `status`.
  static ServerReply authError(const QString& code, int status = 401);
  // {"code": 404, "msg": "not found"} with status 404: no such route or file.
  static ServerReply notFound();
  static ServerReply plain(const Json& json, int status = 200);
  static ServerReply bytes(const QByteArray& raw, int status = 200);
  // A file's bytes with its media type (a PDF, an image, a web page).
  static ServerReply file(const QByteArray& raw, const QByteArray& contentType);
  ServerReply delayed(int ms) const;
  ServerReply heldBy(std::shared_ptr<ReplyHold> hold) const;
};

// A real HTTP/1.1 server on 127.0.0.1 that speaks the API protocol from the
// server's side: request envelopes are opened and replies sealed. Routes match
// per path segment; a ":name" segment takes one decoded segment, so an id
// holding "/" (sent as %2F) never reaches another route.
class ApiHttpServer : public QObject {
 public:
  using Handler = std::function<ServerReply(const ServerRequest&)>;
  // Runs before routing; a reply answers the request instead of its route.
  using Gate = std::function<std::optional<ServerReply>(const ServerRequest&)>;
  using Observer = std::function<void(const ServerRequest&)>;
  // A request refused before routing (too large, nested too deep, malformed):
  // what was read of it (its head at least, when there was one) and the answer.
  using RefusalObserver = std::function<void(const ServerRequest&, const ServerReply&)>;

  static constexpr const char* kBasePath = "/qlv4";
  // The body a route takes unless it says otherwise; a larger one is refused
  // (413) before it is read, and a request for no route gets the same limit.
  static constexpr qsizetype kDefaultMaxBodyBytes = 1024 * 1024;
  // A body refused for its size is still read (and thrown away) up to this
  // much, so that the client reads the refusal rather than a reset.
  static constexpr qsizetype kMaxDiscardedBodyBytes = 64 * 1024 * 1024;
  // A connection that sends nothing for this long is closed.
  static constexpr int kDefaultIdleTimeoutMs = 30'000;

  explicit ApiHttpServer(QObject* parent = nullptr);
  ~ApiHttpServer() override;

  // Listens on 127.0.0.1 (`port` 0: any free port).
  bool listen(quint16 port, QString* error = nullptr);
  quint16 port() const;
  // Also answers the same routes over TLS on 127.0.0.1 with `tls` (for pages
  // a web view must load over https; see testTlsConfiguration()).
  bool listenTls(quint16 port, const QSslConfiguration& tls, QString* error = nullptr);
  quint16 tlsPort() const;
  // "https://127.0.0.1:<tlsPort>"
  QString tlsOrigin() const;
  // "http://127.0.0.1:<port>/qlv4"
  QString baseUrl() const;

  // Adds a route, replacing one with the same method and pattern. Of several
  // matching routes the one with more literal segments wins. A body larger
  // than `maxBodyBytes` is refused before the route (or the gate) sees it.
  void route(const QString& method, const QString& pattern, Handler handler,
             qsizetype maxBodyBytes = kDefaultMaxBodyBytes);
  void setIdleTimeout(int ms) { idleTimeoutMs_ = ms; }
  void setGate(Gate gate) { gate_ = std::move(gate); }
  // Called with every request once it is read (before the gate).
  void setObserver(Observer observer) { observer_ = std::move(observer); }
  void setRefusalObserver(RefusalObserver observer) { refusalObserver_ = std::move(observer); }

  void setRecording(bool on) { recording_ = on; }
  QList<ServerRequest> requests(const QString& path = {}) const;
  int requestCount(const QString& path) const;
  void clearRequests() { requests_.clear(); }

  // Routing without the network (the gate, then the route).
  ServerReply dispatch(ServerRequest& request) const;

 private:
  struct Route {
    QString method;
    QStringList pattern;
    int literals = 0;
    Handler handler;
    qsizetype maxBodyBytes = kDefaultMaxBodyBytes;
  };

  // The route that answers `request`, with its ":name" segments.
  const Route* findRoute(const ServerRequest& request, QHash<QString, QString>* params) const;
  void onConnection(QTcpServer* server);
  void onReadable(QTcpSocket* socket);
  void respond(QTcpSocket* socket, const ServerReply& reply);

  QTcpServer* server_;
  QSslServer* tlsServer_ = nullptr;
  QList<Route> routes_;
  QHash<QTcpSocket*, QByteArray> buffers_;
  struct Discarding {
    ServerReply refusal;
    qsizetype remaining = 0;
  };
  QHash<QTcpSocket*, Discarding> discarding_;
  int idleTimeoutMs_ = kDefaultIdleTimeoutMs;
  QList<ServerRequest> requests_;
  Gate gate_;
  Observer observer_;
  RefusalObserver refusalObserver_;
  bool recording_ = true;
};

}  // namespace pellbrook::apiserver
