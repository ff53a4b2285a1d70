/*
 * Serves HTTP/1.1 on the loopback address, plain or over TLS, passing requests to registered
 * handlers and recording them if asked. A new socket gets an entry in buffers_, which onReadable
 * fills until readHttpRequest reports a whole request or a refusal. A request then goes through
 * dispatch, which asks gate_, findRoute and the handler in that order, and respond writes the
 * reply and closes the connection. A refusal may first move the socket to discarding_ while the
 * rest of its body arrives. A connected socket in neither map has its answer sent or pending.
 */
#include "api_server_kit/api_http_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <exception>
#include <utility>

#include "api_server_kit/api_protocol.h"
#include "api_server_kit/http_request_reader.h"

namespace pellbrook::apiserver {
namespace {

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

QString ServerRequest::bearerToken() const {
  const QString value = header(QStringLiteral("Authorization"));
  // Seven is the length of "Bearer " with its blank. The prefix is compared with regard to case,
  // and another scheme gives a null string.
  return value.startsWith(QStringLiteral("Bearer ")) ? value.mid(7) : QString();
}

// A missing key, a value that is no string and a body that is no object all give a null string, so
// a handler cannot tell them apart.
QString ServerRequest::text(const char* key) const {
  if (!body.is_object()) return {};
  const auto found = body.find(key);
  return found != body.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                   : QString();
}

QString ServerRequest::queryText(const char* key) const {
  // Percent sequences are decoded, but a "+" stays a plus sign, as QUrlQuery does not read it as a
  // blank.
  return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

ServerReply ServerReply::ok(const Json& data) {
  ServerReply reply;
  reply.json = protocol::envelope(data);
  return reply;
}

// The refusal travels in the envelope's code and message; the HTTP status keeps its default.
ServerReply ServerReply::refuse(const QString& message, int code) {
  ServerReply reply;
  reply.json = protocol::envelope(nullptr, code, message);
  return reply;
}

ServerReply ServerReply::notFound() { return plain(Json{{"code", 404}, {"msg", "not found"}}, 404); }

ServerReply ServerReply::authError(const QString& code, int status) {
  return plain(Json{{"code", code.toStdString()}, {"msg", code.toStdString()}}, status);
}

ServerReply ServerReply::plain(const Json& json, int status) {
  ServerReply reply;
  reply.status = status;
  reply.json = json;
  reply.seal = false;
  return reply;
}

ServerReply ServerReply::bytes(const QByteArray& raw, int status) {
  ServerReply reply;
  reply.status = status;
  // In respond a set raw body takes precedence over json, even when it is empty.
  reply.raw = raw;
  reply.seal = false;
  return reply;
}

ServerReply ServerReply::file(const QByteArray& raw, const QByteArray& contentType) {
  ServerReply reply = bytes(raw);
  reply.contentType = contentType;
  return reply;
}

// Works on a copy, so one reply can be kept and sent with different delays.
ServerReply ServerReply::delayed(int ms) const {
  ServerReply copy = *this;
  copy.delayMs = ms;
  return copy;
}

ServerReply ServerReply::heldBy(std::shared_ptr<ReplyHold> hold) const {
  ServerReply copy = *this;
  copy.hold = std::move(hold);
  return copy;
}

void ReplyHold::release() {
  released_ = true;
  // The list is emptied before the callbacks run, so a second release sends nothing twice. As
  // released_ is already set, a callback registered meanwhile runs at once.
  for (auto& send : std::exchange(waiting_, {})) send();
}

void ReplyHold::whenReleased(std::function<void()> send) {
  if (released_) {
    send();
  } else {
    waiting_.push_back(std::move(send));
  }
}

ApiHttpServer::ApiHttpServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
  connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] { onConnection(server_); });
}

ApiHttpServer::~ApiHttpServer() = default;

bool ApiHttpServer::listen(quint16 port, QString* error) {
  // With port 0 the system picks a free port, which port() then reports.
  if (server_->listen(QHostAddress::LocalHost, port)) return true;
  if (error) *error = server_->errorString();
  return false;
}

quint16 ApiHttpServer::port() const { return server_->serverPort(); }

