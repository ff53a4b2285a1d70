/*
 * Tests the profile page model with a scripted server, a real SQLite user database in a temporary
 * folder, and recorders for opened links, messages and restarts. The header tests follow the
 * session between guest and member. The reset tests go through the dialog's stages, from "loading"
 * to "confirm" to "running" to "closed", and compare the server's answer with the rows left in the
 * database. Replies are members of the fixture, so a test changes the server's behaviour by
 * assigning them.
 */
#include "ui/pages/profile/profile_page_model.h"

#include <gtest/gtest.h>

#include <functional>

#include "app_restart/restart_app.h"
#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "core/platform/external_links.h"
#include "data/areas/profile/data_reset.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/sqlite/sqlite_database.h"
#include "support/account_page_fixture.h"
#include "support/data_folder_fixture.h"
#include "support/recording_platform.h"
#include "ui/pages/profile/reset_statistic_lines.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::RecordingOpener;
using test::ScriptedReply;

class ProfilePageTest : public test::AccountPageTest {
 protected:
  // The database must be open before makeContainer, which passes the pointer on as it is at that
  // moment.
  void SetUp() override {
    AccountPageTest::SetUp();
    db = test::waitFor(SqliteDatabase::open(folder.path(QStringLiteral("user.db")),
                                            SqliteDatabase::Mode::ReadWriteCreate,
                                            UserDatabaseBootstrap::prepareSchema));
    // These rows are the local counts the dialog shows: 2 answers, 1 exam and 1 note. The note
    // table is not created here because prepareSchema has already made it.
    exec("CREATE TABLE answer_result (id TEXT); INSERT INTO answer_result VALUES ('a'), ('b');"
         "CREATE TABLE exam (id TEXT); INSERT INTO exam VALUES ('e');"
         "INSERT INTO note (id, questionid, content, createtime, updatetime) VALUES ('n', 'q1', '{}', 0, 0);");
    // Both handlers read the member when a request comes in, so a test may swap the reply between
    // two calls without registering anything again.
    server->on("GET", "/v1/exams/data-stats", [this](const RecordedRequest&) { return statsReply; });
    server->on("POST", "/v1/exams/reset-data", [this](const RecordedRequest&) { return resetReply; });
    makeContainer({});
    // The hook is shared beyond this fixture; here it only counts, so a reset does not restart the
    // test program.
    restartHook() = [this] { ++restarts; };
  }

  void TearDown() override {
    // The hook holds a pointer to this fixture and must be emptied before the fixture goes away.
    restartHook() = {};
    db->close();
    AccountPageTest::TearDown();
  }

  // The fixture's container with the user database, the API and the opener of this test.
  void makeContainer(std::vector<state::Override> more) {
    // A session belongs to its container, so a test that calls this has to sign in again
    // afterwards.
    container->dispose();
    std::vector<state::Override> overrides{
        authApiServiceProvider.overrideWith([this](state::Ref&) { return std::make_shared<AuthApiService>(*client); }),
        currentUserWithoutAnalytics(),
        state::overrideWithValue(userSqliteProvider, db),
        state::overrideWithValue(userApiServiceProvider, std::make_shared<UserApiService>(*client)),
        state::overrideWithValue(externalLinkOpenerProvider, std::static_pointer_cast<ExternalLinkOpener>(opener))};
    for (auto& o : more) overrides.push_back(std::move(o));
    container = std::make_shared<state::Container>(std::move(overrides));
  }

  std::unique_ptr<ProfilePageModel> openPage() {
    auto model = std::make_unique<ProfilePageModel>(container, router.get());
    record(*model);
    // Collects the kind of each message beside the text that record keeps, so the last entries of
    // messages and failures describe the same message.
    QObject::connect(model.get(), &PageModel::message, model.get(),
                     [this](const QString&, PageModel::MessageKind kind) {
                       failures << (kind == PageModel::MessageKind::Failure);
                     });
    EXPECT_TRUE(test::waitUntil([&] { return model->loaded(); }));
    return model;
  }

  // Opens the dialog and returns its lines, leaving it at "confirm" so that the caller can go on
  // to confirmReset or cancelReset. "loading" is checked without a wait: the stage has to change
  // within the call itself.
  QStringList statisticsOf(ProfilePageModel& model) {
    model.openResetDialog();
    EXPECT_EQ(model.resetStage(), QStringLiteral("loading"));
    EXPECT_TRUE(test::waitUntil([&] { return model.resetStage() == QStringLiteral("confirm"); }));
    return model.resetLines();
  }

