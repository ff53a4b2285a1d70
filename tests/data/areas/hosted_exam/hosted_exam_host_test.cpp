/*
 * Drives a HostedExamHost through page sessions with both of its neighbours faked in memory.
 * runScript plays the page and files each script and delivered message, while serve and
 * checkAccount play the server and can hold their answers until a test gives them. A test usually
 * starts with openEntry, because requests before the handshake are ignored, then sends page
 * messages through receive and ends held work by index through complete or answerAccount. Those
 * helpers turn the event loop before they return, so the recorded vectors and counters can be read
 * straight afterwards.
 */
#include "data/areas/hosted_exam/hosted_exam_host.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <optional>
#include <stdexcept>

#include "core/async/one_shot.h"
#include "core/errors/app_error.h"
#include "data/areas/hosted_exam/hosted_exam_scripts.h"
#include "support/wait.h"

namespace pellbrook {
namespace hosted_exam_host_test {
namespace {

using namespace std::chrono_literals;

const QString kEntry = QStringLiteral("https://files.test/web-unified/mock-exam/index.html");
const QString kStats = QStringLiteral(R"({"type":"stats","subjectId":"s1"})");

// How a held server call ends.
struct Outcome {
  // Counts only when the two fields below are unset: serve() looks at fault first, then at
  // connectionLost, and returns data last.
  Json data;
  std::optional<HostedExamFault> fault;
  bool connectionLost = false;
};

Outcome served(Json data) { return {std::move(data), std::nullopt, false}; }
Outcome refused(const char* reason, int status) { return {Json(), HostedExamFault(QString::fromLatin1(reason), status), false}; }
// Ends a call with an error that is not a HostedExamFault, as serve() throws a plain runtime_error
// for it.
Outcome connectionLost() { return {Json(), std::nullopt, true}; }

// GoogleTest builds a new fixture for each test, so counters, channels and held calls start fresh.
// A test that loops over several hosts has to reset them itself.
class HostedExamHostTest : public ::testing::Test {
 protected:
  // The page: every script run, and the app messages read back out of the deliver scripts.
  std::vector<QString> scripts;
  // Also holds messages whose delivery then failed, because runScript stores a message before it
  // asks failDelivery.
  std::vector<Json> delivered;
  std::vector<QString> errors;  // what left receive()
  // Counts attempts, so an initialise script that throws is included.
  int initialised = 0;
  int closed = 0;
  int exits = 0;
  int readies = 0;
  bool failInitialise = false;
  // Asked once for each delivered message; true makes that script throw. The default has to be a
  // real callable, as calling an empty std::function throws bad_function_call.
  std::function<bool(const Json&)> failDelivery = [](const Json&) { return false; };

  // The server: account checks answer at once unless held; every call is held.
  bool holdAccount = false;
  bool honourCancellation = true;  // a cancelled call ends at once, as a transport would
  // In order of arrival; the index given to answerAccount() is a position in this list. It stays
  // empty while holdAccount is off.
  std::vector<OneShot<bool>> accountChecks;
  struct Call {
    HostedExamRequest request;
    HostedExamCancellation cancellation;
    // A copy of the one serve() waits on; completing this copy ends that wait.
    OneShot<Outcome> outcome;
  };
  // Ended calls stay in the list, so the newest call is at calls.size() - 1 whatever has finished
  // before it.
  std::vector<Call> calls;

  QStringList channels{QStringLiteral("first-channel-0000000001"), QStringLiteral("second-channel-000000002"),
                       QStringLiteral("third-channel-0000000003")};
  int channelsGiven = 0;
  // Declared last so that it is destroyed first: its callbacks write into the members above, which
  // must still exist while it goes away.
  std::unique_ptr<HostedExamHost> host;

  // Past the third channel, value() gives an empty string instead of failing, so a test that opens
  // more than three documents needs its own generator.
  void SetUp() override { host = makeHost([this] { return channels.value(channelsGiven++); }); }

