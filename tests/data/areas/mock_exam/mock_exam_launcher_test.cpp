/*
 * Runs a MockExamLauncher against a scripted local server and checks the state it shows after each
 * step. The fixture signs a user in and gives the launcher callbacks that read fixture fields, so
 * a test can change the account or the probe answer while a launcher is alive. start() picks the
 * stage, load() fills the list, and choose() or chooseLearning() yields a binding whose requests
 * check the account again. Replies must be scripted before the call that fetches them, and a task
 * must be waited for before its result is read from state().
 */
#include "data/areas/mock_exam/mock_exam_launcher.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/mock_exam/mock_exam_protocol.h"
#include "data/storage/secure_storage_service.h"
#include "support/api_test_fixture.h"
#include "support/mock_exam_v2_server.h"
#include "support/wait.h"
#include "utils/secure_crypto.h"

namespace pellbrook {
namespace {

using test::ScriptedReply;
using Stage = MockExamLaunchStage;
namespace kinds = mock_exam_kinds;

// The user id each launcher is built for. A test makes the account differ by having the current
// user or the stored tokens name someone else.
const QString kLauncherUser = QStringLiteral("u-launch");
// Some expected queries and history items spell this value out as "sub-rs", so a change here has
// to be made there too.
const QString kLauncherSubject = QStringLiteral("sub-rs");
const QString kLauncherEntry = QStringLiteral("https://127.0.0.1:9443/web-unified/mock-exam/index.html");
const QString kPapersPath = QStringLiteral("/v2/mock-exams/papers");
const QString kHistoryPath = QStringLiteral("/v2/learning/history");

// The bool is copied into the coroutine frame. The probe callback can therefore be a plain lambda
// that returns this task, with no captures that have to outlive a suspension.
QCoro::Task<bool> launcherProbeAnswer(bool available) { co_return available; }

// Takes the URL by value because a coroutine keeps its parameters in its frame; a reference could
// dangle once the caller's string is gone.
QCoro::Task<std::shared_ptr<MockExamApi>> launcherOpenApi(QString baseUrl) {
  MockExamDecrypt decrypt = [](const QString& text) { return secureCrypto().decryptResponse(text); };
  auto opening = MockExamApi::open(decrypt, mockExamHttpTransport(baseUrl), baseUrl);
  co_return co_await std::move(opening);
}

// The co_return is never reached, but it makes this function a coroutine. The fault is then stored
// in the task and comes out when the task is awaited; without it the throw would leave the factory
// call itself.
QCoro::Task<std::shared_ptr<MockExamApi>> launcherApiThatFails() {
  throw MockExamFault(mock_exam_reasons::kInvalidApiEnvironment, 0);
  co_return std::shared_ptr<MockExamApi>();
}

// Reduces a list to its titles in list order, so one comparison covers the content, the length and
// the sorting.
QStringList titlesOf(const std::vector<MockExamPaper>& papers) {
  QStringList titles;
  for (const MockExamPaper& p : papers) titles << p.title;
  return titles;
}

// One entry as the papers endpoint would send it, always for the launcher's own subject. The kind
// defaults to objective, the one a launcher lists first when new exams are on; another kind makes
// the entry wrong for that list.
Json launcherPaperItem(const QString& id, const QString& title, const QString& kind = kinds::kObjective) {
  return Json{{"id", id.toStdString()},
              {"subjectId", kLauncherSubject.toStdString()},
              {"kind", kind.toStdString()},
              {"title", title.toStdString()},
              {"durationSeconds", 9000}};
}

// Holds the server side and the answers behind the launcher's callbacks. A launcher built here
// keeps a pointer to the fixture in its callbacks, so changing a field takes effect at the next
// callback, even for a launcher already running.
class MockExamLauncherTest : public test::ApiTestFixture {
 protected:
  // The order matters: the base class provides the server, the mock exam endpoints are attached to
  // it, and only then can tokens be issued and stored.
  void SetUp() override {
    ApiTestFixture::SetUp();
    test::waitFor(SecureStorageService::getDeviceId());
    v2 = std::make_unique<test::MockExamV2Server>(*server);
    signInAs(kLauncherUser);
  }

