/*
 * Drives the exchange with one page: documentStarted gives the entry document a channel, receive
 * turns a message into a handshake, a request, a busy answer or an exit, and answers leave through
 * send as scripts. The steps of a handshake or request carry the generation they began under; a
 * new document or a disposal raises that number, so late results are dropped instead of reaching
 * the next document. The account is checked before a request's server call and again before its
 * answer is sent, and a check that fails for the current document ends the host.
 */
#include "data/areas/hosted_exam/hosted_exam_host.h"

#include "data/areas/hosted_exam/hosted_exam_message.h"
#include "data/areas/hosted_exam/hosted_exam_scripts.h"

namespace pellbrook {

namespace {

// Finished ids a page may not reuse; an older one is accepted again.
constexpr std::size_t kRememberedFinished = 256;

Json appMessage(const char* type) {
  Json message = Json::object();
  message["type"] = type;
  return message;
}

Json responseMessage(const QString& requestId, bool ok) {
  Json message = appMessage("mock-exam:response");
  message["requestId"] = toStd(requestId);
  message["ok"] = ok;
  return message;
}

Json failureAnswer(const QString& requestId, const QString& reason, int status) {
  Json message = responseMessage(requestId, false);
  message["reason"] = toStd(pageFailureReason(reason));
  message["status"] = pageFailureStatus(status);
  return message;
}

// What the page is told of a failed request: a fault as it is, anything else
// as a lost connection.
std::pair<QString, int> pageFault(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const HostedExamFault& fault) {
    return {fault.reason(), fault.status()};
  } catch (...) {
    return {hosted_exam_reasons::kNetworkUnavailable, 0};
  }
}

HostedExamRequest mapOperation(const Json& operation) {
  try {
    return hostedExamRequest(operation);
  } catch (...) {
    // The page is told that its operation was malformed, never which key.
    throw HostedExamFault(hosted_exam_reasons::kInvalidRequest, 400);
  }
}

}  // namespace

HostedExamHost::HostedExamHost(HostedExamBinding binding, HostedExamPageCallbacks page, ChannelGenerator channelGenerator)
    : binding_(std::move(binding)), page_(std::move(page)), channelGenerator_(std::move(channelGenerator)) {
  validateHostedExamEntry(binding_.entry);
}

HostedExamHost::~HostedExamHost() {
  // Steps resumed by the cancellations below must find the host gone.
  lifetime_.end();
  dispose();
}

void HostedExamHost::documentStarted(const QString& url) {
  if (disposed_) return;
  // Runs before the URL test, so a foreign document also drops the old one's requests. It then
  // leaves the channel empty, which makes current() false until the entry document loads again.
  invalidate();
  if (url != binding_.entry) return;
  const QString channel = channelGenerator_ ? channelGenerator_() : QString();
  if (!isValidHostedExamChannel(channel)) throw HostedExamFault(hosted_exam_reasons::kInvalidChannel, 0);
  channel_ = channel;
}

// The comparison is exact: the entry URL with an added fragment or query is refused.
bool HostedExamHost::allowsNavigation(const QString& url) const { return !disposed_ && url == binding_.entry; }

void HostedExamHost::dispose() {
  // Set before invalidate, so a step resumed by a cancellation already sees the host as ended. A
  // second call does no harm, which the destructor relies on after an exit or closure.
  disposed_ = true;
  invalidate();
}

// Tells whether a step begun under this generation may still act. A request started at generation
// 3 is refused once the next document makes it 4, even though that document has a channel of its
// own.
bool HostedExamHost::current(int generation) const {
  return !disposed_ && generation_ == generation && !channel_.isEmpty();
}

void HostedExamHost::invalidate() {
  ++generation_;
  ready_ = false;
  handshaking_ = false;
  channel_.clear();
  // Emptied first: a cancelled transport may resume a step at once.
  const auto pending = std::exchange(pending_, {});
  finished_.clear();
  finishedIds_.clear();
  for (const auto& entry : pending) {
    // The list is const, so a copy is cancelled; this reaches the running call because copies of
    // one cancellation share their state.
    HostedExamCancellation cancellation = entry.second;
    cancellation.cancel();
  }
}

