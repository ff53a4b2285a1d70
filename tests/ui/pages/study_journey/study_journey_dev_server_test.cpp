// The study-journey page end to end against the dev server: its course page
// over TLS on the file server's host (mapped for this test process), its
// requests through the bridge to the dev server's /v1/study-journey/ routes,
// and a guest who signs in there.
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "core/platform/qml_engine_setup.h"
#include "data/session/current_user_provider.h"
#include "support/dev_server_fixture.h"
#include "support/file_server_host.h"
#include "support/wait.h"
#include "ui/navigation/route_pages.h"
#include "ui/navigation/app_router.h"
#include "ui/pages/study_journey/study_journey_page_model.h"

using namespace pellbrook;
using namespace std::chrono_literals;

namespace {

constexpr auto kDevCourseLimit = std::chrono::seconds(60);
const QString kDevCoursePhone = QStringLiteral("13900000064");
const QString kDevCoursePassword = QStringLiteral("pass1234");

class StudyJourneyDevServerTest : public test::DevServerTest {
 protected:
  void SetUp() override {
    tlsPort = test::fileServerHostPort();
    ASSERT_NE(*tlsPort, 0) << "the test entry maps the file server's host to a port";
    DevServerTest::SetUp();
    UpdateGuard::instance().resetForTesting();
    configureQmlEngine(engine);
    window.resize(800, 600);
    window.show();
    router.push("/profile/settings");
  }
  void TearDown() override {
    model.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    container->dispose();
    UpdateGuard::instance().resetForTesting();
    DevServerTest::TearDown();
  }

  StudyJourneyPageModel& open() {
    auto notifier = container->read(currentUserProvider);
    EXPECT_TRUE(test::waitUntil([&] { return notifier->restored(); }));
    const QVariantMap arguments = nav::studyJourneyPageArguments(*findJourneyCourse("intermediate"));
    router.pushPage(QStringLiteral("StudyJourneyPage"), arguments);
    StudyJourneyPageModel::Seams seams;
    seams.factory = [this](WebViewOptions options) -> QCoro::Task<std::shared_ptr<WebViewController>> {
      auto controller = WebViewController::create(engine, std::move(options));
      controller->view()->setParentItem(window.contentItem());
      controller->view()->setSize(QSizeF(800, 600));
      co_return controller;
    };
    seams.apiBaseUrl = devServer->baseUrl();
    model = std::make_unique<StudyJourneyPageModel>(container, &router, arguments, true,
                                                    StudyJourneyPageModel::Limits{}, seams);
    model->setEntryId(router.visibleEntryId());
    return *model;
  }

  // The text of an element of the course page ("" while it cannot be read).
  QString pageText(const char* id) {
    if (!model->controller()) return {};
    try {
      return test::waitFor(model->controller()->runScript(
                               QStringLiteral("document.getElementById('%1').textContent").arg(QLatin1String(id)),
                               kDevCourseLimit),
                           kDevCourseLimit)
          .toString();
    } catch (...) {
      return {};
    }
  }
  bool pageShows(const char* id, const QString& text) {
    return test::waitUntil([&] { return pageText(id).contains(text); }, kDevCourseLimit);
  }

  QQmlEngine engine;
  QQuickWindow window;
  std::shared_ptr<state::Container> container = std::make_shared<state::Container>(std::vector<state::Override>{
      authServiceOnClient(), currentUserWithoutAnalytics(),
      state::overrideWithValue(appLifecycleProvider, std::shared_ptr<AppLifecycle>(std::make_shared<SettableAppLifecycle>()))});
  AppRouter router{buildRouteTable()};
  std::unique_ptr<StudyJourneyPageModel> model;
};

TEST_F(StudyJourneyDevServerTest, AGuestIsOfferedTheLoginAndAfterSigningInTheCourseReadsTheirProgress) {
  registerAccount(kDevCoursePhone, kDevCoursePassword);
  signInGuest("device-1");
  auto& page = open();

  // The course loads, connects and asks for its data: a guest gets the login.
  ASSERT_TRUE(pageShows("who", QStringLiteral("登录后可同步学习进度")));
  EXPECT_TRUE(page.loginPromptShown());
  EXPECT_EQ(page.host()->ownerKey(), QStringLiteral("guest"));

  page.login();
  ASSERT_TRUE(test::waitUntil([&] { return router.visiblePage().page == QStringLiteral("LoginPage"); }));
  const int generation = page.host()->pageGeneration();
  auto notifier = container->read(currentUserProvider);
  test::waitFor(notifier->login(kDevCoursePhone, kDevCoursePassword));
  ASSERT_TRUE(notifier->state().has_value());
  const QString userId = notifier->state()->id;
  router.pop();

  // The course is loaded again for the member and reads their progress.
  ASSERT_TRUE(test::waitUntil([&] { return page.host()->pageGeneration() > generation; }, kDevCourseLimit));
  ASSERT_TRUE(pageShows("who", QStringLiteral("学习者 ") + userId));
  EXPECT_FALSE(page.loginPromptShown());
  EXPECT_EQ(page.host()->ownerKey(), userId);
  EXPECT_TRUE(pageShows("lessons", QStringLiteral("case-study")));
}

// After a sign-out the course is the guest's: the former member's progress
// goes, and the login is offered as on a guest's own start.
TEST_F(StudyJourneyDevServerTest, AfterASignOutTheCourseOffersTheLoginAgain) {
  registerAccount(kDevCoursePhone, kDevCoursePassword);
  auto notifier = container->read(currentUserProvider);
  ASSERT_TRUE(test::waitUntil([&] { return notifier->restored(); }));
  test::waitFor(notifier->login(kDevCoursePhone, kDevCoursePassword));
  ASSERT_TRUE(notifier->state().has_value());
  const QString userId = notifier->state()->id;
  auto& page = open();
  ASSERT_TRUE(pageShows("who", QStringLiteral("学习者 ") + userId));
  EXPECT_FALSE(page.loginPromptShown());

  test::waitFor(notifier->logout());
  ASSERT_TRUE(pageShows("who", QStringLiteral("登录后可同步学习进度")));
  EXPECT_FALSE(pageText("who").contains(userId));
  EXPECT_TRUE(test::waitUntil([&] { return page.loginPromptShown(); }, kDevCourseLimit));
  EXPECT_EQ(page.host()->ownerKey(), QStringLiteral("guest"));
}

}  // namespace
