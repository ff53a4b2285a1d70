/*
 * Accepts loopback connections and answers one request on each from the handler's script. Bytes
 * arriving on a socket go to serve, which collects them up to the blank line after the headers,
 * records the request, calls the handler and writes its response. The state of a connection is
 * kept in dynamic properties on its socket. serveFile builds a ready answer for handlers to
 * return.
 */
#include "support/static_file_server.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace pellbrook::test {

namespace {

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 302: return "Found";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

StaticFileServer::StaticFileServer(QObject* parent) : QObject(parent) {
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (auto* socket = server_.nextPendingConnection()) {
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
    }
  });
}

bool StaticFileServer::listen(quint16 port) { return server_.listen(QHostAddress::LocalHost, port); }

QByteArray StaticFileServer::origin() const { return "http://127.0.0.1:" + QByteArray::number(port()); }

void StaticFileServer::serve(QTcpSocket* socket) {
  // Bytes that come after the answered request, such as a second request, are left unread.
  if (socket->property("answered").toBool()) return;
  QByteArray buffered = socket->property("buffered").toByteArray() + socket->readAll();
  const int end = buffered.indexOf("\r\n\r\n");
  // The headers may arrive in pieces: "GET /a HT" is kept here until the rest comes.
  if (end < 0) {
    socket->setProperty("buffered", buffered);
    return;
  }
  socket->setProperty("answered", true);

  StaticFileRequest request;
  const auto lines = buffered.left(end).split('\n');
  const auto requestLine = lines.value(0).trimmed().split(' ');
  request.method = requestLine.value(0);
  request.target = requestLine.value(1);
  for (int i = 1; i < lines.size(); ++i) {
    const int colon = lines[i].indexOf(':');
    if (colon > 0) request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
  }
  requests_.append(request);

  const StaticFileResponse response = handler_ ? handler_(request) : StaticFileResponse{.status = 404};
  if (response.silent) return;
  QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  // Counts the whole body even when cutAfter shortens it: with 10 bytes and cutAfter 4, the client
  // is promised 10 and gets 4.
  if (!response.omitContentLength) head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";
  socket->write(head);
  socket->write(response.cutAfter >= 0 ? response.body.left(response.cutAfter) : response.body);
  // Closes once the pending bytes have been written.
  if (!response.holdOpen) socket->disconnectFromHost();
}

StaticFileResponse StaticFileServer::serveFile(const QByteArray& content, const StaticFileRequest& request) {
  const QByteArray range = request.header("range");
  // Other forms, such as "bytes=0-99", get the whole file with 200.
  if (!range.startsWith("bytes=") || !range.endsWith('-')) return {.status = 200, .body = content};
  // "bytes=4-" has 8 characters, so mid(6, 1) gives "4"; for ten bytes of content the answer is
  // the last 6, with "bytes 4-9/10".
  const qint64 from = range.mid(6, range.size() - 7).toLongLong();
  if (from >= content.size()) {
    StaticFileResponse refused{.status = 416, .body = "out of range"};
    return refused.withHeader("Content-Range", "bytes */" + QByteArray::number(content.size()));
  }
  StaticFileResponse partial{.status = 206, .body = content.mid(from)};
  return partial.withHeader("Content-Range", "bytes " + QByteArray::number(from) + '-' +
                                                 QByteArray::number(content.size() - 1) + '/' +
                                                 QByteArray::number(content.size()));
}

}  // namespace pellbrook::test