  // Replaces the stored tokens but leaves signedIn alone. The two sources of the account can so be
  // made to disagree, which the check on return relies on.
  void signInAs(const QString& user) {
    const auto tokens = server->issueTokens(std::nullopt, user, QStringLiteral("s-1"));
    test::waitFor(SecureStorageService::saveAuthTokens(tokens.accessToken, tokens.refreshToken));
  }

  // Builds a launcher without starting it. With no factory given, the API is opened against the
  // test server.
  std::unique_ptr<MockExamLauncher> makeLauncher(MockExamApiFactory createApi = {}) {
    MockExamLauncher::Options options;
    // The read is counted before it is compared, so flipAtRead = 1 already changes the first read.
    // With flipAtRead = 4, reads 1 to 3 give signedIn and read 4 and later ones give
    // "someone-else".
    options.currentUserId = [this]() -> std::optional<QString> {
      ++userReads;
      if (flipAtRead && userReads >= *flipAtRead) return QStringLiteral("someone-else");
      return signedIn;
    };
    options.displayName = QStringLiteral("小岚");
    options.userId = kLauncherUser;
    // The factory captures a copy of the address, so it needs nothing from this function once it
    // has returned.
    const QString base = server->baseUrl();
    options.createApi = createApi ? createApi : MockExamApiFactory([base] { return launcherOpenApi(base); });
    // Records the URL and answers with the value probeAnswer has at the time of the call, not the
    // one it had when the launcher was built.
    options.probe = [this](QString url, MockExamCancellation) {
      probedUrls << url;
      return launcherProbeAnswer(probeAnswer);
    };
    options.entryUrl = kLauncherEntry;
    options.subjectId = kLauncherSubject;
    options.subjectName = QStringLiteral("软件设计师");
    return std::make_unique<MockExamLauncher>(std::move(options));
  }

  // A launcher that has started and shows its first list.
  std::unique_ptr<MockExamLauncher> startedLauncher() {
    auto launcher = makeLauncher();
    test::waitFor(launcher->start());
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. A test
    // goes on with the launcher even when this check fails.
    EXPECT_EQ(launcher->state().stage, Stage::Papers);
    return launcher;
  }

  // Titles are numbered from 1 in each call, so two calls with different kinds both produce "模拟卷
  // 1". They name no exam period, which leaves them in the order they were added.
  void addPapers(int count, const QString& kind = kinds::kObjective) {
    for (int i = 0; i < count; ++i) v2->addPaper(kLauncherSubject, kind, QStringLiteral("模拟卷 %1").arg(i + 1));
  }