bool HostedExamHost::knownRequest(const QString& requestId) const {
  if (finishedIds_.contains(requestId)) return true;
  for (const auto& entry : pending_) {
    if (entry.first == requestId) return true;
  }
  return false;
}

// Moves an id from pending to finished. The deque keeps the age and the set answers lookups, so
// both must change together: the 257th finished id pushes the first out of both.
void HostedExamHost::finish(const QString& requestId) {
  std::erase_if(pending_, [&](const auto& entry) { return entry.first == requestId; });
  finished_.push_back(requestId);
  finishedIds_.insert(requestId);
  if (finished_.size() > kRememberedFinished) {
    finishedIds_.remove(finished_.front());
    finished_.pop_front();
  }
}

QCoro::Task<> HostedExamHost::receive(QString message, QString currentUrl) {
  HostedExamReaderState state;
  state.entryUrl = binding_.entry;
  state.channel = channel_;
  state.disposed = disposed_;
  state.ready = ready_;
  state.handshaking = handshaking_;
  state.pendingCount = int(pending_.size());
  state.isKnownRequest = [this](const QString& id) { return knownRequest(id); };
  const HostedExamPageAction action = readHostedExamPageMessage(message, currentUrl, state);
  const int generation = generation_;
  using Kind = HostedExamPageAction::Kind;
  if (action.kind == Kind::Handshake) {
    // Set before the first wait, so a second handshake message that arrives during the account
    // check is read with this state.
    handshaking_ = true;
    auto handshaking = handshake(generation);
    co_await std::move(handshaking);
  } else if (action.kind == Kind::Exit) {
    dispose();
    // Copied before the call because the callback may destroy the host, and page_ with it.
    const auto onExit = page_.onExit;
    if (onExit) onExit();
  } else if (action.kind == Kind::AnswerBusy) {
    // A request turned away here enters neither the pending nor the finished list, so its id stays
    // unknown to the host.
    auto answering = send(failureAnswer(action.requestId, hosted_exam_reasons::kBusy, 429));
    co_await std::move(answering);
  } else if (action.kind == Kind::RunRequest) {
    auto running = runRequest(action.requestId, action.operation, generation);
    co_await std::move(running);
  }
}

QCoro::Task<> HostedExamHost::handshake(int generation) {
  auto alive = lifetime_.watch();
  auto checking = checkAccount();
  const bool sameAccount = co_await std::move(checking);
  // The order matters: alive is tested first because current() reads members that are gone once
  // the host is destroyed.
  if (!alive || !sameAccount || !current(generation)) co_return;
  // Set before the script runs, so a request the page sends while it is being initialised already
  // finds the host ready.
  ready_ = true;
  Json init = Json::object();
  init["protocol"] = 2;
  init["channel"] = toStd(channel_);
  init["context"] = binding_.context.toJson();
  const auto runScript = page_.runScript;
  auto running = runScript(hostedExamInitialiseScript(binding_.entry, channel_, init));
  co_await std::move(running);
  if (!alive || !current(generation)) co_return;
  handshaking_ = false;
  const auto onReady = page_.onReady;
  if (onReady) onReady();
}

QCoro::Task<> HostedExamHost::runRequest(QString requestId, Json operation, int generation) {
  HostedExamCancellation cancellation;
  // Recorded before the first wait, so the next message already sees this id as known and counts
  // it as pending.
  pending_.emplace_back(requestId, cancellation);
  auto alive = lifetime_.watch();
  std::exception_ptr error;
  try {
    auto answering = answerRequest(requestId, std::move(operation), generation, cancellation);
    co_await std::move(answering);
  } catch (...) {
    // Held back so that the id is moved to finished on failure as well as on success, before the
    // error goes on to the caller.
    error = std::current_exception();
  }
  // Only the document that sent the id remembers it.
  if (alive && current(generation)) finish(requestId);
  if (error) std::rethrow_exception(error);
}

