// The study-journey page against a test course served over TLS on the file
// server's host (mapped to 127.0.0.1 for this test process), on the real web
// engine, with its requests answered by the test API server. The course
// hands every app message on to its server (POST /web-unified/log), so what
// it received is read there; the test drives the course through the
// controller's script runner.
#include "ui/pages/study_journey/study_journey_page_model.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "api_server_kit/api_http_server.h"
#include "api_server_kit/test_tls.h"
#include "core/platform/qml_engine_setup.h"
#include "data/session/current_user_provider.h"
#include "support/api_test_fixture.h"
#include "support/file_server_host.h"
#include "support/wait.h"
#include "ui/navigation/route_pages.h"
#include "ui/navigation/app_router.h"

using namespace pellbrook;
using namespace std::chrono_literals;

namespace {

// Runs the page model with a real web view between two local servers: one serves the course and
// collects what it reports, the other answers the app's API calls. A test sets up the user, opens
// the page, posts messages as the course would, and then waits on the log, the router or the
// model's state. Signing in must come before open(), because opening waits for the stored user to
// be restored. This limit bounds the waits that depend on the web engine.
constexpr auto kJourneyPageLimit = std::chrono::seconds(60);

// The course's side of the bridge, kept small: what it receives goes to the
// server; the test posts through post().
const char* const kJourneyCoursePage = R"(<!doctype html><html><head><meta charset="utf-8"><title>course</title></head>
<body><iframe src="/web-unified/study-journey/frame.html"></iframe><script>
function report(kind, value) {
  fetch('/web-unified/log', {method: 'POST', keepalive: true, body: JSON.stringify({kind: kind, value: value})});
}
window.onMessage = function (text) { report('received', JSON.parse(text)); };
window.post = function (message) { window.RNWebView.postMessage(JSON.stringify(message)); };
report('loaded', location.href);
</script></body></html>)";
// Both values are typeof results, so a missing bridge is reported as the string undefined instead
// of throwing. The check on window.qt guards the second lookup in the same way.
const char* const kJourneyFramePage = R"(<!doctype html><script>
fetch('/web-unified/log', {method: 'POST', body: JSON.stringify({kind: 'frame', value: {
  bridge: typeof window.RNWebView, transport: typeof (window.qt && window.qt.webChannelTransport)}})});
</script>)";

// The login route issues its tokens for this id too, so a guest who logs in becomes the same
// member signIn() sets up by default.
const QString kJourneyMember = QStringLiteral("u1");