bool ApiHttpServer::listenTls(quint16 port, const QSslConfiguration& tls, QString* error) {
  // Created once, so that a repeated call does not connect the signal a second time.
  if (!tlsServer_) {
    tlsServer_ = new QSslServer(this);
    // A connection is handed on once its handshake is done.
    connect(tlsServer_, &QTcpServer::pendingConnectionAvailable, this, [this] { onConnection(tlsServer_); });
  }
  tlsServer_->setSslConfiguration(tls);
  if (tlsServer_->listen(QHostAddress::LocalHost, port)) return true;
  if (error) *error = tlsServer_->errorString();
  return false;
}

quint16 ApiHttpServer::tlsPort() const { return tlsServer_ ? tlsServer_->serverPort() : 0; }

QString ApiHttpServer::tlsOrigin() const { return QStringLiteral("https://127.0.0.1:%1").arg(tlsPort()); }

QString ApiHttpServer::baseUrl() const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(QLatin1String(kBasePath));
}

void ApiHttpServer::route(const QString& method, const QString& pattern, Handler handler, qsizetype maxBodyBytes) {
  // Literal segments compare with the decoded segments of a request.
  QStringList segments;
  for (const QString& segment : pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    segments << (segment.startsWith(QLatin1Char(':')) ? segment : QUrl::fromPercentEncoding(segment.toUtf8()));
  }
  Route added{method.toUpper(), std::move(segments), 0, std::move(handler), maxBodyBytes};
  // The count ranks routes in findRoute: "/a/b" has two literals and beats "/a/:id" with one. It
  // reads added.pattern because segments has been moved from.
  for (const QString& segment : added.pattern) added.literals += segment.startsWith(QLatin1Char(':')) ? 0 : 1;
  for (Route& existing : routes_) {
    // Registering the same method and pattern again replaces the handler and the body limit in
    // place.
    if (existing.method == added.method && existing.pattern == added.pattern) {
      existing = std::move(added);
      return;
    }
  }
  routes_ << std::move(added);
}

QList<ServerRequest> ApiHttpServer::requests(const QString& path) const {
  if (path.isEmpty()) return requests_;
  QList<ServerRequest> matching;
  for (const auto& request : requests_) {
    if (request.path == path) matching << request;
  }
  return matching;
}

int ApiHttpServer::requestCount(const QString& path) const {
  int count = 0;
  for (const auto& request : requests_) count += request.path == path ? 1 : 0;
  return count;
}

// Returns a pointer into routes_, good until route() next changes that list, or null when nothing
// fits.
const ApiHttpServer::Route* ApiHttpServer::findRoute(const ServerRequest& request,
                                                    QHash<QString, QString>* params) const {
  const Route* best = nullptr;
  for (const Route& route : routes_) {
    if (route.method != request.method || route.pattern.size() != request.segments.size()) continue;
    // With equal counts the route registered first stays.
    if (best && best->literals >= route.literals) continue;
    QHash<QString, QString> found;
    bool matches = true;
    for (qsizetype i = 0; i < route.pattern.size() && matches; ++i) {
      const QString& expected = route.pattern[i];
      const QString& actual = request.segments[i];
      if (expected.startsWith(QLatin1Char(':'))) {
        matches = !actual.isEmpty();
        found.insert(expected.mid(1), actual);
      } else {
        matches = expected == actual;
      }
    }
    if (matches) {
      best = &route;
      if (params) *params = std::move(found);
    }
  }
  return best;
}

ServerReply ApiHttpServer::dispatch(ServerRequest& request) const {
  // The gate runs before the route lookup, so it can refuse unknown paths too.
  if (gate_) {
    if (auto refused = gate_(request)) return *refused;
  }
  QHash<QString, QString> params;
  const Route* route = findRoute(request, &params);
  if (!route) return ServerReply::notFound();
  request.params = std::move(params);
  try {
    return route->handler(request);
  } catch (const std::exception& e) {
    return ServerReply::plain(Json{{"code", 500}, {"msg", std::string("server error: ") + e.what()}}, 500);
  }
}