  // Every host built here reports into the same vectors and counters, since the callbacks capture
  // the fixture. An exception from building the host passes through to the caller, which the test
  // with a wrong entry URL relies on.
  std::unique_ptr<HostedExamHost> makeHost(HostedExamHost::ChannelGenerator generator, const QString& entry = kEntry) {
    HostedExamBinding binding{entry,
                            HostedExamContext({.realm = QStringLiteral("https://api.test/qlv4"),
                                             .userId = QStringLiteral("u1"),
                                             .displayName = QStringLiteral("小明"),
                                             .subjectId = QStringLiteral("s1"),
                                             .subjectName = std::nullopt,
                                             .paperId = QStringLiteral("p1"),
                                             .sessionId = std::nullopt,
                                             .learning = false}),
                            [this]() { return checkAccount(); },
                            [this](HostedExamRequest request, HostedExamCancellation cancellation) {
                              return serve(std::move(request), std::move(cancellation));
                            }};
    HostedExamPageCallbacks page{[this](QString script) { return runScript(std::move(script)); },
                               [this] { ++closed; }, [this] { ++exits; }, [this] { ++readies; }};
    return std::make_unique<HostedExamHost>(std::move(binding), std::move(page), std::move(generator));
  }

  // Being a coroutine, it keeps a throw in its task, and the error surfaces where that task is
  // awaited. Use EXPECT and not ASSERT in here: ASSERT expands to a plain return, which a
  // coroutine may not contain.
  QCoro::Task<> runScript(QString script) {
    scripts.push_back(script);
    if (script.contains(QStringLiteral("window.initializeMockExamV2({"))) {
      ++initialised;
      if (failInitialise) throw PlatformError(QStringLiteral("script"), QStringLiteral("initialise failed"));
    }
    const QString open = QStringLiteral("window.receiveMockExamV2(");
    if (const auto at = script.indexOf(open); at >= 0) {
      // Cuts out what stands between the opening parenthesis and the last eight characters of the
      // script. That is a JSON string whose content is JSON again, hence the two parses on the
      // next line: the first undoes the quoting, the second reads the message.
      const QString literal = script.mid(at + open.size(), script.size() - at - open.size() - 8);
      const Json message = Json::parse(Json::parse(literal.toStdString()).get<std::string>());
      // Addressed to the channel the message names, and only to the entry document.
      EXPECT_EQ(script, hostedExamDeliverScript(kEntry, toQString(message.value("channel", "")), message));
      delivered.push_back(message);
      if (failDelivery(message)) throw PlatformError(QStringLiteral("script"), QStringLiteral("delivery failed"));
    }
    co_return;
  }

  // With holdAccount off the answer is there at once. Otherwise the copy put into accountChecks
  // and the local one share their result, so the test completes the copy and the wait here ends. A
  // wait that ends without a value counts as a lost account.
  QCoro::Task<bool> checkAccount() {
    if (!holdAccount) co_return true;
    OneShot<bool> check;
    accountChecks.push_back(check);
    auto waiting = check.wait(-1ms);
    const std::optional<bool> same = co_await waiting;
    co_return same.value_or(false);
  }

  // Records the call before waiting, so calls.size() tells how many requests reached the server
  // even while none is answered.
  QCoro::Task<Json> serve(HostedExamRequest request, HostedExamCancellation cancellation) {
    OneShot<Outcome> outcome;
    calls.push_back({request, cancellation, outcome});
    // The callback holds its own copy of outcome, so a cancellation ends the wait below with
    // request_cancelled. With the flag off, a cancellation shows only in cancelled() and the test
    // still supplies the answer.
    if (honourCancellation) {
      cancellation.onCancel(
          [outcome]() mutable { outcome.complete(refused("request_cancelled", 0)); });
    }
    auto waiting = outcome.wait(-1ms);
    const std::optional<Outcome> ended = co_await waiting;
    if (ended->fault) throw *ended->fault;
    if (ended->connectionLost) throw std::runtime_error("connection reset");
    co_return ended->data;
  }