// Holds both servers, the window and the app state for one page model. The route handlers read the
// fields below at request time, so a test steers later answers by changing userJson, userRefusals,
// userHold or courseDelayMs.
class StudyJourneyPageTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    UpdateGuard::instance().resetForTesting();
    // The course address has a fixed host, so TLS must listen on the port that host is mapped to;
    // the plain listener can take any free port.
    const quint16 port = test::fileServerHostPort();
    ASSERT_NE(port, 0) << "the test entry maps the file server's host to a port";
    ASSERT_TRUE(pages.listen(0));
    QString error;
    ASSERT_TRUE(pages.listenTls(port, apiserver::testTlsConfiguration(), &error)) << error.toStdString();
    // A load is counted when the request arrives, before any delay, so courseLoads says that the
    // course was asked for and not that it finished loading.
    pages.route("GET", "/web-unified/study-journey/index.html", [this](const apiserver::ServerRequest&) {
      ++courseLoads;
      return apiserver::ServerReply::file(kJourneyCoursePage, "text/html; charset=utf-8").delayed(courseDelayMs);
    });
    pages.route("GET", "/web-unified/study-journey/frame.html", [](const apiserver::ServerRequest&) {
      return apiserver::ServerReply::file(kJourneyFramePage, "text/html; charset=utf-8");
    });
    // This page really exists, so a request count of zero for it means the navigation was stopped
    // and not that the address was wrong.
    pages.route("GET", "/web-unified/elsewhere.html", [](const apiserver::ServerRequest&) {
      return apiserver::ServerReply::file("<!doctype html><p>elsewhere</p>", "text/html; charset=utf-8");
    });
    // Entries keep their order of arrival, which received() and reported() rely on when a test
    // looks at the first or the last one.
    pages.route("POST", "/web-unified/log", [this](const apiserver::ServerRequest& request) {
      pageLog.push_back(Json::parse(request.rawBody.toStdString()));
      return apiserver::ServerReply::file({}, "text/plain");
    });
    // A refusal is decided before the hold. With one refusal and a hold set, the first request
    // fails at once and the second waits for release.
    server->on("GET", "/v1/auth/user", [this](const test::RecordedRequest&) {
      if (userRefusals > 0) {
        --userRefusals;
        return test::ScriptedReply::refuse(QStringLiteral("暂时无法读取用户"));
      }
      const auto reply = test::ScriptedReply::ok(userJson);
      return userHold ? reply.heldBy(userHold) : reply;
    });
    // The phone and password are not checked. The route leaves userJson alone, so a test that logs
    // in has to set the member there first.
    server->on("POST", "/v1/auth/login/phone", [this](const test::RecordedRequest&) {
      const auto tokens = server->issueTokens(std::nullopt, kJourneyMember, QStringLiteral("s-login"));
      return test::ScriptedReply::ok(Json{{"access_token", tokens.accessToken.toStdString()},
                                          {"refresh_token", tokens.refreshToken.toStdString()},
                                          {"sid", "s-login"},
                                          {"ver", 3}});
    });
    // Echoes the subjectId from the query, which lets a test see what the app added to a request
    // whose message names no subject.
    server->on("GET", "/v1/study-journey/home", [](const test::RecordedRequest& request) {
      return test::ScriptedReply::ok(Json{{"route", "home"}, {"subject", request.queryText("subjectId").toStdString()}});
    });
    configureQmlEngine(engine);
    window.resize(640, 480);
    window.show();
    // Gives the course page something to return to, so a close can be told apart from a pop too
    // many.
    router.push("/profile/settings");
  }
  void TearDown() override {
    // The model goes first, while the container and router it was built on still exist. Deferred
    // deletions are then delivered by hand and the event loop runs briefly, before the container
    // is disposed.
    model.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(10);
    container->dispose();
    UpdateGuard::instance().resetForTesting();
    ApiTestFixture::TearDown();
  }

  // Sets the member up in three places that must agree: the stored tokens, the user saved in the
  // preferences, and the server's answer. The gold is in the server's answer alone.
  void signIn(const QString& userId = kJourneyMember) {
    storeTokens(server->issueTokens(std::nullopt, userId, QStringLiteral("s-") + userId), false);
    prefs->setString(QStringLiteral("user_data"),
                     QStringLiteral(R"({"id":"%1","nickname":"小青","mobile":"13800000000"})").arg(userId));
    userJson = Json{{"id", userId.toStdString()}, {"nickname", "小青"}, {"mobile", "13800000000"}, {"gold", 5}};
  }
  // A guest here does have tokens, but they are issued without a user id, and the server answers
  // with an empty id.
  void beGuest() {
    storeTokens(server->issueTokens(), true);
    userJson = Json{{"id", ""}};
  }

  // Waits until the start-up restore has ended, so callers do not act on a user that is about to
  // be replaced.
  std::shared_ptr<CurrentUserNotifier> user() {
    auto notifier = container->read(currentUserProvider);
    EXPECT_TRUE(test::waitUntil([&] { return notifier->restored(); }));
    return notifier;
  }

  // Empty arguments stand for the plain intermediate course. The user is restored first, then the
  // route is pushed, because the model needs the id of the entry that the push creates.
  StudyJourneyPageModel& open(StudyJourneyPageModel::Limits limits = {}, QVariantMap arguments = {}) {
    user();
    if (arguments.isEmpty()) arguments = nav::studyJourneyPageArguments(*findJourneyCourse("intermediate"));
    router.pushPage(QStringLiteral("StudyJourneyPage"), arguments);
    entryId = router.visibleEntryId();
    StudyJourneyPageModel::Seams seams;
    // Builds a real controller on the test's engine and places its view in the test window, with a
    // size, so the course runs in a shown window.
    seams.factory = [this](WebViewOptions options) -> QCoro::Task<std::shared_ptr<WebViewController>> {
      auto controller = WebViewController::create(engine, std::move(options));
      controller->view()->setParentItem(window.contentItem());
      controller->view()->setSize(QSizeF(640, 480));
      co_return controller;
    };
    seams.apiBaseUrl = server->baseUrl();
    model = std::make_unique<StudyJourneyPageModel>(container, &router, arguments, true, limits, seams);
    // Hands the model the id of the router entry it belongs to, which was read right after the
    // push while that entry was the visible one.
    model->setEntryId(entryId);
    return *model;
  }

  bool until(const std::function<bool()>& condition) { return test::waitUntil(condition, kJourneyPageLimit); }
  // Ready alone is not enough here; the progress must also have reached 100.
  bool loaded() {
    return until([this] { return model->status() == "ready" && model->progress() == 100; });
  }
  // The message is pasted into the script as an object literal, so it must be valid JSON text; the
  // page's own post() turns it into a string for the bridge.
  void post(const std::string& message) {
    test::waitFor(model->controller()->runScript(
                      QStringLiteral("post(%1)").arg(QString::fromStdString(message)), kJourneyPageLimit),
                  kJourneyPageLimit);
  }
  // The test course does not announce itself, so a test decides when the bridge becomes ready, or
  // leaves this out to stay in the state before it.
  void postReady() { post(R"({"action": "studyJourneyReady"})"); }
  // The id and owner are pasted in unescaped, so they must not contain quotes. The extra key in
  // the body is there to check that it is not passed on to the server.
  void postRequest(const char* requestId, const std::string& owner) {
    post(R"({"action": "studyJourneyRequest", "data": {"requestId": ")" + std::string(requestId) +
         R"(", "path": "home", "expectedOwner": ")" + owner + R"(", "body": {"extra": 1}}})");
  }
  // What the course received of `action`, oldest first.
  std::vector<Json> received(const char* action) const {
    // The kind is tested before the action, because the value of a loaded entry is a plain string
    // and has no action to look up.
    std::vector<Json> found;
    for (const Json& entry : pageLog) {
      if (entry.value("kind", "") == "received" && entry["value"].value("action", "") == action) {
        found.push_back(entry["value"]);
      }
    }
    return found;
  }
  // Unlike received(), this returns the bare value of each entry of a kind: the address for
  // loaded, an object for frame.
  std::vector<Json> reported(const char* kind) const {
    std::vector<Json> found;
    for (const Json& entry : pageLog) {
      if (entry.value("kind", "") == kind) found.push_back(entry["value"]);
    }
    return found;
  }
  // Waits for the response with this request id and returns its data; if none comes within the
  // limit the result is null, and the caller's checks then fail.
  Json responseTo(const char* requestId) {
    Json found;
    until([&] {
      for (const Json& response : received("studyJourneyResponse")) {
        if (response["data"].value("requestId", "") == requestId) found = response["data"];
      }
      return !found.is_null();
    });
    return found;
  }
  // The log keeps connections from before a reload, so a test that expects a second one passes 2.
  // After guest and then u1, the size is 2 and the last owner is u1.
  bool connectedAs(const QString& owner, std::size_t times = 1) {
    return until([&] {
      const auto connected = received("studyJourneyConnected");
      return connected.size() >= times && connected.back()["data"].value("ownerKey", "") == owner.toStdString();
    });
  }

  // Serves the course and its log; the API calls go to the fixture's own server instead.
  apiserver::ApiHttpServer pages;
  int courseLoads = 0;
  int courseDelayMs = 0;
  std::shared_ptr<apiserver::ReplyHold> userHold;  // set: the user is answered only once released
  // Counts down by one with each refused request for the user; at zero the requests are answered
  // from userJson.
  int userRefusals = 0;
  Json userJson = Json::object();
  std::vector<Json> pageLog;
  QQmlEngine engine;
  QQuickWindow window;
  // Kept here as well as in the container, so a test can pause and resume the app itself.
  std::shared_ptr<SettableAppLifecycle> lifecycle = std::make_shared<SettableAppLifecycle>();
  std::shared_ptr<state::Container> container = std::make_shared<state::Container>(std::vector<state::Override>{
      authServiceOnClient(), currentUserWithoutAnalytics(),
      state::overrideWithValue(appLifecycleProvider, std::shared_ptr<AppLifecycle>(lifecycle))});
  AppRouter router{buildRouteTable()};
  // Declared after the engine, window, container and router it uses, so it would also be destroyed
  // before them if TearDown had not reset it.
  std::unique_ptr<StudyJourneyPageModel> model;
  int entryId = 0;
};

