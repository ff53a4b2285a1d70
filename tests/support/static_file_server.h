#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QTcpServer>

#include <functional>

namespace pellbrook::test {

struct StaticFileRequest {
  QByteArray method;
  QByteArray target;  // path and query as sent
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

struct StaticFileResponse {
  int status = 200;
  QList<QPair<QByteArray, QByteArray>> headers{};
  QByteArray body{};
  // Content-Length is sent unless this is set (the connection then closes to end the body).
  bool omitContentLength = false;
  // Close the connection after this many body bytes (a cut-off download); -1: send all.
  qint64 cutAfter = -1;
  // Keep the connection open after writing (a server that stalls mid-body).
  bool holdOpen = false;
  // Answer nothing at all and keep the connection open.
  bool silent = false;

  StaticFileResponse& withHeader(QByteArray name, QByteArray value) {
    headers.append({std::move(name), std::move(value)});
    return *this;
  }
};

// A plain HTTP/1.1 server on 127.0.0.1 for the update client's tests: every
// answer is scripted per request; one request per connection.
class StaticFileServer : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<StaticFileResponse(const StaticFileRequest&)>;

  explicit StaticFileServer(QObject* parent = nullptr);
  // Listens on 127.0.0.1, on a free port unless one is given.
  bool listen(quint16 port = 0);
  quint16 port() const { return server_.serverPort(); }
  QByteArray origin() const;  // "http://127.0.0.1:<port>"

  void setHandler(Handler handler) { handler_ = std::move(handler); }
  const QList<StaticFileRequest>& requests() const { return requests_; }

  // A file served the way a real file server does: 200 for the whole file,
  // 206 with Content-Range for "bytes=N-", 416 when N is past the end.
  static StaticFileResponse serveFile(const QByteArray& content, const StaticFileRequest& request);

 private:
  void serve(class QTcpSocket* socket);

  QTcpServer server_;
  Handler handler_;
  QList<StaticFileRequest> requests_;
};

}  // namespace pellbrook::test