  // Takes the task by value so that it lives in this coroutine's frame. receive() returns while a
  // request may still be held, and a reference to its temporary would dangle by then.
  QCoro::Task<> recordErrors(QCoro::Task<> task) {
    try {
      co_await std::move(task);
    } catch (const std::exception& e) {
      errors.push_back(QString::fromUtf8(e.what()));
    }
  }

  // Lets every queued resumption run.
  static void settle() {
    // A resumed coroutine may queue a further step, so one pass might not be enough. The number of
    // passes is fixed: a check that nothing happened covers only what twenty passes can bring.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }

  // May return with the host still waiting for a held answer. Dropping the QCoro task does not
  // stop the coroutine; it goes on when complete() or answerAccount() supplies the answer, and a
  // later error still lands in errors.
  void receive(const QString& message, const QString& url = kEntry) {
    recordErrors(host->receive(message, url));
    settle();
  }

  // Uses the host's current channel, so the same id after a new document gives a different
  // message. The extra text goes in after the operation and has to bring its own leading comma, as
  // in ,"x":1.
  QString request(const QString& requestId, const QString& operation = kStats, const QString& extra = {}) const {
    return QStringLiteral(R"({"protocol":2,"type":"mock-exam:request","channel":"%1","requestId":"%2","operation":%3%4})")
        .arg(host->channel(), requestId, operation, extra);
  }

  static QString ready() { return QStringLiteral(R"({"protocol":2,"type":"mock-exam:ready"})"); }

  // Leaves the host ready only when the account check answers at once. Tests that hold checks
  // therefore set holdAccount after this call, or the handshake itself would wait.
  void openEntry() {
    host->documentStarted(kEntry);
    receive(ready());
  }

  // at() throws for a call that was never made, so a wrong index fails the test instead of reading
  // past the list.
  void complete(std::size_t call, Outcome outcome) {
    calls.at(call).outcome.complete(std::move(outcome));
    settle();
  }

  void answerAccount(std::size_t check, bool same) {
    accountChecks.at(check).complete(same);
    settle();
  }

  std::vector<Json> deliveredOfType(const char* type) const {
    std::vector<Json> found;
    for (const auto& message : delivered) {
      if (message.value("type", "") == type) found.push_back(message);
    }
    return found;
  }

  // Gives the first answer with this id, or a null Json when there is none. It cannot show a
  // second answer to the same id; tests count deliveredOfType() for that.
  Json response(const QString& requestId) const {
    for (const auto& message : deliveredOfType("mock-exam:response")) {
      if (toQString(message.value("requestId", "")) == requestId) return message;
    }
    return Json();
  }
};

// Both refused ready messages come first, so the later check for exactly one script also proves
// that they ran none.
TEST_F(HostedExamHostTest, TheEntryDocumentIsInitialisedOnceWithItsChannelAndContext) {
  host->documentStarted(kEntry);
  EXPECT_EQ(host->channel(), channels[0]);
  receive(ready(), kEntry + QStringLiteral("?x=1"));
  EXPECT_EQ(initialised, 0) << "a message from another URL";
  receive(QStringLiteral(R"({"protocol":2,"type":"mock-exam:ready","extra":1})"));
  EXPECT_EQ(initialised, 0) << "a ready message with a third key";

  receive(ready());
  ASSERT_EQ(scripts.size(), 1u);
  // Of the values left out of the context, subjectName appears as null, while sessionId and a
  // false learning do not appear at all.
  const Json init = Json::parse(
      R"({"protocol":2,"channel":"first-channel-0000000001","context":{"realm":"https://api.test/qlv4","userId":"u1",)"
      R"("displayName":"小明","subjectId":"s1","subjectName":null,"paperId":"p1"}})");
  EXPECT_EQ(scripts[0], hostedExamInitialiseScript(kEntry, channels[0], init));
  EXPECT_TRUE(host->ready());
  EXPECT_EQ(readies, 1);

  receive(ready());
  EXPECT_EQ(initialised, 1) << "one initialise per document";
  EXPECT_EQ(readies, 1);
}

TEST_F(HostedExamHostTest, OnlyTheEntryDocumentGetsAChannel) {
  host->documentStarted(QStringLiteral("https://elsewhere.test/index.html"));
  EXPECT_EQ(host->channel(), QString());
  EXPECT_FALSE(host->allowsNavigation(QStringLiteral("https://elsewhere.test/index.html")));
  EXPECT_TRUE(host->allowsNavigation(kEntry));
  receive(ready());
  EXPECT_EQ(initialised, 0);
  // The generator is not even asked for a foreign document, so no channel is used up.
  EXPECT_EQ(channelsGiven, 0);

  auto bad = makeHost([] { return QStringLiteral("short"); });
  try {
    bad->documentStarted(kEntry);
    ADD_FAILURE() << "a short channel was taken";
  } catch (const HostedExamFault& fault) {
    EXPECT_EQ(fault.reason(), QStringLiteral("invalid_channel"));
  }
  EXPECT_EQ(bad->channel(), QString());
  EXPECT_THROW(makeHost([] { return QString(); }, QStringLiteral("https://files.test/page.html")), HostedExamFault);
}

// Goes through three degrees of trouble: a message with a wrong shape or channel gets silence, a
// well-formed request with an unacceptable operation gets a 400 answer without a server call, and
// a good one is passed on and answered when the server is done.
TEST_F(HostedExamHostTest, RequestsAreAnsweredOverTheChannelAndBadOnesAsTheTableSays) {
  openEntry();
  receive(request(QStringLiteral("extra"), kStats, QStringLiteral(R"(,"x":1)")));
  receive(request(QStringLiteral("other-channel")).replace(channels[0], channels[1]));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(deliveredOfType("mock-exam:response").empty()) << "no answer to a request the host did not believe";

  receive(request(QStringLiteral("malformed"), QStringLiteral(R"({"type":"papers","subjectId":"s1","kind":"history"})")));
  EXPECT_TRUE(calls.empty());
  // Compared as text, so the order of the keys counts too: protocol and channel come after the
  // message's own keys.
  EXPECT_EQ(response(QStringLiteral("malformed")).dump(),
            Json::parse(R"({"type":"mock-exam:response","requestId":"malformed","ok":false,)"
                        R"("reason":"invalid_bridge_request","status":400,"protocol":2,"channel":"first-channel-0000000001"})")
                .dump());

  receive(request(QStringLiteral("r1")));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].request, hostedExamRequest(Json::parse(kStats.toStdString())));
  EXPECT_TRUE(response(QStringLiteral("r1")).is_null()) << "answered before the server";
  complete(0, served(Json::parse(R"({"answered":3,"rate":0.5})")));
  EXPECT_EQ(response(QStringLiteral("r1")).dump(),
            Json::parse(R"({"type":"mock-exam:response","requestId":"r1","ok":true,"data":{"answered":3,"rate":0.5},)"
                        R"("protocol":2,"channel":"first-channel-0000000001"})")
                .dump());
  EXPECT_TRUE(errors.empty());
}

// Sixteen calls are held, so r16 is turned away with 429 and makes no call. It is also the only
// answer so far, which the count of one response checks before the held calls are completed.
TEST_F(HostedExamHostTest, TheSeventeenthRequestIsBusyWhileTheSixteenComplete) {
  openEntry();
  for (int i = 0; i < 16; ++i) receive(request(QStringLiteral("r%1").arg(i)));
  ASSERT_EQ(calls.size(), 16u);
  receive(request(QStringLiteral("r16")));
  EXPECT_EQ(calls.size(), 16u);
  const Json busy = response(QStringLiteral("r16"));
  EXPECT_EQ(busy.value("reason", ""), "bridge_busy");
  EXPECT_EQ(busy.value("status", 0), 429);
  EXPECT_EQ(deliveredOfType("mock-exam:response").size(), 1u);

  for (std::size_t i = 0; i < 16; ++i) complete(i, served(Json(int(i))));
  for (int i = 0; i < 16; ++i) {
    // The fallback values here differ from the expected ones where they can, so a missing key
    // fails the check instead of passing for a right answer.
    const Json answer = response(QStringLiteral("r%1").arg(i));
    EXPECT_EQ(answer.value("ok", false), true) << i;
    EXPECT_EQ(answer.value("data", Json()), Json(i)) << i;
  }
  // The refused id was not remembered: it may come again.
  receive(request(QStringLiteral("r16")));
  EXPECT_EQ(calls.size(), 17u);
}

TEST_F(HostedExamHostTest, AnIdIsAnsweredOnceUntil256NewerRequestsFinished) {
  openEntry();
  receive(request(QStringLiteral("old")));
  receive(request(QStringLiteral("old")));
  EXPECT_EQ(calls.size(), 1u) << "an id in flight";
  complete(0, served(Json("first")));
  receive(request(QStringLiteral("old")));
  EXPECT_EQ(calls.size(), 1u) << "a finished id";

  // With old, these make 256 finished ids, all still remembered. Finishing n255 pushes old out.
  // The calls add up to old, n0 to n254, n255 and old again, 258 in all; the last is still held,
  // which leaves 257 answers.
  for (int i = 0; i < 255; ++i) {
    receive(request(QStringLiteral("n%1").arg(i)));
    complete(calls.size() - 1, served(Json(i)));
  }
  receive(request(QStringLiteral("old")));
  EXPECT_EQ(calls.size(), 256u) << "255 newer ones finished";
  receive(request(QStringLiteral("n255")));
  complete(calls.size() - 1, served(Json(255)));
  receive(request(QStringLiteral("old")));
  EXPECT_EQ(calls.size(), 258u) << "256 newer ones finished";
  EXPECT_EQ(deliveredOfType("mock-exam:response").size(), 257u);
}

TEST_F(HostedExamHostTest, FailuresReachThePageOnlyInTheBridgesShape) {
  struct Case {
    Outcome outcome;
    const char* reason;
    int status;
  };
  // A reason in lower case with underscores passes through, while one with a capital or a hyphen
  // is replaced and keeps its status. The statuses 700 and -1 become 0 and leave the reason alone.
  // An error that is no HostedExamFault becomes network_unavailable with 0.
  const Case cases[] = {
      {refused("paper_closed", 404), "paper_closed", 404},
      {refused("Paper_closed", 409), "exam_service_unavailable", 409},
      {refused("paper-closed", 410), "exam_service_unavailable", 410},
      {refused("access_expired", 700), "access_expired", 0},
      {refused("access_expired", -1), "access_expired", 0},
      {connectionLost(), "network_unavailable", 0},
  };
  openEntry();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const QString id = QStringLiteral("f%1").arg(i);
    receive(request(id));
    complete(calls.size() - 1, cases[i].outcome);
    const Json answer = response(id);
    EXPECT_EQ(answer.value("ok", true), false) << i;
    EXPECT_EQ(answer.value("reason", ""), cases[i].reason) << i;
    EXPECT_EQ(answer.value("status", -99), cases[i].status) << i;
  }
}

TEST_F(HostedExamHostTest, AnAccountLostAroundARequestClosesThePageWithoutAnAnswer) {
  struct Case {
    const char* what;
    std::vector<bool> checks;  // the held account checks, answered in turn
    std::optional<Outcome> outcome;
    std::size_t callsMade;
  };
  // The host checks the account before the call and again after it, whether the call succeeded or
  // failed. A false first check means no call is made; a false second one withholds the answer
  // already received.
  const Case cases[] = {
      {"before the call", {false}, std::nullopt, 0},
      {"after a successful call", {true, false}, served(Json("data")), 1},
      {"after a failed call", {true, false}, refused("gone", 404), 1},
  };
  for (const auto& c : cases) {
    calls.clear();
    accountChecks.clear();
    delivered.clear();
    closed = 0;
    host = makeHost([this] { return channels.value(channelsGiven++ % 3); });
    openEntry();
    // Set only now, because the handshake in openEntry() makes an account check of its own, which
    // would otherwise take index 0. It is switched off again at the end of each round for the same
    // reason.
    holdAccount = true;
    receive(request(QStringLiteral("r1")));
    std::size_t check = 0;
    answerAccount(check++, c.checks[0]);
    if (c.outcome) {
      ASSERT_EQ(calls.size(), 1u) << c.what;
      complete(0, *c.outcome);
      answerAccount(check++, c.checks[1]);
    }
    EXPECT_EQ(calls.size(), c.callsMade) << c.what;
    EXPECT_EQ(accountChecks.size(), c.checks.size()) << c.what;
    EXPECT_EQ(deliveredOfType("mock-exam:closed").size(), 1u) << c.what;
    EXPECT_TRUE(deliveredOfType("mock-exam:response").empty()) << c.what;
    EXPECT_EQ(closed, 1) << c.what;
    EXPECT_TRUE(host->disposed()) << c.what;
    EXPECT_TRUE(errors.empty()) << c.what;
    holdAccount = false;
  }
}

TEST_F(HostedExamHostTest, ANewDocumentDropsEveryLateAnswer) {
  honourCancellation = false;  // the late answers still arrive
  openEntry();
  receive(request(QStringLiteral("r1")));
  receive(request(QStringLiteral("r2")));
  ASSERT_EQ(calls.size(), 2u);
  // Even the same URL starts a new era: the host takes the next channel, needs a new handshake and
  // cancels both open calls.
  host->documentStarted(kEntry);
  EXPECT_EQ(host->channel(), channels[1]);
  EXPECT_FALSE(host->ready());
  EXPECT_TRUE(calls[0].cancellation.cancelled());
  EXPECT_TRUE(calls[1].cancellation.cancelled());
  complete(0, refused("paper_closed", 404));
  complete(1, served(Json("late")));
  EXPECT_TRUE(delivered.empty());

  // The new document starts over: a handshake, and the old ids are free again.
  receive(request(QStringLiteral("r1")));
  EXPECT_EQ(calls.size(), 2u) << "no request before the handshake";
  receive(ready());
  EXPECT_EQ(initialised, 2);
  receive(request(QStringLiteral("r1")));
  ASSERT_EQ(calls.size(), 3u);
  complete(2, served(Json("fresh")));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].value("channel", ""), channels[1].toStdString());
  EXPECT_EQ(delivered[0].value("data", Json()), Json("fresh"));
}

