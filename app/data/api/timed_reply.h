#pragma once

#include <chrono>

#include <QCoro/QCoroTask>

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

}  // namespace pellbrook