  std::unique_ptr<test::MockExamV2Server> v2;
  // What the current user callback reports; nullopt stands for being signed out.
  std::optional<QString> signedIn = kLauncherUser;
  // The number of the read from which another user is reported. While unset, signedIn decides
  // alone.
  std::optional<int> flipAtRead;
  // Counts reads across all launchers of a test, so it has to be set back to 0 before a flipAtRead
  // that is meant to count from a certain step.
  int userReads = 0;
  bool probeAnswer = true;
  QStringList probedUrls;
};

// Protocol 2 with a real boolean and a deployed page shows the lists; every
// other answer, a failure or a proxy that cannot open takes the legacy page;
// only another account closes.
TEST_F(MockExamLauncherTest, TheCapabilitiesDecideTheStage) {
  addPapers(2);
  v2->addExam(kLauncherSubject, v2->papers[0], QStringLiteral("active"));
  struct Case {
    const char* name;
    Json capabilities;
    bool probe;
    bool apiFails;
    std::optional<QString> signedIn;
    Stage stage;
    bool newExams;
    const char* kind;
    std::size_t items;
  };
  // The one exam added above explains the single item when new exams are off: that launcher opens
  // on the history. Legacy and closed launchers load no list and so keep the initial kind,
  // objective, with no items. The switch sent as the text "true" does not count as true.
  const Case cases[] = {
      {"new exams on", Json{{"protocol", 2}, {"newExamsEnabled", true}}, true, false, kLauncherUser, Stage::Papers,
       true, "objective", 2},
      {"new exams off", Json{{"protocol", 2}, {"newExamsEnabled", false}}, true, false, kLauncherUser, Stage::Papers,
       false, "history", 1},
      {"the switch as text", Json{{"protocol", 2}, {"newExamsEnabled", "true"}}, true, false, kLauncherUser,
       Stage::Legacy, false, "objective", 0},
      {"no switch", Json{{"protocol", 2}}, true, false, kLauncherUser, Stage::Legacy, false, "objective", 0},
      {"protocol 1", Json{{"protocol", 1}, {"newExamsEnabled", true}}, true, false, kLauncherUser, Stage::Legacy,
       false, "objective", 0},
      {"page not deployed", Json{{"protocol", 2}, {"newExamsEnabled", true}}, false, false, kLauncherUser,
       Stage::Legacy, false, "objective", 0},
      {"proxy cannot open", Json{{"protocol", 2}, {"newExamsEnabled", true}}, true, true, kLauncherUser,
       Stage::Legacy, false, "objective", 0},
      {"proxy cannot open, another user", Json{{"protocol", 2}, {"newExamsEnabled", true}}, true, true,
       QStringLiteral("u-other"), Stage::Closed, false, "objective", 0},
      {"signed out", Json{{"protocol", 2}, {"newExamsEnabled", true}}, true, false, std::nullopt, Stage::Closed,
       false, "objective", 0},
  };
  // The cases share one server and one fixture. Each sets the capabilities, the probe answer and
  // the user anew, so nothing carries over from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    v2->capabilities = c.capabilities;
    probeAnswer = c.probe;
    signedIn = c.signedIn;
    // The server's request log grows from case to case, so the check further down compares with
    // this count instead of with zero.
    const qsizetype papersBefore = server->requests(kPapersPath).size();
    auto launcher = c.apiFails ? makeLauncher([] { return launcherApiThatFails(); }) : makeLauncher();
    // The spy has to be connected before start(), or the first change signals would be missed.
    QSignalSpy changes(launcher.get(), &MockExamLauncher::changed);
    test::waitFor(launcher->start());
    const auto& s = launcher->state();
    EXPECT_EQ(s.stage, c.stage);
    EXPECT_EQ(s.newExamsEnabled, c.newExams);
    EXPECT_EQ(s.kind, QString::fromLatin1(c.kind));
    EXPECT_EQ(s.items.size(), c.items);
    EXPECT_FALSE(s.loading);
    EXPECT_GT(changes.size(), 0);
    // Falling back to the legacy page is a normal outcome and sets no error; only a closed
    // launcher explains itself.
    EXPECT_EQ(s.error, c.stage == Stage::Closed ? std::optional(MockExamLauncher::kAccountChanged) : std::nullopt);
    // With new exams off no paper list is asked for.
    if (!c.newExams) {
      EXPECT_EQ(server->requests(kPapersPath).size(), papersBefore);
    }
    // A second start does nothing.
    const qsizetype changed = changes.size();
    test::waitFor(launcher->start());
    EXPECT_EQ(changes.size(), changed);
  }
  EXPECT_TRUE(probedUrls.contains(kLauncherEntry));
}

// A failing capabilities call takes the legacy page while the account holds,
// and closes once it has changed.
TEST_F(MockExamLauncherTest, AFailedCheckIsLegacyUnlessTheAccountChanged) {
  // Status 503 with an error body makes the call itself fail, unlike the cases above, where an
  // answer arrives but does not qualify.
  v2->replies.insert(QStringLiteral("/v2/mock-exams/capabilities"),
                     ScriptedReply::plain(Json{{"code", 1}, {"msg", "maintenance"}}, 503));
  auto steady = makeLauncher();
  test::waitFor(steady->start());
  EXPECT_EQ(steady->state().stage, Stage::Legacy);

  // The first reads pass; the account has changed when the failure is judged.
  userReads = 0;
  flipAtRead = 4;
  auto moved = makeLauncher();
  test::waitFor(moved->start());
  EXPECT_EQ(moved->state().stage, Stage::Closed);
}

// A page is refused whole when it could overflow or loop; an empty last page is fine.
TEST_F(MockExamLauncherTest, PagesThatCouldLoopOrOverflowAreRefused) {
  // One more than the 30 a request asks for, the smallest page that is too long.
  Json thirtyOne = Json::array();
  for (int i = 0; i < 31; ++i) thirtyOne.push_back(launcherPaperItem(QStringLiteral("p-%1").arg(i), QStringLiteral("卷")));
  struct Case {
    const char* name;
    Json answer;
    bool valid;
  };
  // The first four break a rule each: too many entries, a cursor that leads on from nothing, a
  // cursor of the wrong type, and a case paper in an objective list. The last one is a plain end
  // of the list.
  const Case cases[] = {
      {"31 items", Json{{"items", thirtyOne}, {"nextAfterId", nullptr}}, false},
      {"empty with a cursor", Json{{"items", Json::array()}, {"nextAfterId", "p-9"}}, false},
      {"a cursor that is no text", Json{{"items", Json::array({launcherPaperItem("p-1", "卷")})}, {"nextAfterId", 7}},
       false},
      {"an entry of another kind",
       Json{{"items", Json::array({launcherPaperItem("p-1", "卷", kinds::kCase)})}, {"nextAfterId", nullptr}}, false},
      {"empty without a cursor", Json{{"items", Json::array()}, {"nextAfterId", nullptr}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Scripting the same path again takes the place of the previous case's reply.
    v2->replies.insert(kPapersPath, ScriptedReply::ok(c.answer));
    auto launcher = startedLauncher();
    const auto& s = launcher->state();
    EXPECT_EQ(s.error, c.valid ? std::nullopt : std::optional(MockExamLauncher::kPapersFailed));
    // Refused whole means that not even the first 30 of the 31 entries are kept. The valid case
    // ends empty as well, so the error is what tells them apart.
    EXPECT_TRUE(s.items.empty());
    EXPECT_FALSE(s.nextCursor);
    EXPECT_FALSE(s.loading);
  }
}

// A next cursor equal to the one just sent fails the page; what was listed stays.
TEST_F(MockExamLauncherTest, ARepeatedCursorFailsAndKeepsTheList) {
  // The same reply serves both requests. The first page gives cursor "c-1"; the second sends "c-1"
  // and gets it back, which would go on forever if it were followed.
  v2->replies.insert(kPapersPath, ScriptedReply::ok(Json{{"items", Json::array({launcherPaperItem("p-1", "卷一")})},
                                                          {"nextAfterId", "c-1"}}));
  auto launcher = startedLauncher();
  ASSERT_EQ(launcher->state().nextCursor, QStringLiteral("c-1"));
  test::waitFor(launcher->load(true));
  const auto& s = launcher->state();
  EXPECT_EQ(s.error, MockExamLauncher::kPapersFailed);
  EXPECT_EQ(titlesOf(s.items), QStringList{QStringLiteral("卷一")});
  const auto sent = server->requests(kPapersPath);
  ASSERT_EQ(sent.size(), 2);
  // Shows that the cursor really was sent, so the failure comes from the repeated answer and not
  // from a load that never left.
  EXPECT_EQ(sent.last().queryText("afterId"), QStringLiteral("c-1"));
}

// The list operation: type, subject, kind (papers only), limit 30, then the
// cursor under the name of its list.
TEST_F(MockExamLauncherTest, ListRequestsCarryTheKindLimitAndCursor) {
  // 31 papers give one full page of 30 and a second page of 1, the smallest number that needs a
  // cursor.
  addPapers(31);
  v2->addExam(kLauncherSubject, v2->papers[0], QStringLiteral("submitted"));
  auto launcher = startedLauncher();
  ASSERT_EQ(launcher->state().items.size(), 30u);
  ASSERT_TRUE(launcher->state().nextCursor);
  test::waitFor(launcher->load(true));
  EXPECT_EQ(launcher->state().items.size(), 31u);
  EXPECT_FALSE(launcher->state().nextCursor);
  test::waitFor(launcher->load(false, kinds::kHistory));

  const auto papers = server->requests(kPapersPath);
  ASSERT_EQ(papers.size(), 2);
  // The query is compared as text, so the order of the parameters is checked along with their
  // values.
  EXPECT_EQ(papers[0].query.toString(), QStringLiteral("subjectId=sub-rs&kind=objective&limit=30"));
  // Index 29 is the last entry of the first page; its id is the cursor for the next one.
  const QString thirtieth = QString::fromStdString(v2->papers[29]["id"].get<std::string>());
  EXPECT_EQ(papers[1].query.toString(),
            QStringLiteral("subjectId=sub-rs&kind=objective&afterId=%1&limit=30").arg(thirtieth));
  const auto history = server->requests(kHistoryPath);
  ASSERT_EQ(history.size(), 1);
  // The history takes no kind, and a first page sends no cursor.
  EXPECT_EQ(history[0].query.toString(), QStringLiteral("subjectId=sub-rs&limit=30"));
  EXPECT_EQ(launcher->state().kind, kinds::kHistory);
  ASSERT_EQ(launcher->state().items.size(), 1u);
  EXPECT_EQ(launcher->state().items[0].state, QStringLiteral("submitted"));
}

// "More" is ignored without a cursor and while a page loads; a new kind
// replaces a load in flight, whose late answer is dropped.
TEST_F(MockExamLauncherTest, ANewLoadSupersedesTheOneInFlight) {
  addPapers(2);
  addPapers(1, kinds::kCase);
  auto launcher = startedLauncher();
  // startedLauncher() has already asked for one page; the checks below look for requests beyond
  // that.
  const qsizetype sent = server->requests(kPapersPath).size();
  test::waitFor(launcher->load(true));
  EXPECT_EQ(server->requests(kPapersPath).size(), sent) << "no cursor: nothing to load";

  v2->replies.insert(kPapersPath, ScriptedReply::ok(Json{{"items", Json::array({launcherPaperItem("late", "迟到的卷")})},
                                                         {"nextAfterId", nullptr}})
                                      .delayed(400));
  // The task runs up to its first suspension within this call, so loading and the emptied list can
  // be checked at once, before anything is awaited.
  auto slow = launcher->load(false, kinds::kObjective);
  EXPECT_TRUE(launcher->state().loading);
  EXPECT_TRUE(launcher->state().items.empty()) << "a first page starts empty";
  // The slow page is on its way when the next kind is chosen.
  ASSERT_TRUE(test::waitUntil([&] { return server->requests(kPapersPath).size() > sent; }));
  // Both kinds use the same path. Without the removal the case list would get the delayed
  // objective reply too.
  v2->replies.remove(kPapersPath);
  test::waitFor(launcher->load(false, kinds::kCase));
  // Waits until the late answer has come in. Checking earlier would pass even if that answer went
  // on to overwrite the list.
  test::waitFor(std::move(slow));
  const auto& s = launcher->state();
  EXPECT_EQ(s.kind, kinds::kCase);
  // The single title tells the lists apart: the objective list would have two entries, the late
  // page a title of its own.
  EXPECT_EQ(titlesOf(s.items), QStringList{QStringLiteral("模拟卷 1")});
  EXPECT_FALSE(s.error);
  EXPECT_FALSE(s.loading);

  // Kinds outside the four are ignored.
  test::waitFor(launcher->load(false, QStringLiteral("video")));
  EXPECT_EQ(launcher->state().kind, kinds::kCase);
}

// With new exams off only the history loads.
TEST_F(MockExamLauncherTest, WithNewExamsOffOnlyTheHistoryLoads) {
  v2->capabilities = Json{{"protocol", 2}, {"newExamsEnabled", false}};
  addPapers(1);
  auto launcher = startedLauncher();
  // Asking for objective papers is not an error here; the launcher stays on the history and sends
  // nothing to the papers path.
  test::waitFor(launcher->load(false, kinds::kObjective));
  EXPECT_EQ(launcher->state().kind, kinds::kHistory);
  EXPECT_TRUE(server->requests(kPapersPath).isEmpty());
}

// The history keeps the hosted exams only; an entry of another subject fails the page.
TEST_F(MockExamLauncherTest, TheHistoryKeepsHostedExamsOfTheSubject) {
  const Json hosted = {{"source", "mock_exam_v2"}, {"sourceId", "exam-1"}, {"subjectId", "sub-rs"},
                       {"title", "2023年上半年 上午卷"}, {"state", "expired"}};
  // Has no state, and still the page is accepted: entries from another source are dropped without
  // failing it.
  const Json practice = {{"source", "practice"}, {"sourceId", "pr-1"}, {"subjectId", "sub-rs"}, {"title", "章节练习"}};
  // A copy of the hosted exam that differs only in id and subject, so the subject alone can be the
  // reason for the refusal.
  Json elsewhere = hosted;
  elsewhere["sourceId"] = "exam-2";
  elsewhere["subjectId"] = "sub-other";
  struct Case {
    const char* name;
    Json items;
    QStringList titles;
    bool fails;
  };
  // In the second case the valid exam comes first and is still not listed, since one foreign entry
  // fails the page as a whole.
  const Case cases[] = {
      {"mixed sources", Json::array({practice, hosted}), {QStringLiteral("2023年上半年 上午卷")}, false},
      {"another subject", Json::array({hosted, elsewhere}), {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    v2->replies.insert(kHistoryPath, ScriptedReply::ok(Json{{"items", c.items}, {"nextCursor", nullptr}}));
    auto launcher = startedLauncher();
    test::waitFor(launcher->load(false, kinds::kHistory));
    EXPECT_EQ(titlesOf(launcher->state().items), c.titles);
    EXPECT_EQ(launcher->state().error, c.fails ? std::optional(MockExamLauncher::kHistoryFailed) : std::nullopt);
  }
}

// A further page adds only unseen entries (a listed one keeps its record) and
// the whole list is sorted again.
TEST_F(MockExamLauncherTest, MoreMergesUnseenEntriesAndSortsAgain) {
  v2->replies.insert(kPapersPath,
                     ScriptedReply::ok(Json{{"items", Json::array({launcherPaperItem("a", "2022年下半年 上午卷"),
                                                                   launcherPaperItem("b", "模拟卷一")})},
                                            {"nextAfterId", "b"}}));
  auto launcher = startedLauncher();
  // Entry "a" comes again under a new title and must keep the old one. Entry "c" is new and, with
  // 202305 against 202212, moves to the front although it arrived last.
  v2->replies.insert(kPapersPath,
                     ScriptedReply::ok(Json{{"items", Json::array({launcherPaperItem("a", "改名的卷"),
                                                                   launcherPaperItem("c", "2023年5月 上午卷")})},
                                            {"nextAfterId", nullptr}}));
  test::waitFor(launcher->load(true));
  EXPECT_EQ(titlesOf(launcher->state().items),
            QStringList({QStringLiteral("2023年5月 上午卷"), QStringLiteral("2022年下半年 上午卷"),
                         QStringLiteral("模拟卷一")}));
  EXPECT_FALSE(launcher->state().nextCursor);
}

// Newest exam period first, a half year at its last month, titles without
// a period last in their order.
TEST(MockExamPaperSortTest, PapersSortByExamPeriod) {
  // The title serves as both strings, so distinct titles give distinct papers.
  const auto paper = [](const char* title) { return MockExamPaper{QString::fromUtf8(title), QString::fromUtf8(title), 60, {}}; };
  const std::vector<MockExamPaper> input = {paper("2022年下半年 上午卷"), paper("2023年5月 上午卷"), paper("模拟卷一"),
                                            paper("2023年上半年 上午卷"), paper("模拟卷二"), paper("2023年 11月 案例")};
  // The periods are 202311, 202306 for the first half of 2023, 202305 and 202212. The first half
  // therefore comes before May of the same year, and the two undated titles keep their input
  // order.
  EXPECT_EQ(titlesOf(sortMockExamPapers(input)),
            QStringList({QStringLiteral("2023年 11月 案例"), QStringLiteral("2023年上半年 上午卷"),
                         QStringLiteral("2023年5月 上午卷"), QStringLiteral("2022年下半年 上午卷"),
                         QStringLiteral("模拟卷一"), QStringLiteral("模拟卷二")}));
  struct Case {
    const char* title;
    std::optional<int> period;
  };
  // Spaces between year and month are accepted. The 1999 title is worded like the first one but
  // gets no period, so it counts as undated.
  const Case cases[] = {{"2023年上半年", 202306}, {"2023年下半年", 202312}, {"真题 2021年 9月", 202109},
                        {"1999年上半年", std::nullopt}, {"模拟卷", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(mockExamPaperPeriod(QString::fromUtf8(c.title)), c.period) << c.title;
}

// Choosing a paper binds it; a hosted exam of the history is read back first
// and must be the chosen one of this subject.
TEST_F(MockExamLauncherTest, ChoosingBindsThePaperOrTheReadBackExam) {
  addPapers(1);
  const Json exam = v2->addExam(kLauncherSubject, v2->papers[0], QStringLiteral("active"));
  auto launcher = startedLauncher();
  // A copy, because the list this id comes from is replaced when the history loads.
  const QString paperId = launcher->state().items.at(0).id;

  EXPECT_FALSE(test::waitFor(launcher->choose(QStringLiteral("not-listed"))));
  const auto paper = test::waitFor(launcher->choose(paperId));
  ASSERT_TRUE(paper);
  EXPECT_EQ(paper->entry, kLauncherEntry);
  EXPECT_EQ(paper->context.fields().paperId, paperId);
  // A fresh paper has no session yet; only an exam resumed from the history carries one.
  EXPECT_FALSE(paper->context.fields().sessionId);
  EXPECT_FALSE(launcher->state().busy);

  test::waitFor(launcher->load(false, kinds::kHistory));
  const QString examId = QString::fromStdString(exam["sourceId"].get<std::string>());
  const auto resumed = test::waitFor(launcher->choose(examId));
  ASSERT_TRUE(resumed);
  EXPECT_EQ(resumed->context.fields().paperId, paperId);
  EXPECT_EQ(resumed->context.fields().sessionId, examId);

  // A read naming another subject is refused.
  v2->exams[examId]["paper"]["subjectId"] = "sub-other";
  EXPECT_FALSE(test::waitFor(launcher->choose(examId)));
  EXPECT_EQ(launcher->state().error, MockExamLauncher::kOpenFailed);
  EXPECT_FALSE(launcher->state().busy);
  // A failed choice shows an error and leaves the list usable; it does not close the launcher.
  EXPECT_EQ(launcher->state().stage, Stage::Papers);
}

// The guarded binding checks the launcher's account around every request.
TEST_F(MockExamLauncherTest, TheBindingChecksTheAccountAroundEveryRequest) {
  auto launcher = startedLauncher();
  const auto learning = test::waitFor(launcher->chooseLearning());
  ASSERT_TRUE(learning);
  EXPECT_TRUE(learning->context.fields().learning);
  EXPECT_TRUE(test::waitFor(learning->checkAccount()));
  const Json capabilities = test::waitFor(
      learning->request(mockExamRequest(Json{{"type", "capabilities"}}), MockExamCancellation()));
  EXPECT_EQ(capabilities["protocol"], 2);

  // The binding was made under the right account and is not rebuilt. Its checks ask for the user
  // again each time they run.
  signedIn = QStringLiteral("someone-else");
  EXPECT_FALSE(test::waitFor(learning->checkAccount()));
  try {
    // The failed account check surfaces as a fault with status 401, not as an empty answer, so a
    // caller has to be ready to catch it.
    test::waitFor(learning->request(mockExamRequest(Json{{"type", "capabilities"}}), MockExamCancellation()));
    ADD_FAILURE() << "a request went through for another account";
  } catch (const MockExamFault& fault) {
    EXPECT_EQ(fault.reason(), QStringLiteral("account_closed"));
    EXPECT_EQ(fault.status(), 401);
  }
  launcher.reset();
  // The right user is put back first, so the false below can only come from the launcher being
  // gone.
  signedIn = kLauncherUser;
  EXPECT_FALSE(test::waitFor(learning->checkAccount())) << "a launcher that is gone holds no account";
}

// Another account found at any read of a choice closes the launcher and yields nothing.
TEST_F(MockExamLauncherTest, AnAccountChangeDuringAChoiceCloses) {
  addPapers(1);
  v2->addExam(kLauncherSubject, v2->papers[0], QStringLiteral("expired"));
  for (const bool history : {false, true}) {
    // Tries the change at read 1, then 2 and so on until a choice gets through. If a choice read
    // the user three times, reads 1 to 3 would close the launcher and read 4 would give a binding,
    // so a read added later is covered without a change here.
    for (int read = 1;; ++read) {
      SCOPED_TRACE(testing::Message() << (history ? "history" : "paper") << " read " << read);
      // Keeps the loop from running on if no choice ever succeeds.
      ASSERT_LT(read, 10) << "the choice never finished";
      // Starting and loading read the user too, so the flip is lifted here and set, with the count
      // back at 0, only just before the choice.
      flipAtRead.reset();
      auto launcher = startedLauncher();
      if (history) test::waitFor(launcher->load(false, kinds::kHistory));
      const QString id = launcher->state().items.at(0).id;
      userReads = 0;
      flipAtRead = read;
      const auto binding = test::waitFor(launcher->choose(id));
      if (binding) break;  // the flip came after the last read
      EXPECT_EQ(launcher->state().stage, Stage::Closed);
      EXPECT_EQ(launcher->state().error, MockExamLauncher::kAccountChanged);
      EXPECT_TRUE(launcher->state().items.empty());
      EXPECT_FALSE(launcher->state().busy);
    }
  }
}

// Coming back checks the account: the same one changes nothing, another closes.
TEST_F(MockExamLauncherTest, CheckingTheAccountOnReturnClosesForAnotherUser) {
  auto launcher = startedLauncher();
  test::waitFor(launcher->checkAccount());
  EXPECT_EQ(launcher->state().stage, Stage::Papers);
  // The stored session now belongs to someone else.
  signInAs(QStringLiteral("u-other"));
  test::waitFor(launcher->checkAccount());
  EXPECT_EQ(launcher->state().stage, Stage::Closed);
  EXPECT_EQ(launcher->state().error, MockExamLauncher::kAccountChanged);

  auto legacy = makeLauncher();
  // The tokens are put back before start(), so this launcher runs under its own account and
  // reaches the legacy page by request, not by a failure.
  signInAs(kLauncherUser);
  test::waitFor(legacy->start());
  test::waitFor(legacy->openLegacy());
  EXPECT_EQ(legacy->state().stage, Stage::Legacy);
  EXPECT_FALSE(legacy->state().busy);
}

// A disposed launcher drops what its steps bring back.
TEST_F(MockExamLauncherTest, ADisposedLauncherDropsLateAnswers) {
  addPapers(1);
  auto launcher = makeLauncher();
  v2->replies.insert(QStringLiteral("/v2/mock-exams/capabilities"),
                     ScriptedReply::ok(Json{{"protocol", 2}, {"newExamsEnabled", true}}).delayed(300));
  // Connected before start(), so an empty spy at the end covers the whole run.
  QSignalSpy changes(launcher.get(), &MockExamLauncher::changed);
  auto starting = launcher->start();
  // The capabilities answer takes 300 ms, so disposal comes while start() is still waiting for it.
  // The object itself has to stay alive until the task below has finished.
  launcher->dispose();
  test::waitFor(std::move(starting));
  // Checking is the stage before any answer is judged. Staying there shows that the late answer,
  // which would have led to the lists, was ignored.
  EXPECT_EQ(launcher->state().stage, Stage::Checking);
  EXPECT_TRUE(changes.isEmpty());
  EXPECT_FALSE(launcher->alive());
}

TEST(MockExamHostSupportTest, ThisDesktopBuildHostsTheExamPage) { EXPECT_TRUE(supportsMockExamV2Host()); }

}  // namespace
}  // namespace pellbrook