// The first filter fails only the success answer, so the host's second attempt gets through. The
// second filter fails both attempts, which is why delivered grows from two to four while just one
// error is recorded.
TEST_F(HostedExamHostTest, ASuccessThePageCannotTakeBecomesAFailureAnswer) {
  openEntry();
  failDelivery = [](const Json& message) { return message.value("ok", false); };
  receive(request(QStringLiteral("r1")));
  complete(0, served(Json("data")));
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0].value("ok", false), true);
  EXPECT_EQ(delivered[1].value("ok", true), false);
  EXPECT_EQ(delivered[1].value("reason", ""), "network_unavailable");
  EXPECT_EQ(delivered[1].value("status", -1), 0);
  EXPECT_TRUE(errors.empty());

  // When the failure answer fails too, the error leaves receive().
  failDelivery = [](const Json& message) { return message.value("type", "") == "mock-exam:response"; };
  receive(request(QStringLiteral("r2")));
  complete(1, served(Json("data")));
  EXPECT_EQ(delivered.size(), 4u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("delivery failed"))) << errors[0].toStdString();
}

TEST_F(HostedExamHostTest, AClosedMessageThatFailsStillClosesTheHost) {
  openEntry();
  holdAccount = true;
  failDelivery = [](const Json& message) { return message.value("type", "") == "mock-exam:closed"; };
  // Stays at -1 if no exception passes through checking(), so a 1 proves that the closed callback
  // ran before the error came out.
  int closedBeforeError = -1;
  // Named and kept alive to the end of the test: a lambda coroutine reads its captures through the
  // closure object, so a temporary one would be gone by the time the coroutine resumes.
  auto checking = [&]() -> QCoro::Task<bool> {
    try {
      auto check = host->checkAccount();
      co_return co_await std::move(check);
    } catch (...) {
      closedBeforeError = closed;
      throw;
    }
  };
  // A QCoro task starts running when it is created, so check 0 is already held when the next line
  // answers it.
  auto task = checking();
  answerAccount(0, false);
  EXPECT_THROW(test::waitFor(std::move(task)), PlatformError);
  EXPECT_EQ(closedBeforeError, 1);
  EXPECT_TRUE(host->disposed());
  EXPECT_EQ(deliveredOfType("mock-exam:closed").size(), 1u);
}

