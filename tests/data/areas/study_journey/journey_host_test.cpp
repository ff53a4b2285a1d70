/*
 * Drives a JourneyHost from both sides, with the fixture playing the web page and the server
 * client. Page messages go in through receive(), and what the host answers is read back out of the
 * scripts it runs. Owner preparations and server calls are held open until a test completes them,
 * which lets a reload, a change of owner or a time-out happen in between. The rule behind most
 * tests is that an answer reaches the page only while the generation, owner and screen it was
 * asked under still hold.
 */
#include "data/areas/study_journey/journey_host.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <optional>
#include <stdexcept>

#include "core/async/one_shot.h"
#include "data/areas/study_journey/journey_errors.h"
#include "data/areas/study_journey/journey_messages.h"
#include "support/wait.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace journey_host_test {
namespace {

using namespace std::chrono_literals;

const QString kPage = QStringLiteral("https://files.pellbrook.example.com/web-unified/study-journey/index.html");
// The software course's subject id. The page does not send it; the host puts it into the request
// body.
const std::string kSubject = "b2ed38d519d9404db3f88ab8e58f1fa4";

// How a held server call ends.
struct Outcome {
  Json data;
  std::exception_ptr error;
};

Outcome served(Json data) { return {std::move(data), nullptr}; }
template <class E>
Outcome failed(E error) {
  return {Json(), std::make_exception_ptr(error)};
}

Json ready() { return Json{{"action", "studyJourneyReady"}}; }

Json requestMessage(const char* id, const char* path, const QString& owner, Json body = Json::object()) {
  return Json{{"action", "studyJourneyRequest"},
              {"data", {{"requestId", id}, {"path", path}, {"expectedOwner", toStd(owner)}, {"body", std::move(body)}}}};
}

class JourneyHostTest : public ::testing::Test {
 protected:
  // The page: every app message read back out of the scripts run.
  std::vector<Json> sent;
  // The seams read this and the next two members at the moment the host asks, so a test can change
  // them under a running host.
  QString url = kPage;
  bool shown = true;
  QString quickOwner = QStringLiteral("u1");
  // One entry for each time the host asks for the owner. Tests complete the last one to let that
  // resolution finish.
  std::vector<OneShot<QString>> preparations;
  int goBacks = 0;
  int logins = 0;
  QStringList lines;

  // The client: every call is held until the test ends it; a cancel ends
  // every call in flight the way StudyJourneyApi does.
  struct Call {
    JourneyRequest request;
    OneShot<Outcome> outcome;
  };
  // Entries stay here after they end, so a test that runs several rounds clears the list itself.
  std::vector<Call> calls;
  int cancels = 0;

  std::unique_ptr<JourneyHost> host;

  void SetUp() override {
    LogUtils::setSinkForTesting([this](const QString& line) { lines << line; });
    host = makeHost(*findJourneyCourse(QStringLiteral("software")));
  }
  void TearDown() override {
    // The host goes first, while the log sink and the members its seams point to are still in
    // place.
    host.reset();
    LogUtils::setSinkForTesting(nullptr);
  }

  std::unique_ptr<JourneyHost> makeHost(const JourneyCourse& course, std::chrono::milliseconds limit = kJourneyRequestLimit) {
    JourneyHostSeams seams;
    seams.runScript = [this](QString script) { return runScript(std::move(script)); };
    seams.currentUrl = [this] { return url; };
    seams.onScreen = [this] { return shown; };
    seams.quickOwner = [this] { return quickOwner; };
    seams.prepareOwner = [this] { return prepareOwner(); };
    seams.request = [this](JourneyRequest request) { return serve(std::move(request)); };
    seams.cancelRequests = [this] {
      ++cancels;
      // Ending the calls with an error, instead of dropping them, lets the host's waiting
      // coroutines run to their end.
      for (Call& call : calls) call.outcome.complete(failed(JourneyStateError(journey_texts::kUnavailable)));
    };
    seams.onGoBack = [this] { ++goBacks; };
    seams.onLogin = [this] { ++logins; };
    seams.requestLimit = limit;
    return std::make_unique<JourneyHost>(course, std::move(seams));
  }