// Checks the rule without a page. Blanks are trimmed before anything counts: " u1 " with a phone
// number gives u1, while a blank id stays a guest even with both a nickname and a number.
TEST(StudyJourneyOwnerRules, AUserCountsOnlyWithAnIdAndAPhoneOrNickname) {
  struct Case {
    const char* name;
    std::optional<User> user;
    const char* owner;
  };
  const auto user = [](const char* id, const char* nickname, const char* mobile) {
    User u;
    u.id = QString::fromUtf8(id);
    u.nickname = QString::fromUtf8(nickname);
    u.mobile = QString::fromUtf8(mobile);
    return std::make_optional(u);
  };
  const Case cases[] = {
      {"nobody in memory", std::nullopt, "guest"},
      {"a phone number", user(" u1 ", "", "13800000000"), "u1"},
      {"a nickname", user("u1", "小青", ""), "u1"},
      {"neither", user("u1", "", ""), "guest"},
      {"only blanks", user("u1", "  ", " "), "guest"},
      {"a blank id", user("  ", "小青", "13800000000"), "guest"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StudyJourneyPageModel::quickOwnerOf(c.user), QString::fromUtf8(c.owner)) << c.name;
  }
}

TEST_F(StudyJourneyPageTest, TheCourseConnectsWithItsOwnerAndARequestIsAnsweredFromTheServer) {
  signIn();
  auto& page = open();
  EXPECT_EQ(page.entryAddress(), findJourneyCourse("intermediate")->entry());
  EXPECT_TRUE(page.holdsUpdates());
  ASSERT_TRUE(loaded());
  EXPECT_FALSE(page.loadTimerRunning());
  // The course reports its own location, so this compares the address the engine really opened
  // with the one the model announced.
  EXPECT_EQ(reported("loaded").at(0).get<std::string>(), page.entryAddress().toStdString());
  postReady();
  ASSERT_TRUE(connectedAs(kJourneyMember));
  EXPECT_EQ(received("studyJourneyConnected").at(0)["data"]["protocol"], 1);
  EXPECT_TRUE(page.host()->bridgeReady());
  EXPECT_FALSE(page.loginPromptShown());

  postRequest("r1", "u1");
  const Json answer = responseTo("r1");
  EXPECT_EQ(answer["ok"], true);
  // The posted message carries a path and no subject, so the echoed id shows that the app filled
  // it in from the course.
  EXPECT_EQ(answer["data"]["subject"], findJourneyCourse("intermediate")->subjectId.toStdString());
  // The course's own keys never reach the server.
  EXPECT_FALSE(server->requests("/v1/study-journey/home").at(0).query.hasQueryItem("extra"));
}

