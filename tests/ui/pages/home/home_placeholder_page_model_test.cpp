/*
 * Checks the placeholder home page twice over: through its model alone, and as a real QML page in
 * a window that is clicked with the mouse. The model tests use the fixture's container and router,
 * with the scripted server answering sign-out and guest sign-in. The window test builds its own
 * AppBootstrap and works on that router instead. Subjects come from a question bank written into
 * the test's data folder, which has to be filled before the model or the page reads it.
 */
#include "ui/pages/home/home_placeholder_page_model.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app_bootstrap/app_bootstrap.h"
#include "core/platform/frame_scheduler.h"
#include "core/platform/qml_engine_setup.h"
#include "support/account_page_fixture.h"
#include "support/data_folder_fixture.h"
#include "support/quick_items.h"
#include "ui/page_model/page_scope.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

class HomePlaceholderTest : public test::AccountPageTest {
 protected:
  void SetUp() override {
    AccountPageTest::SetUp();
    server->on("POST", "/v1/auth/logout", [](const RecordedRequest&) { return ScriptedReply::ok(); });
    server->on("POST", "/v1/auth/guest", [this](const RecordedRequest&) {
      // Tokens are issued for each request, so a repeated guest sign-in does not get the earlier
      // pair back.
      const auto tokens = server->issueTokens();
      return ScriptedReply::ok(Json{{"access_token", tokens.accessToken.toStdString()},
                                    {"refresh_token", tokens.refreshToken.toStdString()},
                                    {"sid", "guest"},
                                    {"ver", 1}});
    });
  }

  // Collects the page's messages in the fixture's `messages`; the connection ends with the model.
  std::unique_ptr<HomePlaceholderPageModel> openHome() {
    auto vm = std::make_unique<HomePlaceholderPageModel>(container, router.get());
    QObject::connect(vm.get(), &HomePlaceholderPageModel::message, vm.get(),
                     [this](const QString& text) { messages << text; });
    return vm;
  }

  test::DataFolderFixture folder;
};

TEST_F(HomePlaceholderTest, ListsTheBanksSubjectsInOrderAndOpensTheirChapters) {
  // The rows are inserted against their `orderNum`, 2 before 1, so a list in order of insertion
  // would fail the check on the names.
  test::writeQuestionBank(folder.runtimeQuestionDb(), QStringLiteral(
      "INSERT INTO Subject (id, name, orderNum) VALUES ('wg', '中级 网络工程师', 2), ('rs', '中级 软件设计师', 1);"));
  auto vm = openHome();
  // Waits for the end of loading and not for "ready", so a failed read shows up at once in the
  // next assertion instead of using up the whole wait.
  ASSERT_TRUE(test::waitUntil([&] { return vm->subjectsStatus() != QStringLiteral("loading"); }));
  ASSERT_EQ(vm->subjectsStatus(), QStringLiteral("ready"));
  QStringList names;
  for (const QVariant& row : vm->subjects()) names << row.toMap().value(QStringLiteral("name")).toString();
  EXPECT_EQ(names, (QStringList{QStringLiteral("中级 软件设计师"), QStringLiteral("中级 网络工程师")}));

  vm->openSubject(QStringLiteral("rs"));
  EXPECT_EQ(router->path(), QStringLiteral("/question_bank/subject/rs"));
  EXPECT_EQ(router->visiblePage().page, QStringLiteral("ChapterListDispatcherPage"));
}

TEST_F(HomePlaceholderTest, OpensOnlyTheAccountPagesItOffers) {
  auto vm = openHome();
  const struct {
    QString location;
    bool opens;
  } cases[] = {
      {HomePlaceholderPageModel::kLogin, true},          {HomePlaceholderPageModel::kRegister, true},
      {HomePlaceholderPageModel::kEditProfile, true},    {HomePlaceholderPageModel::kChangePassword, true},
      {QStringLiteral("/account_deletion"), false},       {QStringLiteral(""), false},
  };
  for (const auto& c : cases) {
    // Each case starts from home, so a location that is refused leaves the path at "/home" and not
    // at the page opened by the case before.
    router->go(QStringLiteral("/home"));
    vm->openAccountPage(c.location);
    EXPECT_EQ(router->path(), c.opens ? c.location : QStringLiteral("/home")) << c.location.toStdString();
  }
}

