/*
 * Drives the launcher's page model against a scripted exam server, with a real container and
 * router but no window. The fixture signs a user in, points the providers at the local server and
 * restores that user; each test then scripts papers, exams or failures, opens the launcher and
 * waits for its stage and loading flag to settle. Account changes are staged by swapping the
 * stored tokens behind the model, which shows only when the model checks again. What the server
 * should answer has to be scripted before the call that asks for it.
 */
#include "ui/pages/mock_exam_v2/mock_exam_launcher_page_model.h"

#include <QTest>

#include <gtest/gtest.h>

#include "core/mock_exam/mock_exam_protocol.h"
#include "data/storage/subject_providers.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/current_user_provider.h"
#include "support/api_test_fixture.h"
#include "support/mock_exam_v2_server.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_pages.h"
#include "ui/pages/mock_exam_v2/mock_exam_web_view_model.h"
#include "utils/secure_crypto.h"

namespace pellbrook {
namespace {

// The user ApiTestFixture::cacheSignedInUser() restores.
const QString kPageUser = QStringLiteral("u1");
// Used both for the container's current subject and in the addresses, so the two match unless a
// test passes something else.
const QString kPageSubject = QStringLiteral("sub-rs");
const QString kPageEntry = QStringLiteral("https://127.0.0.1:9443/web-unified/mock-exam/index.html");

// Opens the API over plain transport to the fixture's server, with the app's own response
// decryption. The address is held by value in the coroutine frame.
QCoro::Task<std::shared_ptr<MockExamApi>> launcherPageOpenApi(QString baseUrl) {
  MockExamDecrypt decrypt = [](const QString& text) { return secureCrypto().decryptResponse(text); };
  auto opening = MockExamApi::open(decrypt, mockExamHttpTransport(baseUrl), baseUrl);
  co_return co_await std::move(opening);
}

// Gives the probe's answer as a finished task, so no page has to be reachable at kPageEntry.
QCoro::Task<bool> launcherPageProbe(bool available) { co_return available; }

// The address carries the subject before the user, so the arguments are filled in the opposite
// order to the parameters.
QString legacyAddress(const QString& userId, const QString& subjectId) {
  return QStringLiteral("https://exam.pellbrook.example.com/index.html#/login?subjectId=%1&userId=%2&t=1")
      .arg(subjectId, userId);
}

// Collects one key from each row in order. A missing key yields an empty string, which makes a
// comparison fail instead of shortening the list.
QStringList fieldOf(const QVariantList& rows, const char* key) {
  QStringList values;
  for (const QVariant& row : rows) values << row.toMap().value(QString::fromLatin1(key)).toString();
  return values;
}

// Owns the container, the router and the one launcher under test. The model is created by open(),
// so a test can script the server first.
class MockExamLauncherPageTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    test::waitFor(SecureStorageService::getDeviceId());
    // Built on the server that the base SetUp leaves behind, and ahead of the container that will
    // talk to it.
    v2 = std::make_unique<test::MockExamV2Server>(*server);
    // The stored tokens and the cached user must name the same person as the default address, or
    // the launcher would open on a mismatch.
    signInAs(kPageUser);
    cacheSignedInUser();
    const QString base = server->baseUrl();
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        authServiceOnClient(), currentUserWithoutAnalytics(),
        state::overrideWithValue(appLifecycleProvider, std::shared_ptr<AppLifecycle>(lifecycle)),
        currentSubjectProvider.overrideWith([](state::Ref&) {
          return std::make_shared<CurrentSubjectNotifier>(Subject{kPageSubject, QStringLiteral("软件设计师"), 1});
        }),
        mockExamRouteApiProvider.overrideWith(
            [base](state::Ref&) { return MockExamApiFactory([base] { return launcherPageOpenApi(base); }); }),
        mockExamRouteProbeProvider.overrideWith([](state::Ref&) {
          return MockExamPageProbe([](QString, MockExamCancellation) { return launcherPageProbe(true); });
        }),
        state::overrideWithValue(mockExamRouteEntryProvider, kPageEntry)});
    auto user = container->read(currentUserProvider);
    // The launcher compares the address with the restored user, so no test may open it before the
    // restore is done.
    ASSERT_TRUE(test::waitUntil([&] { return user->restored() && user->state().has_value(); }));
    router.push(QStringLiteral("/profile/settings"));
  }
  void TearDown() override {
    // The model holds the container and reads from it, so it is destroyed before the container is
    // disposed of.
    model.reset();
    container->dispose();
    ApiTestFixture::TearDown();
  }

  // Replaces only the stored tokens. The user held in the container is not told here, which lets a
  // test change the account while the launcher is open.
  void signInAs(const QString& user) {
    const auto tokens = server->issueTokens(std::nullopt, user, QStringLiteral("s-1"));
    test::waitFor(SecureStorageService::saveAuthTokens(tokens.accessToken, tokens.refreshToken));
  }

  // Replaces the previous model, so a reference from an earlier call dangles afterwards. The new
  // model is constructed before the old one is destroyed.
  MockExamLauncherPageModel& open(const QString& url = legacyAddress(kPageUser, kPageSubject)) {
    model = std::make_unique<MockExamLauncherPageModel>(container, &router, url);
    return *model;
  }

  // Opens the launcher and waits for its first list.
  MockExamLauncherPageModel& openLoaded() {
    auto& page = open();
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a reference.
    EXPECT_TRUE(test::waitUntil([&] { return page.stage() != QLatin1String("checking") && !page.loading(); }));
    return page;
  }

  std::unique_ptr<test::MockExamV2Server> v2;
  std::shared_ptr<SettableAppLifecycle> lifecycle = std::make_shared<SettableAppLifecycle>();
  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable()};
  std::unique_ptr<MockExamLauncherPageModel> model;
};