  QCoro::Task<> runScript(QString script) {
    // The page may not have set its handler yet, hence the guard at the start of the script. The
    // exact wrapper is checked because the next line cuts it off by length.
    const QString head = QStringLiteral("window.onMessage&&window.onMessage(");
    EXPECT_TRUE(script.startsWith(head) && script.endsWith(QStringLiteral(");true;"))) << script.toStdString();
    // The 7 is the length of ");true;", so what remains is the string literal alone.
    const QString literal = script.mid(head.size(), script.size() - head.size() - 7);
    // Parsed twice: the script passes the message as a quoted string, so the first pass removes
    // the quoting and the second reads the message itself.
    sent.push_back(Json::parse(Json::parse(literal.toStdString()).get<std::string>()));
    co_return;
  }

  QCoro::Task<QString> prepareOwner() {
    OneShot<QString> preparation;
    // The list gets a copy that shares its result with the one awaited below, so completing the
    // copy wakes this coroutine.
    preparations.push_back(preparation);
    auto waiting = preparation.wait(-1ms);
    const std::optional<QString> owner = co_await waiting;
    co_return owner.value_or(QStringLiteral("guest"));
  }

  QCoro::Task<Json> serve(JourneyRequest request) {
    OneShot<Outcome> outcome;
    calls.push_back({request, outcome});
    auto waiting = outcome.wait(-1ms);
    const std::optional<Outcome> ended = co_await waiting;
    // Thrown here so that the host meets the failure at its await, as it would with a real client.
    if (ended->error) std::rethrow_exception(ended->error);
    co_return ended->data;
  }

  void receive(const Json& message) { receiveText(toQString(message.dump())); }
  // Started and left running, as the page's message handler does: a
  // request's answer comes later.
  void receiveText(const QString& text) {
    // Sent under the current generation, so messages through here are not dropped as outdated. A
    // test of an old generation calls the host directly.
    host->receive(text, host->pageGeneration());
    settle();
  }
  static void settle() {
    // Several rounds, because a coroutine that resumes may queue the next step. This does not wait
    // for time to pass, so a time-out needs waitUntil instead.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }

  // The host answered ready and learned `owner` as resolved.
  void connect(const QString& owner = QStringLiteral("u1")) {
    receive(ready());
    // Guards the back() below. A failed assertion in a helper leaves only the helper, and the
    // calling test carries on.
    ASSERT_FALSE(preparations.empty());
    preparations.back().complete(owner);
    settle();
  }

  static Json response(const char* id, bool ok, const char* key, Json value) {
    Json data{{"requestId", id}, {"ok", ok}};
    data[key] = std::move(value);
    return Json{{"action", "studyJourneyResponse"}, {"data", data}};
  }
};

TEST_F(JourneyHostTest, EveryReadyIsAnsweredConnectedAndAnotherResolvedOwnerFollowsAsAppState) {
  receive(ready());
  ASSERT_EQ(sent.size(), 1u);
  // The answer goes out with the quick owner while the preparation is still open, so the page need
  // not wait for the owner to be resolved.
  EXPECT_EQ(sent[0], Json::parse(R"({"action":"studyJourneyConnected","data":{"protocol":1,"ownerKey":"u1"}})"));
  EXPECT_TRUE(host->bridgeReady());
  EXPECT_TRUE(lines.filter(QStringLiteral("[StudyJourneyPerf] bridge-ready")).size() == 1);
  const int epoch = host->requestEpoch();
  preparations.back().complete(QStringLiteral("u2"));
  settle();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], Json::parse(R"({"action":"studyJourneyAppState","data":{"state":"active","ownerKey":"u2"}})"));
  EXPECT_EQ(host->ownerKey(), QStringLiteral("u2"));
  EXPECT_TRUE(host->ownerResolved());
  // The new owner raises the epoch, which marks answers to requests made before it as outdated.
  EXPECT_GT(host->requestEpoch(), epoch);
  EXPECT_EQ(cancels, 1);