  void exec(const char* sql) {
    auto task = db->run([sql](SqliteConnection& c) { c.executeScript(QString::fromUtf8(sql)); });
    test::waitFor(std::move(task));
  }
  qint64 rows(const char* table) {
    auto task = db->run([table](SqliteConnection& c) {
      // COUNT(*) gives one row even for an empty table, so front() always has something to return.
      return std::get<qint64>(c.query(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)).front().value(0));
    });
    return test::waitFor(std::move(task));
  }

  test::DataFolderFixture folder;
  std::shared_ptr<SqliteDatabase> db;
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
  // noteCount and commentCount differ on purpose, 5 against 31, so a line built from the wrong
  // field shows up.
  ScriptedReply statsReply = ScriptedReply::ok(
      Json{{"answerCount", 120}, {"examCount", 8}, {"noteCount", 5}, {"commentCount", 31}, {"favoriteCount", 12}});
  ScriptedReply resetReply = ScriptedReply::ok();
  QList<bool> failures;
  int restarts = 0;
};

// A member is signed in whatever their nickname: a blank one is shown by a
// stand-in name, and the header leads to the settings (and the sign-out).
TEST_F(ProfilePageTest, EveryMemberCountsAsSignedInAndABlankNicknameGetsAStandIn) {
  struct Case {
    const char* what;
    const char* nickname;  // null: a guest session, nobody signed in
    const char* mobile;
    bool formal;
    QString title;
    QString header;  // where the avatar and the name lead
  };
  // The title falls back in steps: the trimmed nickname, then "用户" with the last four digits of
  // the phone, so 13800001234 gives 用户1234, then a fixed text when there is no phone either.
  const Case cases[] = {
      {"a member with a nickname", "  小青 ", "13800000000", true, "小青", "/profile/settings"},
      {"a member whose nickname is blank", "   ", "13800001234", true, "用户1234", "/profile/settings"},
      {"a member without a nickname or phone", "", "", true, "未设置昵称", "/profile/settings"},
      {"a guest", nullptr, "", false, "账号同步与恢复", "/login"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new container for each case keeps the user of the case before from showing through.
    makeContainer({});
    if (c.nickname) {
      userJson["nickname"] = c.nickname;
      userJson["mobile"] = c.mobile;
      signIn();
    } else {
      signInAsGuest();
    }
    router->go(QStringLiteral("/profile"));
    auto model = openPage();
    EXPECT_EQ(model->member(), c.formal);
    EXPECT_EQ(model->title(), c.title);
    // Only the guest has a subtitle; for a member it must be empty.
    EXPECT_EQ(model->subtitle().isEmpty(), c.formal);
    EXPECT_EQ(model->guestBannerShown(), c.nickname == nullptr);
    EXPECT_EQ(model->accountDeletionTitle(), c.formal ? QStringLiteral("账号注销") : QStringLiteral("账号注销（需登录）"));
    model->openHeader();
    EXPECT_EQ(router->path(), c.header);
    router->go(QStringLiteral("/profile"));
    model->openAccountDeletion();
    // Deleting an account needs one, so a guest is led to the sign-in instead.
    EXPECT_EQ(router->path(), c.formal ? QStringLiteral("/account_deletion") : QStringLiteral("/login"));
  }
}

TEST_F(ProfilePageTest, TheHeaderFollowsASignOutAndAvatarsOfBlanksAreNone) {
  // Set before signing in, because the user is read from userJson then.
  userJson["avatarUrl"] = "   ";
  auto user = signIn();
  auto model = openPage();
  ASSERT_TRUE(model->member());
  EXPECT_TRUE(model->avatarUrl().isEmpty());

  test::waitFor(user->logout());
  // There is no wait here: once the logout task has ended, the page must already show a guest.
  EXPECT_FALSE(model->member());
  EXPECT_EQ(model->title(), QStringLiteral("账号同步与恢复"));
}

// The page follows the signed-in user as it changes, with no reload of its
// own: a sign-in from anywhere takes the guest row away at once, a sign-out
// brings it back.
TEST_F(ProfilePageTest, TheHeaderAndTheGuestRowFollowSignInAndSignOut) {
  serveSignInAndSignOut();
  auto user = signInAsGuest();
  router->go(QStringLiteral("/profile"));
  auto model = openPage();
  struct Step {
    const char* what;
    std::function<void()> act;
    bool guestRow;
    QString title;
    QString header;  // where the avatar and the name lead
  };
  // The steps run in order on one model, each starting from the state the last one left. The first
  // does nothing and checks the page as opened.
  const Step steps[] = {
      {"a guest", [] {}, true, "账号同步与恢复", "/login"},
      {"signed in", [&] { test::waitFor(user->login(QStringLiteral("13800000000"), QStringLiteral("pw"))); }, false,
       "小青", "/profile/settings"},
      {"signed out", [&] { test::waitFor(user->logout()); }, true, "账号同步与恢复", "/login"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_TRUE(test::waitUntil([&] { return model->guestBannerShown() == step.guestRow; }));
    EXPECT_EQ(model->member(), !step.guestRow);
    EXPECT_EQ(model->title(), step.title);
    model->openHeader();
    EXPECT_EQ(router->path(), step.header);
    // openHeader has left the profile page, so the router goes back for the next step.
    router->go(QStringLiteral("/profile"));
  }
}

// The online notes are the comments "我的笔记" lists: the reply's commentCount.
TEST_F(ProfilePageTest, TheResetDialogListsLocalAndOnlineCountsWithTheCommentsAsNotes) {
  signIn();
  auto model = openPage();
  // The local counts come first, from the rows added in SetUp, then the online ones from
  // statsReply. The notes line reads 31 and not 5.
  EXPECT_EQ(statisticsOf(*model), (QStringList{"• 答题记录: 2 条", "• 考试记录: 1 条", "• 草稿纸: 1 条",
                                               "• 答题记录（在线）: 120 条", "• 考试记录（在线）: 8 条",
                                               "• 笔记（在线）: 31 条", "• 收藏（在线）: 12 条"}));
  model->cancelReset();
  EXPECT_EQ(model->resetStage(), QStringLiteral("closed"));
  // Cancelling must send nothing, since the server's reset would already have happened by the time
  // a reply came.
  EXPECT_EQ(server->requestCount("/v1/exams/reset-data"), 0);
}

TEST_F(ProfilePageTest, WhatCannotBeCountedIsUnknownNeverZero) {
  signIn();
  struct Case {
    const char* what;
    ScriptedReply reply;
    QStringList online;
  };
  const QStringList allUnknown{"• 答题记录（在线）: 未知", "• 考试记录（在线）: 未知", "• 笔记（在线）: 未知",
                               "• 收藏（在线）: 未知"};
  // A refusal or a failed request makes every online count unknown. In the last case each field is
  // judged alone: "many" is no number and favoriteCount is absent, so those two are unknown, while
  // 3 and 1 are still shown.
  const Case cases[] = {
      {"the server says no", ScriptedReply::refuse(QStringLiteral("统计暂不可用")), allUnknown},
      {"the request fails", ScriptedReply::plain(Json{{"error", "boom"}}, 500), allUnknown},
      {"one count is missing, one is not a number",
       ScriptedReply::ok(Json{{"answerCount", 3}, {"examCount", "many"}, {"commentCount", 1}}),
       {"• 答题记录（在线）: 3 条", "• 考试记录（在线）: 未知", "• 笔记（在线）: 1 条", "• 收藏（在线）: 未知"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    statsReply = c.reply;
    auto model = openPage();
    // The local lines are the same in each case: trouble with the server must not hide what this
    // computer can count.
    EXPECT_EQ(statisticsOf(*model), QStringList({"• 答题记录: 2 条", "• 考试记录: 1 条", "• 草稿纸: 1 条"}) + c.online);
  }

  // The user database cannot be opened: the local counts are unknown too.
  statsReply = ScriptedReply::ok(Json{{"answerCount", 1}, {"examCount", 1}, {"commentCount", 1}, {"favoriteCount", 1}});
  makeContainer({dataResetServiceProvider.overrideWith([](state::Ref&) -> QCoro::Task<std::shared_ptr<DataResetService>> {
    throw DatabaseError("unable to open database file", 14);
    // This line is never reached, but it makes the lambda a coroutine. The error is thus carried
    // by the task and appears where it is awaited, instead of being thrown out of the call.
    co_return std::shared_ptr<DataResetService>();
  })});
  signIn();
  auto model = openPage();
  // Only the first three lines are local, so the online ones are left out here.
  EXPECT_EQ(statisticsOf(*model).mid(0, 3), (QStringList{"• 答题记录: 未知", "• 考试记录: 未知", "• 草稿纸: 未知"}));
}

TEST_F(ProfilePageTest, AResetAsksTheServerFirstAndRestartsOnlyWhenBothSidesAreClear) {
  signIn();
  // The server refuses: nothing here is touched, the refusal is told, no restart.
  resetReply = ScriptedReply::refuse(QStringLiteral("今日重置次数已用完"));
  auto model = openPage();
  statisticsOf(*model);
  model->confirmReset();
  // The stage must change before confirmReset returns; that is what lets a second tap be told from
  // the first.
  EXPECT_EQ(model->resetStage(), QStringLiteral("running"));
  ASSERT_TRUE(test::waitUntil([&] { return model->resetStage() == QStringLiteral("closed"); }));
  EXPECT_EQ(messages.last(), QStringLiteral("重置失败: 今日重置次数已用完"));
  EXPECT_TRUE(failures.last());
  // The refusal came before any local delete, so the rows of SetUp are all still there.
  EXPECT_EQ(rows("answer_result"), 2);
  EXPECT_EQ(rows("note"), 1);

  // The server agrees but this computer's records cannot be cleared: the user
  // reads exactly that, and the app does not restart over it.
  resetReply = ScriptedReply::ok();
  // The trigger makes the delete on note fail while the server's side succeeds. It fires for a
  // deleted row, so it needs the note that SetUp put in.
  exec("CREATE TRIGGER keep_notes BEFORE DELETE ON note BEGIN SELECT RAISE(ABORT, 'locked'); END;");
  statisticsOf(*model);
  model->confirmReset();
  ASSERT_TRUE(test::waitUntil([&] { return model->resetStage() == QStringLiteral("closed"); }));
  EXPECT_TRUE(messages.last().startsWith(QStringLiteral("线上数据已重置，但本机的答题、考试记录和草稿纸未能清除")))
      << messages.last().toStdString();
  EXPECT_TRUE(failures.last());
  // The trigger guards only the note table, yet the answers must remain too: a local clear that
  // fails part way leaves them in place.
  EXPECT_EQ(rows("answer_result"), 2);

  // Both sides clear: the message, then the restart.
  exec("DROP TRIGGER keep_notes");
  statisticsOf(*model);
  model->confirmReset();
  model->confirmReset();  // a second tap under the spinner starts nothing
  ASSERT_TRUE(test::waitUntil([&] { return restarts == 1; }));
  EXPECT_EQ(messages.last(), QStringLiteral("数据已重置，正在刷新应用..."));
  EXPECT_FALSE(failures.last());
  EXPECT_EQ(rows("answer_result"), 0);
  EXPECT_EQ(rows("exam"), 0);
  EXPECT_EQ(rows("note"), 0);
  // confirmReset was called four times, but the second tap of the last round sent nothing: one
  // refused request, one with the failed local clear and one full reset make 3.
  EXPECT_EQ(server->requestCount("/v1/exams/reset-data"), 3);
}

TEST_F(ProfilePageTest, TheLinksAndTheCertificateQuery) {
  auto model = openPage();
  router->go(QStringLiteral("/profile"));
  model->openCustomerService();
  EXPECT_EQ(router->path(), QStringLiteral("/webview"));
  EXPECT_EQ(router->visiblePage().arguments.value(QStringLiteral("title")), QStringLiteral("客服中心"));
  router->go(QStringLiteral("/profile"));
  model->openAppDownload();
  EXPECT_EQ(router->visiblePage().arguments.value(QStringLiteral("title")), QStringLiteral("苹果/电脑端"));
  EXPECT_TRUE(router->visiblePage().arguments.value(QStringLiteral("url")).toString().endsWith("/ql/appDownload.html"));

  model->openOfficialQuery();
  // The official query goes to the system's browser through the opener, not to the router's web
  // view.
  ASSERT_EQ(opener->opened.size(), 1);
  EXPECT_EQ(opener->opened.first().path(), QStringLiteral("/certMng/loginPage.jsp"));
  EXPECT_EQ(opener->opened.first().query(), QStringLiteral("src=1"));
  EXPECT_TRUE(messages.isEmpty());

  // The opener now reports failure, which is the only case where the user gets a message; the
  // successful call above left none.
  opener->works = false;
  model->openOfficialQuery();
  EXPECT_EQ(messages, QStringList{QStringLiteral("无法打开浏览器")});
}

TEST(ProfilePageLayout, TheContentColumnNarrowsInSteps) {
  // The widths sit on both sides of each step: 1100 and up gives 980, 720 to 1099 gives 760, and
  // from 719 down the column takes the available width as it is.
  const std::pair<double, double> cases[] = {{1920, 980}, {1100, 980}, {1099, 760}, {720, 760}, {719, 719}, {400, 400}};
  for (const auto& [available, width] : cases) EXPECT_EQ(ProfilePageModel::contentWidthFor(available), width) << available;
}

}  // namespace
}  // namespace pellbrook
