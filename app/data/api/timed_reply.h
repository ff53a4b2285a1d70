#pragma once

#include <chrono>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/errors/api_error.h"

class QNetworkReply;

namespace pellbrook {

enum class ReplyEnding {
  Finished,           // finished by itself (success or a network error)
  ConnectionTimeout,  // aborted: no sign of the server within the connect time-out
  ReceiveTimeout,     // aborted: the reply stalled longer than the receive time-out
  Destroyed,          // deleted with its network manager (never emits finished)
};

// Waits for a reply with a connect time-out until the request is out or the
// first answer arrives, then a receive time-out between pieces of the reply.
// A time-out aborts the reply. After Destroyed the pointer is dangling.
QCoro::Task<ReplyEnding> awaitReplyWithTimeouts(QNetworkReply* reply, std::chrono::milliseconds connectTimeout,
                                                std::chrono::milliseconds receiveTimeout);

// The error of a reply that ended without an HTTP answer (a time-out, a
// cancellation, a refused connection, a failed handshake); none when the
// server answered with a status. Not for a Destroyed reply.
std::optional<ApiError> unansweredReplyError(ReplyEnding ending, QNetworkReply* reply,
                                             const ApiError::Request& request);

}  // namespace pellbrook
