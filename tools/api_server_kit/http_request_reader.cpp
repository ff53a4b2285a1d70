#include "api_server_kit/http_request_reader.h"

#include <QUrl>

#include <algorithm>

#include "api_server_kit/api_protocol.h"
#include "core/json/json_input.h"

namespace pellbrook::apiserver {
namespace {

// `result` keeps what was read of the request (its head, for the log).
HttpReadResult refuse(HttpReadResult result, int status, const char* message) {
  result.state = HttpReadResult::State::Refused;
  result.refusal = ServerReply::plain(Json{{"code", status}, {"msg", message}}, status);
  return result;
}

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
  // The path as sent: an encoded "/" inside an id must not look like a path step.
  request.path = QLatin1Char('/') + QString::fromUtf8(parts.join('/'));
}

}  // namespace

HttpReadResult readHttpRequest(const QByteArray& buffer, const BodyLimit& bodyLimit) {
  const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
  if (headerEnd < 0) {
    if (buffer.size() > kMaxHeaderBytes) return refuse({}, 413, "headers too large");
    return {};
  }
  if (headerEnd > kMaxHeaderBytes) return refuse({}, 413, "headers too large");
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  HttpReadResult result;
  ServerRequest& request = result.request;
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
  if (requestLine.size() < 2 || !lengthValid || contentLength < 0) return refuse({}, 400, "bad request");
  request.method = QString::fromLatin1(requestLine.value(0)).toUpper();
  readTarget(requestLine.value(1), request);
  if (contentLength > bodyLimit(request)) {
    result.unsentBody = std::max<qsizetype>(0, contentLength - (buffer.size() - (headerEnd + 4)));
    return refuse(std::move(result), 413, "body too large");
  }
  if (buffer.size() - (headerEnd + 4) < contentLength) return {};
  request.rawBody = buffer.mid(headerEnd + 4, contentLength);
  result.consumed = headerEnd + 4 + contentLength;

  if (!request.rawBody.isEmpty()) {
    // Bodies that are not JSON (a form upload) reach the route as raw bytes;
    // a JSON body nested deeper than any real one is refused here, before
    // anything walks it.
    try {
      const Json raw = parseJson(std::string_view(request.rawBody.constData(), std::size_t(request.rawBody.size())),
                                 json_limits::kRequestBody);
      request.encrypted = raw.is_object() && raw.size() == 1 && raw.contains("encrypted");
      request.body = protocol::openRequestBody(raw).value_or(Json(nullptr));
    } catch (const JsonInputError& e) {
      if (e.reason() == JsonInputError::Reason::TooDeep) {
        request.rawBody.clear();
        return refuse(std::move(result), 400, "request body nested too deep");
      }
      request.body = nullptr;
    }
  }
  result.state = HttpReadResult::State::Complete;
  return result;
}

}  // namespace pellbrook::apiserver
