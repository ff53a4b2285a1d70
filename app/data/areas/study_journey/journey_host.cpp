/*
 * Answers one hosted page's messages by running scripts in it, and drops whatever went out of date
 * while a coroutine was suspended. A readiness message leads to a greeting and then to the full
 * owner resolution; a request leads to the server call and one answer. Three counters mark what is
 * current: the page generation for listeners, the owner generation for resolutions and the request
 * epoch for answers. Coroutines copy the counter they depend on before waiting and compare it
 * afterwards, and they check the lifetime watch before using members again.
 */
#include "data/areas/study_journey/journey_host.h"

#include "core/async/timeout.h"
#include "data/areas/study_journey/journey_errors.h"
#include "data/areas/study_journey/journey_messages.h"
#include "utils/log_utils.h"

namespace pellbrook {

namespace {

using Kind = JourneyPageMessage::Kind;

const QString kGuest = QStringLiteral("guest");

// What the page is told when a request fails. A time-out also adds a code to the answer and
// cancels the other calls.
struct Failure {
  QString message;
  bool timedOut = false;
};

// Rethrows the stored exception so that the handlers can sort it by type. State errors keep their
// own words, the server's among them; anything else becomes the general text, so the details of an
// unexpected error do not reach the page.
Failure failureOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const JourneyLoginRequired&) {
    return {journey_texts::kLoginRequired};
  } catch (const JourneyStateError& stateError) {
    return {stateError.message()};
  } catch (...) {
    return {journey_texts::kUnavailable};
  }
}

}  // namespace

JourneyHost::JourneyHost(JourneyCourse course, JourneyHostSeams seams)
    : course_(std::move(course)), seams_(std::move(seams)) {}

JourneyHost::~JourneyHost() {
  // Requests resumed by the cancellation below must find the host gone.
  lifetime_.end();
  ++pageGeneration_;
  makeAnswersStale();
}

void JourneyHost::makeAnswersStale() {
  // The epoch moves before the cancelling, so a request that is resumed by it already finds itself
  // stale.
  ++requestEpoch_;
  if (seams_.cancelRequests) seams_.cancelRequests();
}

void JourneyHost::reload() {
  ++pageGeneration_;
  bridgeReady_ = false;
  makeAnswersStale();
}

void JourneyHost::navigationStarted() {
  // The page generation stays as it is: the listener already attached must still be heard when the
  // new document reports ready.
  bridgeReady_ = false;
  makeAnswersStale();
}

int JourneyHost::beginOwner(QString quickKey) {
  ownerKey_ = std::move(quickKey);
  // Cleared so that the next changeOwner() reports a change even if it brings the same key.
  ownerResolved_ = false;
  if (seams_.ownerChanged) seams_.ownerChanged();
  return ++ownerGeneration_;
}

QCoro::Task<> JourneyHost::changeOwner(QString ownerKey) {
  // Raised even when the key turns out the same, so that a resolution still running in ready()
  // discards its result.
  ++ownerGeneration_;
  // Must be worked out before the mark is set below; a first resolution to the same key still
  // needs a redraw.
  const bool changed = ownerKey != ownerKey_ || !ownerResolved_;
  ownerResolved_ = true;
  if (ownerKey == ownerKey_) {
    if (changed && seams_.ownerChanged) seams_.ownerChanged();
    co_return;
  }
  ownerKey_ = ownerKey;
  makeAnswersStale();
  if (seams_.ownerChanged) seams_.ownerChanged();
  // A page that is not ready yet learns the owner from the greeting in ready().
  if (!bridgeReady_) co_return;
  Json state = Json::object();
  state["state"] = "active";
  state["ownerKey"] = toStd(ownerKey);
  auto sending = send(QStringLiteral("studyJourneyAppState"), state);
  co_await std::move(sending);
}

QCoro::Task<> JourneyHost::receive(QString text, int generation) {
  try {
    // A message that fails these checks is dropped before its text is parsed.
    if (generation != pageGeneration_ || !seams_.onScreen() || !isStudyJourneyUrl(seams_.currentUrl())) co_return;
    JourneyPageMessage message = readJourneyPageMessage(text);
    text.clear();
    switch (message.kind) {
      case Kind::Ignore:
        break;
      case Kind::Ready: {
        auto readying = ready();
        co_await std::move(readying);
        break;
      }
      case Kind::ContentReady:
        LogUtils::log(journeyContentReadyLine(message.data));
        break;
      case Kind::PreviewReady:
        LogUtils::log(journeyPreviewReadyLine(message.data));
        break;
      case Kind::GoBack:
        if (seams_.onGoBack) seams_.onGoBack();
        break;
      case Kind::Login:
        if (seams_.onLogin) seams_.onLogin();
        break;
      case Kind::Request: {
        auto handling = handleRequest(std::move(message.data));
        co_await std::move(handling);
        break;
      }
    }
  } catch (...) {
    // The page is told only through a response; nothing else reaches it.
  }
}