TEST_F(StudyJourneyPageTest, AGuestIsAskedToLogInAndSigningInReloadsTheCourse) {
  beGuest();
  auto& page = open();
  ASSERT_TRUE(until([&] { return page.loginPromptShown(); }));
  ASSERT_TRUE(loaded());
  postReady();
  ASSERT_TRUE(connectedAs("guest"));
  postRequest("g1", "guest");
  // The refusal comes from the app itself, as the zero request count below confirms.
  EXPECT_EQ(responseTo("g1")["message"], "login_required");
  EXPECT_EQ(server->requestCount("/v1/study-journey/home"), 0);
  // Taken before the login, so the later comparison shows that the page was started anew for the
  // member.
  const int generation = page.host()->pageGeneration();

  page.login();
  ASSERT_TRUE(until([&] { return router.visiblePage().page == QStringLiteral("LoginPage"); }));
  EXPECT_TRUE(page.loggingIn());
  page.login();  // a second press while logging in does nothing
  // Set before the login call, so that a read of the user from then on finds the member and not
  // the empty guest.
  userJson = Json{{"id", "u1"}, {"nickname", "小青"}, {"mobile", "13800000000"}};
  test::waitFor(user()->login(QStringLiteral("13800000000"), QStringLiteral("pw")));
  router.pop();

  // The second load arrives after the login page is popped; waiting for loggingIn to clear as well
  // makes sure the login flow has ended.
  ASSERT_TRUE(until([&] { return courseLoads == 2 && !page.loggingIn(); }));
  EXPECT_GT(page.host()->pageGeneration(), generation);
  ASSERT_TRUE(loaded());
  postReady();
  // The guest's connection is still the first one in the log, so the member's has to be the
  // second.
  ASSERT_TRUE(connectedAs(kJourneyMember, 2));
  EXPECT_FALSE(page.loginPromptShown());
}

