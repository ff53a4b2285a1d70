#pragma once

// The app's end of the mock-exam bridge for one web-view page. It decides
// which page messages to believe, hands each entry document its channel and
// context, runs the page's requests through the binding and answers them by
// script, and closes the page when the signed-in account changes. It owns no
// web view: the page gives it a script runner and its own reactions, so it is
// tested with fakes.
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/async/cancellation.h"
#include "core/async/guard.h"
#include "core/json/json.h"
#include "data/areas/hosted_exam/hosted_exam_channel.h"
#include "data/areas/hosted_exam/hosted_exam_context.h"
#include "data/areas/hosted_exam/hosted_exam_protocol.h"

namespace pellbrook {

// Cancels one request once; the transport listens for it.
using HostedExamCancellation = Cancellation;

// What the page and its host need to open one mock exam. The server is
// reached only through `request`; `checkAccount` yields true while the
// signed-in account is still the one the page was opened for.
struct HostedExamBinding {
  QString entry;
  HostedExamContext context;
  std::function<QCoro::Task<bool>()> checkAccount;
  // Yields the "data" of the server's answer, or throws (a HostedExamFault
  // reaches the page as it is, anything else as "network_unavailable").
  std::function<QCoro::Task<Json>(HostedExamRequest, HostedExamCancellation)> request;
};

// The web-view page's side of its host.
struct HostedExamPageCallbacks {
  // Runs a script in the page; completes when the web view has run it.
  std::function<QCoro::Task<>(QString script)> runScript;
  std::function<void()> onClosed;  // the account changed: the page shows its error
  std::function<void()> onExit;    // the page asked to leave
  std::function<void()> onReady;   // the handshake finished
};

class HostedExamHost {
 public:
  using ChannelGenerator = std::function<QString()>;

  // Throws HostedExamFault ("invalid_exam_entry") for a malformed entry URL.
  HostedExamHost(HostedExamBinding binding, HostedExamPageCallbacks page,
               ChannelGenerator channelGenerator = randomHostedExamChannel);
  ~HostedExamHost();
  HostedExamHost(const HostedExamHost&) = delete;
  HostedExamHost& operator=(const HostedExamHost&) = delete;

  // A new top-level document: whatever the last one started is dropped; the
  // entry document gets a fresh channel. Throws HostedExamFault
  // ("invalid_channel") when the generator's channel has the wrong shape.
  void documentStarted(const QString& url);
  bool allowsNavigation(const QString& url) const;
  // Handles one page message. Bad input is ignored and never throws; a
  // failing script (the handshake, or a failure answer) does.
  QCoro::Task<> receive(QString message, QString currentUrl);
  // Re-checks the account; on a change the page hears "mock-exam:closed"
  // (when it was ready) and the host closes for good.
  QCoro::Task<bool> checkAccount();
  // Tells a ready page that the user pressed back; false before the handshake.
  QCoro::Task<bool> back();
  // Ends the host; there is no way back.
  void dispose();

  const QString& channel() const { return channel_; }
  bool ready() const { return ready_; }
  bool disposed() const { return disposed_; }

 private:
  bool current(int generation) const;
  void invalidate();
  bool knownRequest(const QString& requestId) const;
  void finish(const QString& requestId);
  QCoro::Task<> handshake(int generation);
  QCoro::Task<> runRequest(QString requestId, Json operation, int generation);
  QCoro::Task<> answerRequest(QString requestId, Json operation, int generation,
                              HostedExamCancellation cancellation);
  QCoro::Task<> answerFailure(QString requestId, std::exception_ptr failure, int generation);
  QCoro::Task<> send(Json message);

  HostedExamBinding binding_;
  HostedExamPageCallbacks page_;
  ChannelGenerator channelGenerator_;
  QString channel_;
  int generation_ = 0;
  bool disposed_ = false;
  bool ready_ = false;
  bool handshaking_ = false;
  std::vector<std::pair<QString, HostedExamCancellation>> pending_;  // in the order they came
  std::deque<QString> finished_;                                   // oldest first
  QSet<QString> finishedIds_;
  LifetimeToken lifetime_;
};

}  // namespace pellbrook