void ApiHttpServer::onConnection(QTcpServer* server) {
  // One signal may stand for several waiting connections, so the queue is drained.
  while (QTcpSocket* socket = server->nextPendingConnection()) {
    buffers_.insert(socket, {});
    // A client that opens a connection and then says nothing must not hold
    // it (and its buffer) for ever.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(idleTimeoutMs_);
    connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
    idle->start();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, idle] {
      idle->start();
      onReadable(socket);
      // Without the stop, a reply delayed or held beyond the idle interval would find its socket
      // aborted.
      if (!buffers_.contains(socket) && !discarding_.contains(socket)) idle->stop();  // answered (perhaps later)
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      // The maps are keyed by address, which a later socket could reuse, so the entries must go
      // with the socket. It is deleted later because it is still emitting this signal.
      buffers_.remove(socket);
      discarding_.remove(socket);
      socket->deleteLater();
    });
  }
}

// Requests are read whole (headers, then Content-Length bytes); each reply
// closes its connection.
void ApiHttpServer::onReadable(QTcpSocket* socket) {
  // The refusal waits until the announced body has been read, since closing with unread data can
  // reset the connection and lose the reply. With 100 bytes left, a read of 60 leaves 40 and the
  // wait goes on.
  if (auto discarding = discarding_.find(socket); discarding != discarding_.end()) {
    discarding->remaining -= socket->readAll().size();
    if (discarding->remaining > 0) return;
    // Copied out because the erase below destroys the entry.
    const ServerReply refusal = discarding->refusal;
    discarding_.erase(discarding);
    respond(socket, refusal);
    return;
  }
  if (!buffers_.contains(socket)) {
    socket->readAll();  // answered already; the rest is thrown away
    return;
  }
  QByteArray& buffer = buffers_[socket];
  buffer += socket->readAll();
  // The body limit belongs to the route, so it is looked up from the request head, with no
  // parameters wanted.
  HttpReadResult read = readHttpRequest(buffer, [this](const ServerRequest& head) {
    const Route* route = findRoute(head, nullptr);
    return route ? route->maxBodyBytes : kDefaultMaxBodyBytes;
  });
  if (read.state == HttpReadResult::State::Incomplete) return;
  buffers_.remove(socket);
  if (read.state == HttpReadResult::State::Refused) {
    if (refusalObserver_) refusalObserver_(read.request, read.refusal);
    // Nothing left to arrive, or more than is worth reading, is answered at once.
    if (read.unsentBody > 0 && read.unsentBody <= kMaxDiscardedBodyBytes) {
      discarding_.insert(socket, Discarding{read.refusal, read.unsentBody});
      return;
    }
    respond(socket, read.refusal);
    return;
  }
  ServerRequest& request = read.request;
  if (observer_) observer_(request);
  // Recorded before dispatch, so a handler that looks at the list finds its own request.
  if (recording_) requests_ << request;
  const qsizetype recorded = requests_.size() - 1;
  const ServerReply reply = dispatch(request);
  // The parameters are known only after dispatch. The entry is found by index and checked, as the
  // list may have been emptied meanwhile.
  if (recording_ && recorded < requests_.size()) requests_[recorded].params = request.params;
  respond(socket, reply);
}

void ApiHttpServer::respond(QTcpSocket* socket, const ServerReply& reply) {
  const QByteArray body =
      reply.raw ? *reply.raw
                : QByteArray::fromStdString((reply.seal ? protocol::seal(reply.json) : reply.json).dump());
  QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
  bytes += "Content-Type: " + reply.contentType + "\r\n";
  bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  bytes += "Connection: close\r\n\r\n";
  bytes += body;
  // Turns null once the socket is deleted, so a late reply is dropped.
  QPointer<QTcpSocket> target(socket);
  const auto send = [target, bytes] {
    if (!target) return;
    target->write(bytes);
    // Qt closes the connection after the pending bytes are written.
    target->disconnectFromHost();
  };
  const auto sendInTime = [target, send, delayMs = reply.delayMs] {
    if (delayMs > 0 && target) {
      QTimer::singleShot(delayMs, target, send);
    } else {
      send();
    }
  };
  if (reply.hold) {
    // The delay starts at the release, not at the arrival of the request.
    reply.hold->whenReleased(sendInTime);
  } else {
    sendInTime();
  }
}

}  // namespace pellbrook::apiserver
