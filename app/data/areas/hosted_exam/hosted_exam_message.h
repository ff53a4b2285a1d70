#pragma once

// Reading one message of the mock-exam page, synchronously: whether the host
// believes it and what it asks for. The host awaits only after this has
// decided, so every check sees the state the message arrived in.
#include <QString>

#include <functional>

#include "core/json/json.h"
#include "core/json/json_input.h"

namespace pellbrook {

// A longer page message is ignored unread (UTF-16 units).
inline constexpr qsizetype kHostedExamMessageMax = 1'500'000;
// Requests in flight per document; one more is answered "bridge_busy".
inline constexpr int kHostedExamMaxPending = 16;

// What the host holds when a message arrives.
struct HostedExamReaderState {
  QString entryUrl;
  QString channel;  // "" when the document has none
  bool disposed = false;
  bool ready = false;
  bool handshaking = false;
  int pendingCount = 0;
  // True for an id in flight or among the recently finished ones.
  std::function<bool(const QString& requestId)> isKnownRequest;
};

struct HostedExamPageAction {
  enum class Kind {
    Ignore,      // not believed, or nothing to do: no answer
    Handshake,   // hand the page its channel and context
    Exit,        // the page asks to be closed
    AnswerBusy,  // too many requests in flight: refuse this one at once
    RunRequest,  // run `operation` and answer `requestId`
  };
  Kind kind = Kind::Ignore;
  QString requestId;
  Json operation;
};

// Never throws: anything malformed is Ignore. `currentUrl` is the top-level
// document's URL as the page last reported it.
HostedExamPageAction readHostedExamPageMessage(const QString& message, const QString& currentUrl,
                                           const HostedExamReaderState& state) noexcept;

}  // namespace pellbrook