  // A second ready in the same document: connected again; the same owner resolved says nothing more.
  quickOwner = QStringLiteral("u2");
  receive(ready());
  preparations.back().complete(QStringLiteral("u2"));
  settle();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2], Json::parse(R"({"action":"studyJourneyConnected","data":{"protocol":1,"ownerKey":"u2"}})"));
}

TEST_F(JourneyHostTest, AResolutionOverTakenByAReloadOrAnotherOwnerChangeIsDropped) {
  receive(ready());
  host->reload();
  preparations.back().complete(QStringLiteral("u2"));
  settle();
  EXPECT_EQ(sent.size(), 1u) << "resolved for the last generation";
  receive(ready());
  test::waitFor(host->changeOwner(QStringLiteral("u3")));
  preparations.back().complete(QStringLiteral("u4"));
  settle();
  // The three are the two connected answers and the state for u3. The late u4 adds no message and
  // does not replace the owner.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2]["data"]["ownerKey"], "u3");
  EXPECT_EQ(host->ownerKey(), QStringLiteral("u3"));
}

TEST_F(JourneyHostTest, MessagesOfAnotherGenerationAnUntrustedPageOrBeyondTheLimitAreNotHeard) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    QString text;
  };
  // A message the host would accept, so in the rows that use it unchanged the only cause of
  // silence is the screen or the address. The overlong row adds just spaces, which leaves it valid
  // JSON and makes its length the cause.
  const QString readyText = toQString(ready().dump());
  const Case cases[] = {
      {"off screen", [this] { shown = false; }, readyText},
      {"an untrusted address", [this] { url = QStringLiteral("https://evil.test/study-journey"); }, readyText},
      {"a trusted host on another port",
       [this] { url = QStringLiteral("https://files.pellbrook.example.com:8443/study-journey"); }, readyText},
      {"too long", [] {}, readyText + QString(kJourneyMessageMax, QLatin1Char(' '))},
      {"not an object", [] {}, QStringLiteral("[1]")},
      {"an unknown action", [] {}, QStringLiteral(R"({"action":"studyJourneyConnected"})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown = true;
    url = kPage;
    c.arrange();
    receiveText(c.text);
    EXPECT_TRUE(sent.empty());
    // A dropped message must not start an owner preparation either, besides getting no answer.
    EXPECT_TRUE(preparations.empty());
  }
  shown = true;
  url = kPage;
  // Taken before the reload, so it names a page that is gone. Everything else about the message is
  // in order.
  const int old = host->pageGeneration();
  host->reload();
  host->receive(readyText, old);
  settle();
  EXPECT_TRUE(sent.empty()) << "a listener of the last generation";
}

TEST_F(JourneyHostTest, ARequestIsSentRebuiltAndAnsweredWithItsId) {
  connect();
  receive(requestMessage("r-1", "search", "u1", Json{{"q", "进程"}, {"limit", 5}, {"extra", 1}}));
  ASSERT_EQ(calls.size(), 1u);
  // The body is built anew: the subject id is added, the known fields are kept, and "extra" is
  // left out.
  EXPECT_EQ(calls[0].request.body, Json({{"subjectId", kSubject}, {"q", "进程"}, {"limit", 5}}));
  calls[0].outcome.complete(served(Json{{"hits", Json::array({1})}}));
  settle();
  EXPECT_EQ(sent.back(), response("r-1", true, "data", Json{{"hits", Json::array({1})}}));
}

TEST_F(JourneyHostTest, AMalformedRequestOrAnotherOwnersIsDroppedUnanswered) {
  connect();
  const std::size_t before = sent.size();
  // The first three are malformed: a space in the id, a path with a capital letter, and version 0.
  // The fourth is well formed but names another owner than the one connected.
  receive(requestMessage("r 1", "home", "u1"));
  receive(requestMessage("r2", "Home", "u1"));
  receive(requestMessage("r3", "content", "u1", Json{{"version", 0}}));
  receive(requestMessage("r4", "home", "u2"));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(sent.size(), before);
}

TEST_F(JourneyHostTest, EachFailureIsAnsweredInItsOwnWords) {
  const JourneyCourse& software = *findJourneyCourse(QStringLiteral("software"));
  struct Case {
    const char* name;
    const JourneyCourse* course;
    const char* path;
    Outcome outcome;
    Json answer;
  };
  const QString closed = QStringLiteral("该科目暂未开放学习旅程");
  // Errors with words of their own pass them on, while an unexpected one gets a general text, so
  // "socket" does not reach the page. A closed course is still a success for bootstrap if it has a
  // version, since the public bootstrap stands in; the route course, at version 0, gets the
  // refusal. A null result is sent as data and not taken for a failure.
  const Case cases[] = {
      {"login required", &software, "home", failed(JourneyLoginRequired()), response("r", false, "message", "login_required")},
      {"a state error", &software, "home", failed(JourneyStateError(journey_texts::kStopped)),
       response("r", false, "message", "学习请求已停止")},
      {"the service's own words", &software, "home", failed(JourneyStateError(journey_texts::kSessionChanging)),
       response("r", false, "message", "登录状态正在更新，请稍后重试")},
      {"a closed course", &software, "home", failed(JourneyCourseUnavailable(closed)),
       response("r", false, "message", toStd(closed))},
      {"anything else", &software, "home", failed(std::runtime_error("socket")),
       response("r", false, "message", "学习服务暂不可用，请稍后重试")},
      {"a closed versioned course's bootstrap", &software, "bootstrap", failed(JourneyCourseUnavailable(closed)),
       response("r", true, "data",
                journeyPublicBootstrap({QStringLiteral("r"), QStringLiteral("bootstrap"), QStringLiteral("u1"), Json()},
                                       software))},
      {"the route course's bootstrap", &studyJourneyRouteCourse(), "bootstrap", failed(JourneyCourseUnavailable(closed)),
       response("r", false, "message", toStd(closed))},
      {"a null result", &software, "home", served(Json()), response("r", true, "data", Json())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host = makeHost(*c.course);
    // Cleared once the old host is destroyed, so that nothing it did on its way out counts for
    // this row.
    sent.clear();
    calls.clear();
    connect();
    receive(requestMessage("r", c.path, "u1"));
    ASSERT_EQ(calls.size(), 1u);
    calls[0].outcome.complete(c.outcome);
    settle();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), c.answer);
  }
}

