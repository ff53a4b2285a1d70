/*
 * Turns the signals of a QNetworkReply into steps that a coroutine can await. A reader checks the
 * state and, when nothing is ready, parks its handle in the shared waiter; a signal takes the
 * handle out and queues its resumption, after which the reader checks again. The waiter holds a
 * single handle, so only one read may wait at a time.
 */
#include "services/update/update_http.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "core/errors/app_error.h"

namespace pellbrook {

UpdateHttpReply::UpdateHttpReply(QNetworkReply* reply) : reply_(reply) {
  auto onEvent = [this] { wake(); };
  connections_.push_back(QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, onEvent));
  connections_.push_back(QObject::connect(reply, &QNetworkReply::readyRead, reply, onEvent));
  connections_.push_back(QObject::connect(reply, &QNetworkReply::finished, reply, [this] {
    finished_ = true;
    wake();
  }));
  // Aborted from outside (the service is disposed): the reply object may go
  // away with its manager.
  connections_.push_back(QObject::connect(reply, &QObject::destroyed, qApp, [waiter = waiter_] {
    // Captures the waiter and not `this`, so the slot's memory stays valid independently of this
    // object.
    if (auto h = std::exchange(waiter->handle, {})) {
      QMetaObject::invokeMethod(qApp, [h] { h.resume(); }, Qt::QueuedConnection);
    }
  }));
  // A reply that ended before the connections were made will not emit finished again, so its state
  // is read here.
  finished_ = reply->isFinished();
}

UpdateHttpReply::~UpdateHttpReply() {
  if (reply_) {
    // Disconnecting comes before abort(), which emits finished and would otherwise run the lambdas
    // on an object being destroyed.
    for (const auto& connection : connections_) QObject::disconnect(connection);
    if (!reply_->isFinished()) reply_->abort();
    reply_->deleteLater();
  }
}

// Taking the handle out first means that several signals before the queued call resume the
// coroutine only once.
void UpdateHttpReply::wake() {
  // Resume from the event loop, never inside the reply's own signal.
  if (auto h = std::exchange(waiter_->handle, {})) {
    QMetaObject::invokeMethod(qApp, [h] { h.resume(); }, Qt::QueuedConnection);
  }
}

bool UpdateHttpReply::headKnown() const {
  return reply_ && reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

void UpdateHttpReply::throwIfFailed() const {
  if (!reply_) throw SocketError(QStringLiteral("请求已中止"));
  if (!finished_) return;
  // A 404, for instance, arrives as ContentNotFoundError, 203, with its head known, and so does
  // not throw.
  const auto error = reply_->error();
  // Errors below 200 are of the connection (refused, time-out, aborted, TLS);
  // HTTP statuses such as 404 or 416 are answers and are read like any other.
  if (error == QNetworkReply::NoError || (headKnown() && error >= 200)) return;
  if (error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError) {
    // A transfer time-out ends the reply as cancelled.
    throw TimeoutError(QStringLiteral("请求超时"));
  }
  if (error == QNetworkReply::SslHandshakeFailedError) throw TlsError(reply_->errorString());
  throw SocketError(reply_->errorString());
}

QCoro::Task<> UpdateHttpReply::waitForHead() {
  while (!headKnown()) {
    throwIfFailed();
    // A reply that finished without error or status will send no further signal, so waiting on
    // would never end.
    if (finished_) throw SocketError(QStringLiteral("服务器没有返回应答"));
    Wake wake{waiter_};
    co_await wake;
  }
}

int UpdateHttpReply::status() const {
  return reply_ ? reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

QByteArray UpdateHttpReply::header(const QByteArray& name) const {
  return reply_ ? reply_->rawHeader(name) : QByteArray();
}

qint64 UpdateHttpReply::contentLength() const {
  if (!reply_ || !reply_->hasRawHeader("content-length")) return -1;
  bool ok = false;
  const qint64 length = reply_->rawHeader("content-length").trimmed().toLongLong(&ok);
  return ok ? length : -1;
}

QCoro::Task<std::optional<QByteArray>> UpdateHttpReply::nextPiece() {
  for (;;) {
    if (!reply_) throw SocketError(QStringLiteral("请求已中止"));
    // Buffered bytes go out before the failure check, so data that came ahead of an error is still
    // delivered and the error is thrown once the buffer is empty.
    if (reply_->bytesAvailable() > 0) co_return reply_->readAll();
    throwIfFailed();
    if (finished_) co_return std::nullopt;
    Wake wake{waiter_};
    co_await wake;
  }
}

QCoro::Task<> UpdateHttpReply::discardBody() {
  for (;;) {
    auto piece = co_await nextPiece();
    if (!piece) co_return;
  }
}

}  // namespace pellbrook