TEST_F(HomePlaceholderTest, ShowsTheSignedInUserAndSignsOut) {
  auto user = signIn();
  auto vm = openHome();
  ASSERT_TRUE(vm->signedIn());
  EXPECT_EQ(vm->userName(), QStringLiteral("小青"));

  test::waitFor(vm->signOutNow());
  EXPECT_FALSE(vm->signedIn());
  EXPECT_FALSE(vm->signingOut());
  EXPECT_EQ(messages, QStringList{QStringLiteral("已退出登录")});
  // The sign-out task may finish before the server has seen the request, so the request is waited
  // for separately.
  EXPECT_TRUE(test::waitUntil([&] { return server->requestCount("/v1/auth/logout") == 1; }));

  // Signed out, a second sign-out does nothing.
  test::waitFor(vm->signOutNow());
  // Still the one message from the first sign-out.
  EXPECT_EQ(messages.size(), 1);
}

TEST_F(HomePlaceholderTest, ThePageListsTheSubjectsAndATapOpensTheChapters) {
  test::writeQuestionBank(folder.runtimeQuestionDb(), QStringLiteral(
      "INSERT INTO Subject (id, name, orderNum) VALUES ('rs', '中级 软件设计师', 1), ('wg', '中级 网络工程师', 2);"));
  AppBootstrap bootstrap(prefs, eventLoopFrameScheduler(), {});
  // Hides the fixture's `router`: the page navigates on the bootstrap's router, and the path must
  // be read from there.
  AppRouter* router = bootstrap.router();
  PageScope scope(bootstrap.sharedContainer(), bootstrap.router());
  QQmlApplicationEngine engine;
  configureQmlEngine(engine);
  // The scope has to be in the root context before `loadData`, because the page is created during
  // that call.
  PageScope::install(engine.rootContext(), &scope);
  QStringList warnings;
  // Connected before loading, so that warnings given while the page is being created are collected
  // too.
  QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& list) {
    for (const auto& w : list) warnings << w.toString();
  });
  engine.rootContext()->setContextProperty(QStringLiteral("testRouter"), router);
  engine.loadData(R"(
    import QtQuick
    import QtQuick.Window
    import Pellbrook
    Window {
      width: 800; height: 800; visible: true
      HomePlaceholderPage { anchors.fill: parent; router: testRouter }
    })");
  ASSERT_FALSE(engine.rootObjects().isEmpty());
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

  QQuickItem* subject = nullptr;
  // Finding the row is not enough: until it is laid out its height is 0, and the centre worked out
  // below would be on its edge.
  ASSERT_TRUE(test::waitUntil([&] {
    subject = test::findQuickItem(window->contentItem(), QStringLiteral("subject-wg"));
    return subject && subject->height() > 0;
  }));
  QQuickItem* login = test::findQuickItem(window->contentItem(), QStringLiteral("loginButton"));
  ASSERT_TRUE(login);
  EXPECT_TRUE(login->isVisible()) << "signed out: the way in is offered";
  EXPECT_FALSE(test::findQuickItem(window->contentItem(), QStringLiteral("signOutButton"))->isVisible());

  // The click takes window coordinates, while the row's centre is known in the row's own. An 800 ×
  // 40 row, for example, has its centre at (400, 20), which is then moved by the row's place in
  // the scene.
  const QPointF centre = subject->mapToScene(QPointF(subject->width() / 2, subject->height() / 2));
  QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
  EXPECT_TRUE(test::waitUntil([&] { return router->path() == QStringLiteral("/question_bank/subject/wg"); }))
      << router->path().toStdString();
  // Checked last, so it covers the warnings from loading, from layout and from the click.
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

}  // namespace
}  // namespace pellbrook