TEST_F(JourneyHostTest, AnAnswerOfAnOlderEpochOrOwnerIsNeverSent) {
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
  };
  const Case cases[] = {
      {"a navigation", [this] { host->navigationStarted(); }},
      {"a reload", [this] { host->reload(); }},
      {"another owner", [this] { test::waitFor(host->changeOwner(QStringLiteral("u2"))); }},
      {"off screen", [this] { shown = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host = makeHost(*findJourneyCourse(QStringLiteral("software")));
    // Set again for each row, as a row may have left the host off screen.
    shown = true;
    calls.clear();
    connect();
    receive(requestMessage("late", "home", "u1"));
    ASSERT_EQ(calls.size(), 1u);
    const std::size_t before = sent.size();
    c.meanwhile();
    calls[0].outcome.complete(served(Json{{"late", true}}));
    settle();
    // Other messages are allowed here, such as the state that follows a change of owner; what must
    // not appear is a response.
    for (std::size_t i = before; i < sent.size(); ++i) {
      EXPECT_NE(sent[i]["action"], "studyJourneyResponse") << sent[i].dump();
    }
  }
}

TEST_F(JourneyHostTest, AGuestIsAskedToLogInAndItsPendingAnswerIsDroppedOnceAUserResolves) {
  quickOwner = QStringLiteral("guest");
  receive(ready());
  // The owner is not resolved yet at this point, so the quick owner alone is enough to turn a
  // guest away.
  receive(requestMessage("g1", "home", QStringLiteral("guest")));
  EXPECT_TRUE(calls.empty()) << "a guest's request never reaches the server";
  EXPECT_EQ(sent.back(), response("g1", false, "message", "login_required"));

  // A request of the quick owner still running when the owner resolves to another.
  quickOwner = QStringLiteral("u1");
  receive(ready());
  receive(requestMessage("u1-req", "home", "u1"));
  ASSERT_EQ(calls.size(), 1u);
  // The quick owner was u1, but the resolution says guest. That cancels the running request, and
  // the page learns the new owner instead of getting an answer.
  preparations.back().complete(QStringLiteral("guest"));
  settle();
  EXPECT_EQ(sent.back(), Json::parse(R"({"action":"studyJourneyAppState","data":{"state":"active","ownerKey":"guest"}})"));
  EXPECT_EQ(sent.back()["action"], "studyJourneyAppState") << "the cancelled request is not answered";
}

TEST_F(JourneyHostTest, ATimeOutCancelsEveryRequestInFlight) {
  host = makeHost(*findJourneyCourse(QStringLiteral("software")), 400ms);
  connect();
  // Counted from here, so a cancel made while connecting would not disturb the comparison.
  const int cancelsBefore = cancels;
  receive(requestMessage("first", "home", "u1"));
  // The second starts well after the first, so the first one's limit passes first.
  QTest::qWait(200);
  receive(requestMessage("second", "review", "u1"));
  ASSERT_EQ(calls.size(), 2u);
  ASSERT_TRUE(test::waitUntil([&] { return sent.size() >= 3; }));
  settle();
  ASSERT_EQ(sent.size(), 3u) << "connected, then both answers";
  EXPECT_EQ(cancels, cancelsBefore + 1) << "one time-out cancels both";
  // Only the first request ran out of time, so it alone carries the code. The second had about 200
  // ms left and ended through the shared cancel, which gives it the general text.
  Json timedOut = response("first", false, "message", "学习服务响应超时，请稍后重试");
  timedOut["data"]["code"] = "request_timeout";
  EXPECT_EQ(sent[1], timedOut);
  EXPECT_EQ(sent[2], response("second", false, "message", "学习服务暂不可用，请稍后重试"));
}

TEST_F(JourneyHostTest, ThePagesOwnMessagesReachThePageOrTheLog) {
  connect();
  const std::size_t before = sent.size();
  receive(Json{{"action", "goBack"}});
  receive(Json{{"action", "studyJourneyLogin"}});
  // The line break in bootState comes out as a space, so that the entry stays on one log line.
  receive(Json{{"action", "studyJourneyContentReady"}, {"data", {{"elapsedMs", 5}, {"bootState", "a\nb"}}}});
  receive(Json{{"action", "studyJourneyPreviewReady"}, {"data", {{"elapsedMs", 6}}}});
  EXPECT_EQ(goBacks, 1);
  EXPECT_EQ(logins, 1);
  // These messages are notices: the host acts on them or logs them, and sends nothing back to the
  // page.
  EXPECT_EQ(sent.size(), before);
  EXPECT_EQ(lines.filter(QStringLiteral("[StudyJourneyPerf] content-ready 5 ms a b")).size(), 1);
  EXPECT_EQ(lines.filter(QStringLiteral("[StudyJourneyPerf] preview-ready 6 ms")).size(), 1);
}

}  // namespace
}  // namespace journey_host_test
}  // namespace pellbrook