TEST_F(StudyJourneyPageTest, ClosingTheLoginPageWithoutSigningInChangesNothing) {
  beGuest();
  auto& page = open();
  ASSERT_TRUE(loaded());
  ASSERT_TRUE(until([&] { return page.loginPromptShown(); }));
  page.login();
  ASSERT_TRUE(until([&] { return router.visiblePage().page == QStringLiteral("LoginPage"); }));
  router.pop();
  ASSERT_TRUE(until([&] { return !page.loggingIn(); }));
  // An unwanted reload cannot be waited for, so this leaves it time to happen before the count is
  // checked.
  QTest::qWait(200);
  EXPECT_EQ(courseLoads, 1);
  EXPECT_TRUE(page.loginPromptShown());
}

// Neither signIn() nor beGuest() is called, so no token is stored and the guest is settled
// locally, with no request for the user.
TEST_F(StudyJourneyPageTest, AGuestWithoutATokenIsResolvedWithoutAskingTheServer) {
  auto& page = open();
  ASSERT_TRUE(until([&] { return page.loginPromptShown(); }));
  EXPECT_EQ(page.host()->ownerKey(), QStringLiteral("guest"));
  EXPECT_EQ(server->requestCount("/v1/auth/user"), 0);
}

TEST_F(StudyJourneyPageTest, TheFirstOwnerAnswerWinsAndALaterUserIsFollowedWithoutAReload) {
  // A token without a user: the owner is asked of the server, which answers
  // only once the course has been connected as a guest.
  storeTokens(server->issueTokens(std::nullopt, kJourneyMember, QStringLiteral("s-u1")), false);
  userJson = Json{{"id", "u1"}, {"nickname", "小青"}, {"mobile", "13800000000"}};
  userRefusals = 1;  // the start-up restore finds nobody
  // Set before the page opens, yet it does not block the restore, since that request is refused
  // before the hold is looked at.
  userHold = std::make_shared<apiserver::ReplyHold>();
  StudyJourneyPageModel::Limits limits;
  // Makes the owner timer run out after 100 ms, well before the held answer, so the course starts
  // as a guest's.
  limits.owner = 100ms;
  auto& page = open(limits);
  ASSERT_TRUE(loaded());
  postReady();
  ASSERT_TRUE(connectedAs("guest"));
  // The owner timer answered first.
  ASSERT_TRUE(until([&] { return page.loginPromptShown(); }));
  // The first request is the refused restore and the second is the one being held, hence at least
  // two before the release.
  ASSERT_TRUE(until([&] { return server->requestCount("/v1/auth/user") >= 2; })) << "the user is asked for again";
  // The user arrives later: the course is told, not reloaded.
  userHold->release();
  ASSERT_TRUE(until([&] { return !received("studyJourneyAppState").empty(); }));
  EXPECT_EQ(received("studyJourneyAppState").back()["data"], (Json{{"state", "active"}, {"ownerKey", "u1"}}));
  EXPECT_EQ(page.host()->ownerKey(), kJourneyMember);
  EXPECT_FALSE(page.loginPromptShown());
  // One load in all: the change of owner reached the course as a message on the running page.
  EXPECT_EQ(courseLoads, 1);
}

TEST_F(StudyJourneyPageTest, TheOwnerFollowsWhoTheUserIsButNotTheirGold) {
  signIn();
  auto& page = open();
  ASSERT_TRUE(loaded());
  postReady();
  ASSERT_TRUE(connectedAs(kJourneyMember));
  // The counters are read once the first owner is settled, so a late first answer is not mistaken
  // for a change.
  ASSERT_TRUE(until([&] { return page.host()->ownerResolved(); }));
  const int ownerGeneration = page.host()->ownerGeneration();
  const int epoch = page.host()->requestEpoch();

  userJson["gold"] = 99;
  test::waitFor(user()->refreshUser(std::nullopt, false));
  QTest::qWait(100);
  EXPECT_EQ(page.host()->ownerGeneration(), ownerGeneration) << "a new balance resolves nothing";

  // The nickname is part of who the user is, so the owner is resolved again, but the id and
  // therefore the owner key stay the same.
  userJson["nickname"] = "小岚";
  test::waitFor(user()->refreshUser(std::nullopt, false));
  ASSERT_TRUE(until([&] { return page.host()->ownerGeneration() > ownerGeneration; }));
  EXPECT_EQ(page.host()->requestEpoch(), epoch) << "the same owner keeps its answers";

  // Back in the foreground: resolved again; still nothing to tell.
  const int beforeResume = page.host()->ownerGeneration();
  // The pause comes first so that the resume is a real change of state.
  lifecycle->set(AppLifecycleState::Paused);
  lifecycle->set(AppLifecycleState::Resumed);
  ASSERT_TRUE(until([&] { return page.host()->ownerGeneration() > beforeResume; }));
  QTest::qWait(100);
  EXPECT_TRUE(received("studyJourneyAppState").empty());
  EXPECT_EQ(courseLoads, 1);
}

