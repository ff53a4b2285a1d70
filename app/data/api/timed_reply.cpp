/*
 * Awaits a network reply under two time limits and turns a failed wait into an ApiError. A single
 * timer first runs for the connect limit, then is restarted for the receive limit at each sign of
 * progress; when it fires it notes which limit passed and aborts the reply. unansweredReplyError
 * then takes the ending and must be asked before the reply is read.
 */
#include "data/api/timed_reply.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <optional>

namespace pellbrook {
namespace {

// Waits for a reply to finish or to be destroyed with its network manager.
class ReplyEnd {
 public:
  explicit ReplyEnd(QNetworkReply* reply) : reply_(reply) {}
  bool await_ready() const { return reply_->isFinished(); }
  void await_suspend(std::coroutine_handle<> waiter) {
    // A reply can emit both finished and destroyed, and resuming the waiter twice is undefined.
    // The flag is shared so it outlives this awaiter.
    auto resumed = std::make_shared<bool>(false);
    const auto resume = [waiter, resumed] {
      if (*resumed) return;
      *resumed = true;
      waiter.resume();
    };
    QObject::connect(reply_, &QNetworkReply::finished, resume);
    QObject::connect(reply_, &QObject::destroyed, resume);
  }
  void await_resume() const {}

 private:
  QNetworkReply* reply_;
};

}  // namespace

QCoro::Task<ReplyEnding> awaitReplyWithTimeouts(QNetworkReply* reply, std::chrono::milliseconds connectTimeout,
                                                std::chrono::milliseconds receiveTimeout) {
  struct Watch {
    bool answering = false;
    std::optional<ReplyEnding> timedOut;
  };
  auto watch = std::make_shared<Watch>();
  // A child of the reply, so it is deleted with it.
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, reply, [reply, watch] {
    // Must be set before abort(), which emits finished at once and so resumes the coroutine that
    // reads it.
    watch->timedOut = watch->answering ? ReplyEnding::ReceiveTimeout : ReplyEnding::ConnectionTimeout;
    reply->abort();
  });
  // The receive limit bounds the silence between signals, not the whole download: at 20000 ms,
  // data arriving every 15 seconds never times out.
  const auto receiving = [timer, watch, receiveTimeout] {
    watch->answering = true;
    timer->start(receiveTimeout);
  };
  QObject::connect(reply, &QNetworkReply::requestSent, timer, receiving);
  QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, receiving);
  QObject::connect(reply, &QNetworkReply::downloadProgress, timer, receiving);
  timer->start(connectTimeout);

  QPointer<QNetworkReply> alive(reply);
  ReplyEnd end(reply);
  co_await end;
  // Leaves before the timer is touched, as it goes away with the reply.
  if (!alive) co_return ReplyEnding::Destroyed;
  timer->stop();
  co_return watch->timedOut.value_or(ReplyEnding::Finished);
}

std::optional<ApiError> unansweredReplyError(ReplyEnding ending, QNetworkReply* reply,
                                             const ApiError::Request& request) {
  // The reply may already be destroyed here, so this branch does not touch it.
  if (ending != ReplyEnding::Finished) {
    const auto kind =
        ending == ReplyEnding::ReceiveTimeout ? ApiError::Kind::ReceiveTimeout : ApiError::Kind::ConnectionTimeout;
    return ApiError(kind, request, std::nullopt, QStringLiteral("request timed out"));
  }
  // With a status the server did answer, so even a 404 gives none and is left to the caller.
  if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return std::nullopt;
  ApiError::Kind kind = ApiError::Kind::ConnectionError;
  switch (reply->error()) {
    case QNetworkReply::OperationCanceledError: kind = ApiError::Kind::Cancel; break;
    case QNetworkReply::SslHandshakeFailedError: kind = ApiError::Kind::BadCertificate; break;
    case QNetworkReply::TimeoutError: kind = ApiError::Kind::ConnectionTimeout; break;
    default: break;
  }
  return ApiError(kind, request, std::nullopt, reply->errorString());
}

}  // namespace pellbrook
