#include "api_server_kit/api_http_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <exception>

#include "api_server_kit/api_protocol.h"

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

ServerReply notFound() { return ServerReply::plain(Json{{"code", 404}, {"msg", "not found"}}, 404); }

// Splits the request target's path into decoded segments before anything is
// decoded, so that "%2F" stays inside its segment.
void readTarget(const QByteArray& target, ServerRequest& request) {
  const qsizetype queryStart = target.indexOf('?');
  const QByteArray rawPath = queryStart < 0 ? target : target.left(queryStart);
  if (queryStart >= 0) request.query = QUrlQuery(QString::fromUtf8(target.mid(queryStart + 1)));
  QList<QByteArray> parts = rawPath.split('/');
  if (!parts.isEmpty() && parts.first().isEmpty()) parts.removeFirst();
  const QByteArray base = QByteArray(ApiHttpServer::kBasePath).mid(1);
  if (!parts.isEmpty() && parts.first() == base) parts.removeFirst();
  for (const QByteArray& part : parts) request.segments << QUrl::fromPercentEncoding(part);
  // Kept as sent: an encoded "/" inside an id must not look like a path step.
  request.path = QLatin1Char('/') + QString::fromUtf8(parts.join('/'));
}

}  // namespace

QString ServerRequest::bearerToken() const {
  const QString value = header(QStringLiteral("Authorization"));
  return value.startsWith(QStringLiteral("Bearer ")) ? value.mid(7) : QString();
}

QString ServerRequest::text(const char* key) const {
  if (!body.is_object()) return {};
  const auto found = body.find(key);
  return found != body.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                   : QString();
}

ServerReply ServerReply::ok(const Json& data) {
  ServerReply reply;
  reply.json = protocol::envelope(data);
  return reply;
}

ServerReply ServerReply::refuse(const QString& message, int code) {
  ServerReply reply;
  reply.json = protocol::envelope(nullptr, code, message);
  return reply;
}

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
  reply.raw = raw;
  reply.seal = false;
  return reply;
}

ServerReply ServerReply::delayed(int ms) const {
  ServerReply copy = *this;
  copy.delayMs = ms;
  return copy;
}

ApiHttpServer::ApiHttpServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
  connect(server_, &QTcpServer::newConnection, this, &ApiHttpServer::onConnection);
}

ApiHttpServer::~ApiHttpServer() = default;

bool ApiHttpServer::listen(quint16 port, QString* error) {
  if (server_->listen(QHostAddress::LocalHost, port)) return true;
  if (error) *error = server_->errorString();
  return false;
}

quint16 ApiHttpServer::port() const { return server_->serverPort(); }

QString ApiHttpServer::baseUrl() const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(QLatin1String(kBasePath));
}

void ApiHttpServer::route(const QString& method, const QString& pattern, Handler handler) {
  Route added{method.toUpper(), pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts), 0, std::move(handler)};
  for (QString& segment : added.pattern) {
    // Literal segments are compared with the decoded segments of a request.
    if (!segment.startsWith(QLatin1Char(':'))) {
      segment = QUrl::fromPercentEncoding(segment.toUtf8());
      ++added.literals;
    }
  }
  for (Route& existing : routes_) {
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

ServerReply ApiHttpServer::dispatch(ServerRequest& request) const {
  if (gate_) {
    if (auto refused = gate_(request)) return *refused;
  }
  const Route* best = nullptr;
  QHash<QString, QString> bestParams;
  for (const Route& route : routes_) {
    if (route.method != request.method || route.pattern.size() != request.segments.size()) continue;
    if (best && best->literals >= route.literals) continue;
    QHash<QString, QString> params;
    bool matches = true;
    for (qsizetype i = 0; i < route.pattern.size() && matches; ++i) {
      const QString& expected = route.pattern[i];
      const QString& actual = request.segments[i];
      if (expected.startsWith(QLatin1Char(':'))) {
        matches = !actual.isEmpty();
        params.insert(expected.mid(1), actual);
      } else {
        matches = expected == actual;
      }
    }
    if (matches) {
      best = &route;
      bestParams = std::move(params);
    }
  }
  if (!best) return notFound();
  request.params = std::move(bestParams);
  try {
    return best->handler(request);
  } catch (const std::exception& e) {
    return ServerReply::plain(Json{{"code", 500}, {"msg", std::string("server error: ") + e.what()}}, 500);
  }
}

void ApiHttpServer::onConnection() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    buffers_.insert(socket, {});
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      buffers_.remove(socket);
      socket->deleteLater();
    });
  }
}

// Requests are read whole (headers, then Content-Length bytes); each reply
// closes its connection.
void ApiHttpServer::onReadable(QTcpSocket* socket) {
  QByteArray& buffer = buffers_[socket];
  buffer += socket->readAll();
  const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
  if (headerEnd < 0) {
    if (buffer.size() > kMaxHeaderBytes) {
      buffer.clear();
      respond(socket, ServerReply::plain(Json{{"code", 413}, {"msg", "headers too large"}}, 413));
    }
    return;
  }
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  ServerRequest request;
  qsizetype contentLength = 0;
  bool lengthValid = true;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;
    const QString name = QString::fromLatin1(line.left(colon)).trimmed().toLower();
    const QString value = QString::fromUtf8(line.mid(colon + 1)).trimmed();
    request.headers.insert(name, value);
    if (name == QLatin1String("content-length")) contentLength = value.toLongLong(&lengthValid);
  }
  if (requestLine.size() < 2 || !lengthValid || contentLength < 0) {
    buffer.clear();
    respond(socket, ServerReply::plain(Json{{"code", 400}, {"msg", "bad request"}}, 400));
    return;
  }
  if (contentLength > kMaxBodyBytes) {
    buffer.clear();
    respond(socket, ServerReply::plain(Json{{"code", 413}, {"msg", "body too large"}}, 413));
    return;
  }
  if (buffer.size() < headerEnd + 4 + contentLength) return;
  request.rawBody = buffer.mid(headerEnd + 4, contentLength);
  buffer.clear();

  request.method = QString::fromLatin1(requestLine.value(0)).toUpper();
  readTarget(requestLine.value(1), request);
  if (!request.rawBody.isEmpty()) {
    const Json raw = Json::parse(request.rawBody.toStdString(), nullptr, false);
    request.encrypted = raw.is_object() && raw.size() == 1 && raw.contains("encrypted");
    request.body = raw.is_discarded() ? Json(nullptr) : protocol::openRequestBody(raw).value_or(Json(nullptr));
  }
  if (observer_) observer_(request);
  if (recording_) requests_ << request;
  const qsizetype recorded = requests_.size() - 1;
  const ServerReply reply = dispatch(request);
  if (recording_ && recorded < requests_.size()) requests_[recorded].params = request.params;
  respond(socket, reply);
}

void ApiHttpServer::respond(QTcpSocket* socket, const ServerReply& reply) {
  const QByteArray body =
      reply.raw ? *reply.raw
                : QByteArray::fromStdString((reply.seal ? protocol::seal(reply.json) : reply.json).dump());
  QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
  bytes += "Content-Type: application/json; charset=utf-8\r\n";
  bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  bytes += "Connection: close\r\n\r\n";
  bytes += body;
  QPointer<QTcpSocket> target(socket);
  const auto send = [target, bytes] {
    if (!target) return;
    target->write(bytes);
    target->disconnectFromHost();
  };
  if (reply.delayMs > 0) {
    QTimer::singleShot(reply.delayMs, socket, send);
  } else {
    send();
  }
}

}  // namespace pellbrook::apiserver