QCoro::Task<> JourneyHost::ready() {
  LogUtils::log(QStringLiteral("[StudyJourneyPerf] bridge-ready"));
  ownerKey_ = seams_.quickOwner ? seams_.quickOwner() : kGuest;
  bridgeReady_ = true;
  if (seams_.ownerChanged) seams_.ownerChanged();
  // ownerKey_ may change during the waits below; the resolved key has to be compared with what the
  // page was actually told.
  const QString sentOwner = ownerKey_;
  Json connected = Json::object();
  connected["protocol"] = kJourneyProtocol;
  connected["ownerKey"] = toStd(sentOwner);
  auto alive = lifetime_.watch();
  const int pageGeneration = pageGeneration_;
  const int ownerGeneration = ownerGeneration_;
  auto sending = send(QStringLiteral("studyJourneyConnected"), connected);
  co_await std::move(sending);
  if (!alive || !seams_.prepareOwner) co_return;
  auto preparing = seams_.prepareOwner();
  const QString resolved = co_await std::move(preparing);
  // The watch comes first because the other tests read members. After a reload or a newer owner
  // change this result is out of date, and a key equal to the one sent would tell the page nothing
  // new.
  if (!alive || !seams_.onScreen() || pageGeneration != pageGeneration_ || ownerGeneration != ownerGeneration_ ||
      resolved == sentOwner) {
    co_return;
  }
  auto changing = changeOwner(resolved);
  co_await std::move(changing);
}

bool JourneyHost::answerable(int epoch, const QString& expectedOwner) const {
  return seams_.onScreen() && epoch == requestEpoch_ && expectedOwner == ownerKey_;
}

QCoro::Task<> JourneyHost::handleRequest(Json data) {
  std::optional<JourneyRequest> parsed;
  try {
    parsed = JourneyRequest::parse(data, course_);
  } catch (const JourneyFormatError&) {
    co_return;  // dropped unanswered
  }
  const JourneyRequest request = std::move(*parsed);
  // Taken before the call, so that a reload, navigation or owner change during the wait makes the
  // answer stale.
  const int epoch = requestEpoch_;
  // Another owner's request is never answered; a guest is asked to log in.
  if (request.expectedOwner != ownerKey_) co_return;
  auto alive = lifetime_.watch();
  std::optional<Json> result;
  std::optional<Failure> failure;
  // A guest's request is answered at once, without a server call.
  if (ownerKey_ == kGuest) {
    failure = Failure{journey_texts::kLoginRequired};
  } else {
    try {
      auto calling = seams_.request(request);
      auto bounded = withTimeout(std::move(calling), seams_.requestLimit);
      result = co_await std::move(bounded);
    } catch (const TimeoutError&) {
      failure = Failure{journey_texts::kTimedOut, true};
    } catch (const JourneyCourseUnavailable&) {
      // Only "bootstrap" can be made up locally, and only for a course with a version and a
      // checksum to put in it. Other requests pass on the server's message.
      if (request.path == QLatin1String("bootstrap") && course_.version > 0 && !course_.contentChecksum.isEmpty()) {
        result = journeyPublicBootstrap(request, course_);
      } else {
        failure = failureOf(std::current_exception());
      }
    } catch (...) {
      failure = failureOf(std::current_exception());
    }
    if (!alive) co_return;
    // Every call in flight ends with this one's time-out.
    if (failure && failure->timedOut && seams_.cancelRequests) seams_.cancelRequests();
  }
  // Checked again after the wait: the page may have left the screen or changed owner meanwhile.
  if (!answerable(epoch, request.expectedOwner)) co_return;
  Json answer = Json::object();
  answer["requestId"] = toStd(request.requestId);
  answer["ok"] = !failure.has_value();
  if (failure) {
    answer["message"] = toStd(failure->message);
    if (failure->timedOut) answer["code"] = "request_timeout";
  } else {
    // Without a failure the result is set, either by the call or by the public bootstrap.
    answer["data"] = std::move(*result);
  }
  auto sending = send(QStringLiteral("studyJourneyResponse"), answer);
  co_await std::move(sending);
}

QCoro::Task<> JourneyHost::send(QString action, Json data) {
  // Checked at each sending, because the view may have moved to another address since the message
  // that led here.
  if (!seams_.onScreen() || !isStudyJourneyUrl(seams_.currentUrl())) co_return;
  // The copy lives in this coroutine's frame, so the callable outlasts the host if that is
  // destroyed during the wait.
  const auto runScript = seams_.runScript;
  try {
    auto running = runScript(journeyMessageScript(journeyAppMessage(action, data)));
    co_await std::move(running);
  } catch (...) {
    // The page may be gone already.
  }
}

}  // namespace pellbrook