QCoro::Task<> HostedExamHost::answerRequest(QString requestId, Json operation, int generation,
                                          HostedExamCancellation cancellation) {
  auto alive = lifetime_.watch();
  auto checkingBefore = checkAccount();
  const bool sameBefore = co_await std::move(checkingBefore);
  if (!alive || !sameBefore || !current(generation)) co_return;
  std::exception_ptr failure;
  try {
    // Inside the try, so a malformed operation becomes a failure answer with status 400 and no
    // server call is made.
    const HostedExamRequest request = mapOperation(operation);
    const auto call = binding_.request;
    auto calling = call(request, cancellation);
    Json data = co_await std::move(calling);
    if (!alive || !current(generation)) co_return;
    // The account may have changed while the call ran; without this second check, data fetched for
    // one user could be shown under another.
    auto checkingAfter = checkAccount();
    const bool sameAfter = co_await std::move(checkingAfter);
    if (!alive || !sameAfter || !current(generation)) co_return;
    Json answer = responseMessage(requestId, true);
    answer["data"] = std::move(data);
    auto answering = send(std::move(answer));
    co_await std::move(answering);
    co_return;
  } catch (...) {
    // Kept for later because co_await is not allowed inside a catch handler, and answering the
    // failure has to wait.
    failure = std::current_exception();
  }
  // Includes a success answer the page could not be given.
  if (!alive) co_return;
  auto answeringFailure = answerFailure(requestId, failure, generation);
  co_await std::move(answeringFailure);
}

// Checks the account once more, since a failure is also an answer and must not reach a page whose
// account has changed.
QCoro::Task<> HostedExamHost::answerFailure(QString requestId, std::exception_ptr failure, int generation) {
  if (!current(generation)) co_return;
  auto alive = lifetime_.watch();
  auto checking = checkAccount();
  const bool sameAccount = co_await std::move(checking);
  if (!alive || !sameAccount || !current(generation)) co_return;
  const auto [reason, status] = pageFault(failure);
  auto answering = send(failureAnswer(requestId, reason, status));
  co_await std::move(answering);
}

// Yields true only for an unchanged account under the same document. A check that throws counts as
// a change and closes the host.
QCoro::Task<bool> HostedExamHost::checkAccount() {
  if (disposed_) co_return false;
  const int generation = generation_;
  auto alive = lifetime_.watch();
  bool sameAccount = false;
  const auto check = binding_.checkAccount;
  try {
    auto checking = check();
    sameAccount = co_await std::move(checking);
  } catch (...) {
    sameAccount = false;
  }
  // The result belongs to an older document or an ended host, so it closes nothing. With two
  // checks running at once, the first to fail disposes and the second stops here, so onClosed is
  // not called twice.
  if (!alive || disposed_ || generation_ != generation) co_return false;
  if (sameAccount) co_return true;
  std::exception_ptr sendError;
  // The message must go out before dispose, which clears the channel that send stamps on it.
  if (ready_) {
    try {
      auto closing = send(appMessage("mock-exam:closed"));
      co_await std::move(closing);
    } catch (...) {
      sendError = std::current_exception();
    }
  }
  // The host closes even when the page could not be told.
  if (alive && !disposed_ && generation_ == generation) {
    dispose();
    const auto onClosed = page_.onClosed;
    if (onClosed) onClosed();
  }
  // Uses only a local, because onClosed may already have destroyed the host.
  if (sendError) std::rethrow_exception(sendError);
  co_return false;
}

QCoro::Task<bool> HostedExamHost::back() {
  if (disposed_ || !ready_) co_return false;
  auto sending = send(appMessage("mock-exam:back"));
  co_await std::move(sending);
  // True means that the script was run, not that the page acted on it.
  co_return true;
}

// Stamps the channel held at this moment, so callers test the generation or ready_ right before
// calling, with no wait in between.
QCoro::Task<> HostedExamHost::send(Json message) {
  message["protocol"] = 2;
  message["channel"] = toStd(channel_);
  // A copy: the page may drop its host while the script runs.
  const auto runScript = page_.runScript;
  auto running = runScript(hostedExamDeliverScript(binding_.entry, channel_, message));
  co_await std::move(running);
}

}  // namespace pellbrook