// The address must name the signed-in user and the current subject.
TEST_F(MockExamLauncherPageTest, AnAddressOfAnotherUserOrSubjectShowsTheMismatch) {
  struct Case {
    const char* name;
    QString url;
    bool mismatch;
  };
  // Missing ids count as a mismatch just like wrong ones; an address has to name both to be
  // accepted.
  const Case cases[] = {
      {"this user and subject", legacyAddress(kPageUser, kPageSubject), false},
      {"another user", legacyAddress(QStringLiteral("u2"), kPageSubject), true},
      {"another subject", legacyAddress(kPageUser, QStringLiteral("sub-x")), true},
      {"no ids", QStringLiteral("https://exam.pellbrook.example.com/index.html#/login?t=1"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& page = open(c.url);
    // Nothing is awaited here: the comparison is made as the model is constructed. On a mismatch
    // no launcher exists, and the status is ready at once because there is nothing to load.
    EXPECT_EQ(page.mismatch(), c.mismatch);
    EXPECT_EQ(page.launcher() == nullptr, c.mismatch);
    EXPECT_EQ(page.status(), c.mismatch ? QStringLiteral("ready") : QStringLiteral("loading"));
  }
}

// Papers by kind with their minutes; the history with its states; the
// footer's texts and buttons.
TEST_F(MockExamLauncherPageTest, TheLauncherShowsPapersAndHistory) {
  v2->addPaper(kPageSubject, QStringLiteral("objective"), QStringLiteral("2022年下半年 上午卷"), 150);
  // 5401 seconds are one more than 90 minutes and must show as 91, so a started minute counts in
  // full.
  v2->papers.push_back(Json{{"id", "odd"}, {"subjectId", "sub-rs"}, {"kind", "objective"},
                            {"title", "2023年上半年 上午卷"}, {"durationSeconds", 5401}});
  // One exam for each state, all of the same paper, so the history rows differ only in what their
  // subtitles say.
  v2->addExam(kPageSubject, v2->papers[0], QStringLiteral("active"));
  v2->addExam(kPageSubject, v2->papers[0], QStringLiteral("expired"));
  v2->addExam(kPageSubject, v2->papers[0], QStringLiteral("submitted"));
  auto& page = openLoaded();
  EXPECT_EQ(page.stage(), QStringLiteral("papers"));
  EXPECT_EQ(page.status(), QStringLiteral("ready"));
  EXPECT_EQ(page.appBarTitle(), QStringLiteral("选择模拟试卷"));
  EXPECT_EQ(fieldOf(page.kinds(), "label"),
            QStringList({QStringLiteral("综合知识"), QStringLiteral("案例分析"), QStringLiteral("论文"),
                         QStringLiteral("新版机考记录")}));
  // The paper added second is listed first.
  EXPECT_EQ(fieldOf(page.entries(), "title"),
            QStringList({QStringLiteral("2023年上半年 上午卷"), QStringLiteral("2022年下半年 上午卷")}));
  EXPECT_EQ(fieldOf(page.entries(), "subtitle"), QStringList({QStringLiteral("91 分钟"), QStringLiteral("150 分钟")}));
  EXPECT_EQ(page.emptyText(), QString());
  EXPECT_EQ(page.moreLabel(), QString());

  // No essay paper was added, so the load succeeds with nothing in it and the hint for an empty
  // kind appears.
  page.selectKind(QStringLiteral("essay"));
  ASSERT_TRUE(test::waitUntil([&] { return !page.loading(); }));
  EXPECT_EQ(page.kind(), QStringLiteral("essay"));
  EXPECT_EQ(page.emptyText(), QStringLiteral("当前科目暂无此类试卷"));

  page.selectKind(QStringLiteral("history"));
  ASSERT_TRUE(test::waitUntil([&] { return !page.loading(); }));
  // In order: an active exam can be continued, an expired one waits to be handed in, and a
  // submitted one shows its result.
  EXPECT_EQ(fieldOf(page.entries(), "subtitle"),
            QStringList({QStringLiteral("继续考试"), QStringLiteral("待交卷"), QStringLiteral("查看成绩")}));

  // A failed page offers the reload, worded for its list.
  v2->replies.insert(QStringLiteral("/v2/learning/history"), test::ScriptedReply::plain(Json{{"code", 1}}, 503));
  // Choosing the kind already shown loads it again, which is how the scripted 503 is reached.
  page.selectKind(QStringLiteral("history"));
  ASSERT_TRUE(test::waitUntil([&] { return !page.loading(); }));
  EXPECT_EQ(page.listError(), QStringLiteral("机考记录加载失败，请重试。"));
  EXPECT_EQ(page.moreLabel(), QStringLiteral("重新加载记录"));
  // The text for an empty list stays blank after a failure, so a failed load is not taken for a
  // history without exams.
  EXPECT_EQ(page.emptyText(), QString());
  // The scripted failure has to go first, or the retry through loadMore() would meet it again.
  // Three entries afterwards show that the retry adds no row twice.
  v2->replies.clear();
  page.loadMore();
  ASSERT_TRUE(test::waitUntil([&] { return !page.loading(); }));
  EXPECT_EQ(page.entries().size(), 3);
  EXPECT_EQ(page.listError(), QString());
}

// With new exams off: the history only, the notice and the legacy way.
TEST_F(MockExamLauncherPageTest, WithNewExamsOffTheLegacyWayIsOffered) {
  // Set before the launcher opens, since the kinds on offer and the title are settled by the time
  // the first list has loaded.
  v2->capabilities = Json{{"protocol", 2}, {"newExamsEnabled", false}};
  auto& page = openLoaded();
  EXPECT_EQ(page.appBarTitle(), QStringLiteral("模拟机考"));
  EXPECT_FALSE(page.newExamsEnabled());
  EXPECT_EQ(fieldOf(page.kinds(), "kind"), QStringList{QStringLiteral("history")});
  EXPECT_EQ(page.emptyText(), QStringLiteral("本页暂无新版机考记录"));
  page.openLegacy();
  ASSERT_TRUE(test::waitUntil([&] { return page.stage() == QLatin1String("legacy"); }));
  // The legacy page receives the address the launcher was opened with, unchanged, together with
  // the flag for its close button.
  const QVariantMap legacy = page.legacyArguments();
  EXPECT_EQ(legacy.value(QStringLiteral("url")).toString(), legacyAddress(kPageUser, kPageSubject));
  EXPECT_TRUE(legacy.value(QStringLiteral("mockExamCloseButton")).toBool());
}

// Choosing opens the exam page over the launcher with the bound paper; while
// it opens every action is refused; its return re-checks the account.
TEST_F(MockExamLauncherPageTest, AChosenPaperOpensTheExamPageAndItsReturnChecksTheAccount) {
  v2->addPaper(kPageSubject, QStringLiteral("objective"), QStringLiteral("2023年上半年 上午卷"));
  auto& page = openLoaded();
  ASSERT_EQ(page.entries().size(), 1);
  const int pagesBefore = router.rootPageCount();
  page.openEntry(0);
  // The flag is up as soon as openEntry() returns, and that is what lets the three calls below be
  // refused.
  EXPECT_TRUE(page.opening());
  page.openEntry(0);
  page.openLearning();
  page.selectKind(QStringLiteral("case"));
  ASSERT_TRUE(test::waitUntil([&] { return router.visiblePage().page == QLatin1String("MockExamWebView"); }));
  EXPECT_TRUE(page.opening());
  EXPECT_EQ(page.kind(), QStringLiteral("objective")) << "the chip was refused while opening";
  // A second page would be pushed asynchronously, so the count is taken after a pause; read at
  // once, it could miss a late one.
  QTest::qWait(200);
  EXPECT_EQ(router.rootPageCount(), pagesBefore + 1) << "one exam page for several taps";
  const auto binding =
      router.visiblePage().arguments.value(QStringLiteral("binding")).value<MockExamBindingHandle>();
  // The handle is dereferenced below, so an empty one must end the test here.
  ASSERT_TRUE(binding);
  EXPECT_EQ(binding->entry, kPageEntry);
  EXPECT_EQ(binding->context.fields().paperId, page.entries().at(0).toMap().value(QStringLiteral("id")).toString());
  EXPECT_EQ(binding->context.fields().displayName, QStringLiteral("小青"));

  // Another account signed in while the exam was open.
  signInAs(QStringLiteral("u2"));
  // Popping the exam page is what lets the launcher go on to its check. opening() stays true until
  // that check is over, so the stage can be read right after the wait.
  router.pop();
  ASSERT_TRUE(test::waitUntil([&] { return !page.opening(); }));
  EXPECT_EQ(page.stage(), QStringLiteral("closed"));
  EXPECT_EQ(page.status(), QStringLiteral("error"));
  EXPECT_EQ(page.errorText(), QStringLiteral("账号已变化，请返回后重新进入。"));
}

// An exam handed in on the exam page: back on the launcher its entry says
// so at once, without choosing its list again.
TEST_F(MockExamLauncherPageTest, ReturningFromAnExamShowsItsNewState) {
  v2->addPaper(kPageSubject, QStringLiteral("objective"), QStringLiteral("2023年上半年 上午卷"));
  v2->addExam(kPageSubject, v2->papers[0], QStringLiteral("active"));
  auto& page = openLoaded();
  page.selectKind(QStringLiteral("history"));
  ASSERT_TRUE(test::waitUntil([&] { return !page.loading(); }));
  // Asserted so that the later change of subtitle is known to come from the return and not from
  // the first load.
  ASSERT_EQ(fieldOf(page.entries(), "subtitle"), QStringList{QStringLiteral("继续考试")});

  page.openEntry(0);
  ASSERT_TRUE(test::waitUntil([&] { return router.visiblePage().page == QLatin1String("MockExamWebView"); }));
  // Changed on the server only, while the exam page is open, so the launcher can learn of it just
  // by loading the history again.
  v2->history[0]["state"] = "submitted";
  router.pop();
  ASSERT_TRUE(test::waitUntil([&] { return !page.opening(); }));
  // The list may still be reloading when opening() turns false, so the new subtitle gets a wait of
  // its own.
  EXPECT_TRUE(test::waitUntil(
      [&] { return fieldOf(page.entries(), "subtitle") == QStringList{QStringLiteral("查看成绩")}; }));
  EXPECT_EQ(page.kind(), QStringLiteral("history"));
}

// Coming back to the front re-checks the account.
TEST_F(MockExamLauncherPageTest, ResumingChecksTheAccount) {
  auto& page = openLoaded();
  lifecycle->set(AppLifecycleState::Hidden);
  lifecycle->set(AppLifecycleState::Resumed);
  // Staying open is no event that could be waited for. Running a check to its end first makes sure
  // the stage is not read before the account was looked at.
  test::waitFor(page.launcher()->checkAccount());
  EXPECT_EQ(page.stage(), QStringLiteral("papers"));

  signInAs(QStringLiteral("u2"));
  lifecycle->set(AppLifecycleState::Hidden);
  lifecycle->set(AppLifecycleState::Resumed);
  // No check is called by hand this time: the resume alone has to find the other account and close
  // the launcher.
  ASSERT_TRUE(test::waitUntil([&] { return page.stage() == QLatin1String("closed"); }));
  EXPECT_EQ(page.status(), QStringLiteral("error"));
}

}  // namespace
}  // namespace pellbrook
