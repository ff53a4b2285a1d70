#pragma once

// Bytes sent to a server of ours exactly as given, the way a hostile or broken
// client would send them, and what came back before the server closed the
// connection. The server runs on this thread, so the wait spins the event loop.
#include <QByteArray>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>

namespace pellbrook::test {

struct RawHttpReply {
  bool closed = false;  // the server closed the connection within the time
  int status = 0;       // 0 when no status line came back
  QByteArray body;
};

inline RawHttpReply sendRawHttp(quint16 port, const QByteArray& bytes,
                                std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  QTcpSocket socket;
  QByteArray received;
  RawHttpReply reply;
  QEventLoop loop;
  QObject::connect(&socket, &QTcpSocket::connected, &socket, [&] { socket.write(bytes); });
  QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
  QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
    reply.closed = true;
    loop.quit();
  });
  QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError error) {
    if (error == QAbstractSocket::RemoteHostClosedError) reply.closed = true;
    loop.quit();
  });
  QTimer::singleShot(limit, &loop, &QEventLoop::quit);
  socket.connectToHost(QHostAddress::LocalHost, port);
  loop.exec();
  received += socket.readAll();
  if (received.startsWith("HTTP/1.1 ")) reply.status = received.mid(9, 3).toInt();
  const qsizetype bodyStart = received.indexOf("\r\n\r\n");
  if (bodyStart >= 0) reply.body = received.mid(bodyStart + 4);
  return reply;
}

inline QByteArray rawPost(const QByteArray& path, const QByteArray& body) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
         QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// 100,000 nested arrays: 200 KB that exhaust any recursive walk.
inline QByteArray nestingBomb(int depth = 100000) {
  return QByteArray(depth, '[') + QByteArray(depth, ']');
}

}  // namespace pellbrook::test