TEST_F(StudyJourneyPageTest, ALeaveForAnotherHostStopsTheViewAndRetryLoadsTheEntryAgain) {
  signIn();
  auto& page = open();
  ASSERT_TRUE(loaded());
  postReady();
  ASSERT_TRUE(connectedAs(kJourneyMember));
  const int epoch = page.host()->requestEpoch();
  // Served by the same test server but under its own origin instead of the course's host, which
  // makes it a foreign address.
  const QString elsewhere = pages.tlsOrigin() + QStringLiteral("/web-unified/elsewhere.html");
  // The timeout lets the script call return before the page starts to leave; otherwise the runner
  // could lose the page it is waiting on.
  test::waitFor(page.controller()->runScript(QStringLiteral("setTimeout(() => { location.href = '%1'; }, 0)").arg(elsewhere), kJourneyPageLimit),
                kJourneyPageLimit);
  ASSERT_TRUE(until([&] { return page.status() == "error"; }));
  EXPECT_EQ(page.errorText(), StudyJourneyPageModel::kAddressChanged);
  EXPECT_FALSE(page.host()->bridgeReady());
  // The epoch moves on when the course is stopped, unlike in the nickname test, where the same
  // owner keeps it.
  EXPECT_GT(page.host()->requestEpoch(), epoch);
  QTest::qWait(200);
  EXPECT_EQ(pages.requestCount("/web-unified/elsewhere.html"), 0) << "the other host is never reached";

  page.retry();
  ASSERT_TRUE(until([&] { return courseLoads == 2; }));
  ASSERT_TRUE(loaded());
  EXPECT_EQ(page.currentUrl(), page.entryAddress());
}

// An address inside the page that is not the course's (a history entry the
// page pushed) stops the view behind the error; "重试" makes a new one.
TEST_F(StudyJourneyPageTest, AnUntrustedInPageAddressStopsTheViewBehindTheError) {
  signIn();
  auto& page = open();
  ASSERT_TRUE(loaded());
  postReady();
  ASSERT_TRUE(connectedAs(kJourneyMember));
  // Holding the pointer keeps the old controller alive after the page drops it, so its release can
  // be checked and the later comparison cannot meet a reused address.
  const std::shared_ptr<WebViewController> view = page.controller();
  // pushState changes the address without sending a request, so the page has to notice this from
  // the address itself and not from a navigation.
  test::waitFor(view->runScript(QStringLiteral("setTimeout(() => history.pushState({}, '', '/web-unified/elsewhere.html'), 0)"),
                                kJourneyPageLimit),
                kJourneyPageLimit);
  ASSERT_TRUE(until([&] { return page.status() == "error"; }));
  EXPECT_EQ(page.errorText(), StudyJourneyPageModel::kAddressChanged);
  EXPECT_EQ(page.controller(), nullptr);
  EXPECT_EQ(page.webView(), nullptr);
  EXPECT_TRUE(until([&] { return view->released(); })) << "the view behind the error is stopped";
  EXPECT_FALSE(page.loadTimerRunning());

  page.retry();
  ASSERT_TRUE(until([&] { return courseLoads == 2; }));
  ASSERT_TRUE(loaded());
  EXPECT_NE(page.controller(), view);
}

TEST_F(StudyJourneyPageTest, ACourseThatDoesNotLoadInTimeShowsTheTimeOut) {
  signIn();
  // The answer takes 3000 ms against a load limit of 300 ms, so the timer runs out first by a wide
  // margin.
  courseDelayMs = 3000;
  StudyJourneyPageModel::Limits limits;
  limits.load = 300ms;
  auto& page = open(limits);
  ASSERT_TRUE(until([&] { return page.status() == "error"; }));
  EXPECT_EQ(page.errorText(), StudyJourneyPageModel::kLoadTimedOut);
}