TEST_F(HostedExamHostTest, BackReachesOnlyAReadyPage) {
  host->documentStarted(kEntry);
  // back() reports whether the page was told. It is false without any script before the handshake,
  // and false again after dispose().
  EXPECT_FALSE(test::waitFor(host->back()));
  EXPECT_TRUE(scripts.empty());
  receive(ready());
  EXPECT_TRUE(test::waitFor(host->back()));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].dump(), R"({"type":"mock-exam:back","protocol":2,"channel":"first-channel-0000000001"})");
  host->dispose();
  EXPECT_FALSE(test::waitFor(host->back()));
  EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(HostedExamHostTest, AnExitOfThreeKeysClosesTheHostForGood) {
  openEntry();
  // Left without its closing brace so that the same text can be finished either with a fourth key
  // or as a valid exit.
  const QString exit = QStringLiteral(R"({"protocol":2,"type":"mock-exam:exit","channel":"%1")").arg(channels[0]);
  receive(exit + QStringLiteral(R"(,"x":1})"));
  EXPECT_EQ(exits, 0);
  receive(request(QStringLiteral("r1")));
  receive(exit + QLatin1Char('}'));
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(host->disposed());
  EXPECT_TRUE(calls[0].cancellation.cancelled());
  EXPECT_FALSE(host->allowsNavigation(kEntry));
  // A disposed host takes no new document: no channel is drawn, and even the entry URL is refused
  // for navigation.
  host->documentStarted(kEntry);
  EXPECT_EQ(host->channel(), QString()) << "no new era after the end";
  EXPECT_EQ(channelsGiven, 1);
}

// The ready callback runs only after the initialise script has succeeded, so the attempt is
// counted in initialised but not in readies.
TEST_F(HostedExamHostTest, AFailedInitialiseLeavesReceive) {
  failInitialise = true;
  openEntry();
  EXPECT_EQ(initialised, 1);
  EXPECT_EQ(readies, 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("initialise failed")));
}

// The handshake waits for its account check, and a second ready message in that time starts no
// second check. When the check fails the host closes at once; no closed message is sent, unlike
// for a page that was ready.
TEST_F(HostedExamHostTest, AnAccountLostDuringTheHandshakeClosesWithoutInitialising) {
  holdAccount = true;
  host->documentStarted(kEntry);
  receive(ready());
  receive(ready());
  ASSERT_EQ(accountChecks.size(), 1u) << "a ready message while handshaking";
  answerAccount(0, false);
  EXPECT_EQ(initialised, 0);
  EXPECT_TRUE(delivered.empty()) << "the page was not ready: nothing to tell it";
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(host->disposed());
}

}  // namespace
}  // namespace hosted_exam_host_test
}  // namespace pellbrook
