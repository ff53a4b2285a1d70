#include "support/test_api_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QPointer>
#include <QUrl>

#include <stdexcept>

#include "core/async/clock.h"
#include "support/api_protocol.h"

namespace pellbrook::test {
namespace {

const QString kBasePath = QStringLiteral("/qlv4");

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

QString RecordedRequest::bearerToken() const {
  const QString value = header(QStringLiteral("Authorization"));
  return value.startsWith(QStringLiteral("Bearer ")) ? value.mid(7) : QString();
}

ScriptedReply ScriptedReply::ok(const Json& data) {
  ScriptedReply reply;
  reply.json = protocol::envelope(data);
  return reply;
}

ScriptedReply ScriptedReply::authError(const QString& code, int status) {
  return plain(Json{{"code", code.toStdString()}, {"msg", code.toStdString()}}, status);
}

ScriptedReply ScriptedReply::plain(const Json& json, int status) {
  ScriptedReply reply;
  reply.status = status;
  reply.json = json;
  reply.seal = false;
  return reply;
}

ScriptedReply ScriptedReply::bytes(const QByteArray& raw, int status) {
  ScriptedReply reply;
  reply.status = status;
  reply.raw = raw;
  reply.seal = false;
  return reply;
}

ScriptedReply ScriptedReply::delayed(int ms) const {
  ScriptedReply copy = *this;
  copy.delayMs = ms;
  return copy;
}

TestApiServer::TestApiServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
  if (!server_->listen(QHostAddress::LocalHost, 0)) {
    throw std::runtime_error("TestApiServer: cannot listen on 127.0.0.1");
  }
  connect(server_, &QTcpServer::newConnection, this, &TestApiServer::onConnection);

  on(QStringLiteral("POST"), QStringLiteral("/v1/auth/guest"), [this](const RecordedRequest&) {
    const Tokens tokens = issueTokens();
    return ScriptedReply::ok(Json{{"access_token", tokens.accessToken.toStdString()},
                                  {"refresh_token", tokens.refreshToken.toStdString()}});
  });
  on(QStringLiteral("POST"), QStringLiteral("/v1/auth/refresh"), [this](const RecordedRequest& request) {
    const QString refresh = request.body.is_object() && request.body.value("RefreshToken", Json()).is_string()
                                ? QString::fromStdString(request.body["RefreshToken"].get<std::string>())
                                : QString();
    if (refreshRejection_) return ScriptedReply::authError(*refreshRejection_);
    if (!validRefresh_.remove(refresh)) return ScriptedReply::authError(QStringLiteral("invalid_refresh"));
    const Tokens tokens = issueTokens();
    Json data = {{"access_token", tokens.accessToken.toStdString()},
                 {"refresh_token", tokens.refreshToken.toStdString()}};
    if (refreshVer_) data["ver"] = *refreshVer_;
    return ScriptedReply::ok(data);
  });
}

TestApiServer::~TestApiServer() = default;

QString TestApiServer::baseUrl() const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(server_->serverPort()).arg(kBasePath);
}

void TestApiServer::on(const QString& method, const QString& path, Handler handler) {
  handlers_.insert(method.toUpper() + QLatin1Char(' ') + path, std::move(handler));
}

void TestApiServer::replyJson(const QString& method, const QString& path, const Json& json, int status,
                              bool seal) {
  ScriptedReply reply = ScriptedReply::plain(json, status);
  reply.seal = seal;
  on(method, path, [reply](const RecordedRequest&) { return reply; });
}

int TestApiServer::requestCount(const QString& path) const {
  int count = 0;
  for (const auto& request : requests_) count += request.path == path ? 1 : 0;
  return count;
}

QList<RecordedRequest> TestApiServer::requests(const QString& path) const {
  if (path.isEmpty()) return requests_;
  QList<RecordedRequest> matching;
  for (const auto& request : requests_) {
    if (request.path == path) matching << request;
  }
  return matching;
}

TestApiServer::Tokens TestApiServer::issueTokens(std::optional<qint64> expSeconds) {
  const qint64 exp = expSeconds.value_or(AppClock::get().nowMs() / 1000 + lifetimeSeconds_);
  Tokens tokens{protocol::makeJwt(exp), protocol::makeJwt(exp + 30 * 86400, QStringLiteral("refresh"))};
  validAccess_.insert(tokens.accessToken);
  validRefresh_.insert(tokens.refreshToken);
  return tokens;
}

void TestApiServer::onConnection() {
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
void TestApiServer::onReadable(QTcpSocket* socket) {
  QByteArray& buffer = buffers_[socket];
  buffer += socket->readAll();
  const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
  if (headerEnd < 0) return;
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  RecordedRequest request;
  qsizetype contentLength = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;
    const QString name = QString::fromLatin1(line.left(colon)).trimmed().toLower();
    const QString value = QString::fromUtf8(line.mid(colon + 1)).trimmed();
    request.headers.insert(name, value);
    if (name == QLatin1String("content-length")) contentLength = value.toLongLong();
  }
  if (buffer.size() < headerEnd + 4 + contentLength) return;
  request.rawBody = buffer.mid(headerEnd + 4, contentLength);
  buffer.clear();

  request.method = QString::fromLatin1(requestLine.value(0));
  const QUrl url(QString::fromLatin1(requestLine.value(1)));
  // Kept as sent: an encoded "/" inside an id must not look like a path step.
  request.path = url.path(QUrl::FullyEncoded);
  if (request.path.startsWith(kBasePath)) request.path = request.path.mid(kBasePath.size());
  request.query = QUrlQuery(url);
  if (!request.rawBody.isEmpty()) {
    const Json raw = Json::parse(request.rawBody.toStdString(), nullptr, false);
    request.encrypted = raw.is_object() && raw.size() == 1 && raw.contains("encrypted");
    request.body = raw.is_discarded() ? Json(nullptr) : protocol::openRequestBody(raw).value_or(Json(nullptr));
  }
  requests_ << request;
  respond(socket, handle(request));
}

ScriptedReply TestApiServer::handle(const RecordedRequest& request) {
  if (requireAuth_ && !request.path.startsWith(QStringLiteral("/v1/auth/")) &&
      !validAccess_.contains(request.bearerToken())) {
    return ScriptedReply::authError(QStringLiteral("access_expired"));
  }
  const auto handler = handlers_.constFind(request.method + QLatin1Char(' ') + request.path);
  if (handler == handlers_.constEnd()) {
    return ScriptedReply::plain(Json{{"code", 404}, {"msg", "not found"}}, 404);
  }
  return (*handler)(request);
}

void TestApiServer::respond(QTcpSocket* socket, const ScriptedReply& reply) {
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

}  // namespace pellbrook::test