TEST_F(StudyJourneyPageTest, BackGoesIntoAReadyCourseAndClosesThePageOtherwiseOnce) {
  signIn();
  auto& page = open();
  ASSERT_TRUE(loaded());
  postReady();
  ASSERT_TRUE(connectedAs(kJourneyMember));
  ASSERT_TRUE(page.host()->bridgeReady());
  router.back();  // the router hands the pop to the page
  ASSERT_TRUE(until([&] { return !received("studyJourneyBack").empty(); }));
  // The entry is still there: with a ready bridge, back becomes a message to the course and not a
  // pop.
  EXPECT_EQ(router.visibleEntryId(), entryId);
  EXPECT_FALSE(received("studyJourneyBack").at(0).contains("data"));

  // The course asks to be closed twice: one pop.
  post(R"({"action": "goBack"})");
  // Sent before the first close has been waited for, so the page has to ignore the repeat itself.
  post(R"({"action": "goBack"})");
  ASSERT_TRUE(until([&] { return router.visibleEntryId() != entryId; }));
  QTest::qWait(100);
  // A second pop would have removed the settings page as well, so finding it here proves that
  // there was just one.
  EXPECT_EQ(router.visiblePage().page, QStringLiteral("SettingsPage"));
}

TEST_F(StudyJourneyPageTest, BackBeforeTheCourseIsReadyClosesThePage) {
  signIn();
  auto& page = open();
  ASSERT_TRUE(loaded());
  // The course has loaded but postReady() was not called, and loading alone does not make the
  // bridge ready.
  EXPECT_FALSE(page.host()->bridgeReady());
  router.back();
  ASSERT_TRUE(until([&] { return router.visibleEntryId() != entryId; }));
  EXPECT_TRUE(page.exiting());
  EXPECT_TRUE(received("studyJourneyBack").empty());
}

TEST_F(StudyJourneyPageTest, FramesOfTheCourseHaveNoBridge) {
  signIn();
  open();
  ASSERT_TRUE(loaded());
  ASSERT_TRUE(until([&] { return !reported("frame").empty(); }));
  // Neither the bridge object nor the web channel transport may exist in the frame, since the
  // transport alone would be enough to build a bridge.
  EXPECT_EQ(reported("frame").at(0), (Json{{"bridge", "undefined"}, {"transport", "undefined"}}));
}

TEST_F(StudyJourneyPageTest, ShowingAgainTellsTheCourseAndHidingLetsUpdatesThrough) {
  signIn();
  auto& page = open();
  ASSERT_TRUE(loaded());
  postReady();
  ASSERT_TRUE(connectedAs(kJourneyMember));
  page.setActive(false);
  EXPECT_FALSE(page.holdsUpdates());
  // The guard was reset in SetUp, so an empty guard shows that the page took its own hold away
  // when it was hidden.
  EXPECT_FALSE(UpdateGuard::instance().hasActivities());
  page.setActive(true);
  EXPECT_TRUE(page.holdsUpdates());
  ASSERT_TRUE(until([&] { return !received("studyJourneyAppState").empty(); }));
  EXPECT_EQ(received("studyJourneyAppState").at(0)["data"], (Json{{"state", "active"}, {"ownerKey", "u1"}}));
  EXPECT_EQ(courseLoads, 1);
  // The model is destroyed while active and holding updates, so its destruction has to end the
  // hold.
  model.reset();
  EXPECT_FALSE(UpdateGuard::instance().hasActivities());
}

TEST_F(StudyJourneyPageTest, AKnowledgePointOpensItsOwnEntry) {
  signIn();
  // The blanks around both values are dropped but the one inside the name stays: " kp-1 " becomes
  // "kp-1" and " 关键 路径 " becomes "关键 路径".
  auto& page = open({}, nav::studyJourneyPageArguments(*findJourneyCourse("intermediate"), QStringLiteral(" kp-1 "),
                                                       QStringLiteral(" 关键 路径 ")));
  EXPECT_EQ(page.entryAddress(),
            findJourneyCourse("intermediate")->knowledgePointEntry(QStringLiteral("kp-1"), QStringLiteral("关键 路径")));
  // The count rises in the index.html route alone, so the knowledge point's entry is the same
  // course page, opened at a different address.
  ASSERT_TRUE(until([&] { return courseLoads == 1; }));
}

}  // namespace
