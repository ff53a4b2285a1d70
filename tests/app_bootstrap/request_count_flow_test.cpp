// The requests of a session as the app's pages make them, against a test
// server: the start, a return from a practice set, a sign-out, a sign-in and
// a session the server ended each ask the server for a thing once (what did
// not change, not at all), and never with a token the server ended or with
// none.
#include <QMap>
#include <QTimer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/async/launch.h"
#include "support/api_service.h"
#include "data/areas/app_config/server_config_providers.h"
#include "data/storage/subject_providers.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_service.h"
#include "data/session/current_user_provider.h"
#include "support/routed_pages_fixture.h"
#include "support/wait.h"
#include "data/api/api_auth_hooks.h"
#include "data/areas/messages/messages_providers.h"
#include "ui/pages/auth/login_page_model.h"
#include "ui/pages/chapter_list/chapter_list_page_model.h"
#include "ui/pages/chapter_practice_nav/attempt_list_page_model.h"
#include "ui/pages/home/home_page_model.h"
#include "ui/pages/profile/profile_page_model.h"
#include "ui/pages/practice/practice_page_model.h"
#include "ui/pages/settings/settings_page_model.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kHomeStats = QStringLiteral("/v1/answers/stats/home");
const QString kUnread = QStringLiteral("/v1/notifications/unread-count");
const QString kUser = QStringLiteral("/v1/auth/user");
const QString kLogout = QStringLiteral("/v1/auth/logout");
const QString kGuest = QStringLiteral("/v1/auth/guest");
const QString kPhoneLogin = QStringLiteral("/v1/auth/login/phone");
const QString kChapterTree = QStringLiteral("/v1/chapters/list-tree");
const QString kAttempts = QStringLiteral("/v1/exams/exam/history-filtered");

// Requests by method and path ("GET /v1/...").
QMap<QString, int> countsOf(const QList<RecordedRequest>& requests) {
  QMap<QString, int> counts;
  // A key that is not there yet is inserted as 0 before the increment, so two GETs of one path end
  // up as a single entry with the value 2.
  for (const RecordedRequest& r : requests) ++counts[r.method + QLatin1Char(' ') + r.path];
  return counts;
}

// The first model of type `Model` held by an item drawn under `root`.
template <class Model>
Model* modelUnder(QQuickItem* root) {
  // Models are plain QObjects and not drawn items, so each item is asked for its direct QObject
  // children, while the recursion follows the visual tree through childItems. The walk is depth
  // first and stops at the first match; a null root gives null.
  if (!root) return nullptr;
  if (auto* model = root->findChild<Model*>(QString(), Qt::FindDirectChildrenOnly)) return model;
  for (QQuickItem* child : root->childItems()) {
    if (auto* model = modelUnder<Model>(child)) return model;
  }
  return nullptr;
}

// Builds the text appended to a failed count, one line per request in key order, so that a failure
// shows all of the phase's traffic and not only the request that was wrong.
QString describe(const QMap<QString, int>& counts) {
  QStringList lines;
  for (auto it = counts.begin(); it != counts.end(); ++it) lines << it.key() + QStringLiteral(" ×") + QString::number(it.value());
  return lines.join(QLatin1Char('\n'));
}

class RequestCountFlowTest : public test::RoutedPagesFixture {
 protected:
  // Replies, stored tokens and the stored user are put in place before showPages at the end,
  // because pages may start asking as soon as they are shown.
  void SetUp() override {
    RoutedPagesFixture::SetUp();
    const Json user{{"id", "u1"}, {"nickname", "小青"}, {"mobile", "13800000000"}};
    server->replyJson("GET", kUser, ScriptedReply::ok(user).json);
    server->on("GET", kHomeStats, [](const RecordedRequest&) { return ScriptedReply::ok(Json{{"doneCount", 1}}); });
    server->on("GET", kUnread, [](const RecordedRequest&) { return ScriptedReply::ok(Json{{"count", 0}}); });
    // Subject s1's chapters are a tree.
    server->on("POST", InitApiService::initDataPath(), [](const RecordedRequest&) {
      // The listed id is that of the current subject set below, which is what makes the chapter
      // page's useTree() true in the practice phase.
      return ScriptedReply::ok(Json{{"djsDay", 45}, {"useChapterV2Subjectids", "s1"}});
    });
    server->on("POST", kChapterTree, [](const RecordedRequest&) { return ScriptedReply::ok(Json::array()); });
    server->on("GET", kAttempts, [](const RecordedRequest&) { return ScriptedReply::ok(Json::array()); });
    // The server ends the session it is told about: its token is refused from then on.
    server->on("POST", kLogout, [this](const RecordedRequest& request) {
      // The token is noted before the server expires it. The test later checks that nothing but
      // the sign-out request itself was sent with a token in this list.
      revoked << request.bearerToken();
      server->expireAccessTokens();
      return ScriptedReply::ok();
    });
    // A guest session as the server opens one.
    server->on("POST", kGuest, [this](const RecordedRequest&) {
      const auto tokens = server->issueTokens();
      return ScriptedReply::ok(Json{{"access_token", tokens.accessToken.toStdString()},
                                    {"refresh_token", tokens.refreshToken.toStdString()},
                                    {"sid", "guest-session"},
                                    {"ver", 1}});
    });
    // A member's sign-in.
    server->on("POST", kPhoneLogin, [this](const RecordedRequest&) {
      // The member session gets its own user and session id, which tells it apart from the tokens
      // a guest session is given.
      const auto tokens = server->issueTokens(std::nullopt, QStringLiteral("u1"), QStringLiteral("member-session"));
      return ScriptedReply::ok(Json{{"access_token", tokens.accessToken.toStdString()},
                                    {"refresh_token", tokens.refreshToken.toStdString()},
                                    {"sid", "member-session"},
                                    {"ver", 1}});
    });
    // A member signed in on an earlier run.
    const auto tokens = server->issueTokens();
    storeTokens(tokens, /*guest=*/false);
    // The same user that the server returns for kUser is stored locally, so the app starts with a
    // signed-in member whose stored and fetched data agree.
    prefs->setString(QStringLiteral("user_data"), QString::fromStdString(user.dump()));

    // The overrides capture this raw pointer, so the fixture's client has to outlive the
    // container. Building the services on it sends their requests to the test server, where they
    // are counted.
    ApiClient* c = client.get();
    std::vector<state::Override> overrides;
    overrides.push_back(
        initApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<InitApiService>(*c); }));
    overrides.push_back(serverConfigFetchProvider.overrideWith(
        [c](state::Ref&) { return fetchInitData(std::make_shared<InitApiService>(*c)); }));
    overrides.push_back(
        messageApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<MessageApiService>(*c); }));
    overrides.push_back(
        questionsApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<QuestionsApiService>(*c); }));
    overrides.push_back(
        authApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<AuthApiService>(*c); }));
    overrides.push_back(authServiceOnClient());
    overrides.push_back(currentUserWithoutAnalytics());
    overrides.push_back(currentSubjectProvider.overrideWith([](state::Ref&) {
      return std::make_shared<CurrentSubjectNotifier>(Subject{QStringLiteral("s1"), QStringLiteral("中级 软件设计师"), 1});
    }));
    showPages(std::move(overrides), 900);
    // A session the server ended is dropped here, as the app root does.
    ApiAuthHooks::onAuthEvent() = [this](const QString& code) {
      // A successful refresh is also reported through this hook but leaves the session valid;
      // every other code is treated as its end.
      if (code == QLatin1String("refresh_success")) return;
      // The zero timer runs the invalidation from the event loop, after the code that reported the
      // event has returned. With the view as context, the call is dropped if the view is destroyed
      // first.
      QTimer::singleShot(0, view.get(), [this] { launch(this->user()->invalidateSession(), QStringLiteral("退出登录")); });
    };
  }

  template <class Model>
  Model* waitForModel() {
    Model* model = nullptr;
    // The predicate stores the model as it finds it. On a timeout the expectation fails without
    // stopping the test and null is returned, so callers assert the result before using it.
    EXPECT_TRUE(test::waitUntil([&] { return (model = modelUnder<Model>(view.get())) != nullptr; }));
    return model;
  }
  // The home figures shown, and nothing more on its way.
  void waitForHomeFigures() {
    auto* home = waitForModel<HomePageModel>();
    ASSERT_TRUE(home);
    // The 1 is the doneCount of the scripted stats reply. Settling afterwards lets a late
    // duplicate request arrive while the phase is still being counted.
    EXPECT_TRUE(test::waitUntil([&] { return home->progressText() == QStringLiteral("1/5"); }));
    settle();
  }
  std::shared_ptr<CurrentUserNotifier> user() { return bootstrap->sharedContainer()->read(currentUserProvider); }
  // Long enough for a request that a change starts late to arrive.
  static void settle() { QTest::qWait(400); }

  // Access tokens the server received with a sign-out, filled by the kLogout handler.
  QStringList revoked;
  QStringList ended;  // tokens of sessions the server ended without the app's word
};

TEST_F(RequestCountFlowTest, StartReturnToHomeAndSignOutAskEachThingOnce) {
  // One step of the session with what it may ask for. The loop at the end clears the server's
  // record, runs act, then checks the lists, whose entries must have the "METHOD path" form that
  // countsOf uses as keys. An act may clear the record again, so that only its last part is
  // counted.
  struct Phase {
    std::string what;
    std::function<void()> act;
    QStringList once;   // requests that must go exactly once
    QStringList never;  // requests for what did not change
  };
  const QString initData = QStringLiteral("POST ") + InitApiService::initDataPath();
  const QString homeStats = QStringLiteral("GET ") + kHomeStats;
  const QString unread = QStringLiteral("GET ") + kUnread;
  // Back from a practice set: the figures that count answers once; the
  // unread count and the start-up data did not change.
  auto leavePractice = [&](const QString& backOn) {
    // An ASSERT inside a lambda returns from that lambda alone. A fatal failure here is recorded,
    // but the phase that called it and the loop over the phases go on.
    auto* practiceScreen = waitForModel<PracticePageModel>();
    ASSERT_TRUE(practiceScreen);
    ASSERT_TRUE(test::waitUntil([&] { return practiceScreen->status() != QLatin1String("loading"); }));
    settle();
    // What the practice page asked for while opening is dropped here, so the phase counts just the
    // requests caused by going back.
    server->clearRequests();
    practiceScreen->back();
    ASSERT_TRUE(test::waitUntil([&] { return bootstrap->router()->visiblePage().page == backOn; }));
    // Home's model is looked up even when the attempt page is the one visible, so home has to be
    // still in the view's item tree beneath it.
    waitForHomeFigures();
  };
  // A page opened from home, and the way back.
  auto openFromHome = [&](const QString& location) {
    // The location is captured by value because the phase runs long after this lambda has
    // returned. The name is left empty and filled in by the loop that adds the phase.
    return Phase{"", [&, location] {
                   bootstrap->router()->push(location);
                   settle();
                 }, {}, {}};
  };
  // A template that is copied for each stop of the tour. Start-up data must not be fetched again,
  // while home's own figures are left to the general limit of one request each.
  const Phase backHome{"", [&] {
                         bootstrap->router()->go(QStringLiteral("/home"));
                         waitForHomeFigures();
                       }, {}, {initData}};
  std::vector<Phase> phases = {
      {"the start", [&] { waitForHomeFigures(); }, {initData, homeStats}, {}}};
  // A tour of five pages, each step asking for what it shows once.
  for (const char* location : {"/question_bank/subject/s1", "/knowledge_point_practice", "/question_bank/past_papers",
                               "/practice_history", "/message"}) {
    Phase open = openFromHome(QString::fromLatin1(location));
    open.what = location;
    phases.push_back(open);
    // Each stop adds two phases, opening and return, so the five locations give ten phases after
    // the start.
    Phase back = backHome;
    back.what = "back home";
    phases.push_back(back);
  }
  // These phases run in order and build on each other: the sign-out needs the member of the start,
  // the sign-in begins on the profile page the sign-out leads to, and the last phase ends the
  // member session the sign-in opened. Moving or removing one breaks those after it.
  const Phase rest[] = {
      {"a return from a practice set begun on a chapter's attempt page",
       [&] {
         bootstrap->router()->push(QStringLiteral("/question_bank/subject/s1"));
         auto* chapters = waitForModel<ChapterListPageModel>();
         ASSERT_TRUE(chapters);
         // Both conditions are needed: the page must have learned from the start-up data that s1
         // uses the tree, and its list must have finished loading, before a chapter is opened.
         ASSERT_TRUE(test::waitUntil([&] { return chapters->useTree() && chapters->status() != QLatin1String("loading"); }));
         chapters->openChapter(QStringLiteral("c1"), QStringLiteral("第一章"));
         auto* attempts = waitForModel<AttemptListPageModel>();
         ASSERT_TRUE(attempts);
         ASSERT_TRUE(test::waitUntil([&] { return attempts->status() != QLatin1String("loading"); }));
         attempts->start();
         // The stack is now home, chapter list, attempt list and practice. Going back shows the
         // attempt list, yet the pages below refresh too, which is why the tree and the home
         // figures are expected once alongside the attempts.
         leavePractice(QStringLiteral("AttemptListPage"));
       },
       {homeStats, QStringLiteral("POST ") + kChapterTree, QStringLiteral("GET ") + kAttempts},
       {unread, initData}},
      {"a return to home from a practice set",
       [&] {
         // Going home first drops the chapter and attempt pages of the phase before, so the
         // practice page pushed next lies directly on home.
         bootstrap->router()->go(QStringLiteral("/home"));
         bootstrap->router()->push(
             QStringLiteral("/question_bank/subject/s1/chapter/c1/practice?name=%E7%AC%AC%E4%B8%80%E7%AB%A0"));
         leavePractice(QStringLiteral("HomePage"));
       },
       {homeStats},
       {unread, initData}},
      {"a sign-out from the settings",
       [&] {
         bootstrap->router()->go(QStringLiteral("/profile/settings"));
         auto* settings = waitForModel<SettingsPageModel>();
         ASSERT_TRUE(settings);
         settle();
         // The requests made by opening the settings page have settled and are dropped, so the
         // sign-out is counted alone.
         server->clearRequests();
         settings->confirmSignOut();
         ASSERT_TRUE(test::waitUntil([&] { return bootstrap->router()->path() == QStringLiteral("/profile"); }));
         // The sign-out is not over when the route changes: the app then opens a guest session,
         // and this request has to arrive before the counts are taken.
         ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kGuest) > 0; }));
         settle();
       },
       {QStringLiteral("POST ") + kLogout, QStringLiteral("POST ") + kGuest},
       {}},
      {"a sign-in from the profile page",
       [&] {
         // There is no navigation here; the phase relies on the sign-out having left the router on
         // the profile page.
         auto* profile = waitForModel<ProfilePageModel>();
         ASSERT_TRUE(profile);
         settle();
         server->clearRequests();
         profile->signInFromBanner();
         auto* login = waitForModel<LoginPageModel>();
         ASSERT_TRUE(login);
         login->setPhone(QStringLiteral("13800000000"));
         login->setPassword(QStringLiteral("secret-1"));
         // The scripted sign-in handler ignores the request body, so the phone and password only
         // need to get past the login page.
         login->login();
         ASSERT_TRUE(test::waitUntil([&] { return bootstrap->router()->path() == QStringLiteral("/profile"); }));
         // The route and the user state are waited for separately, so neither has to change first.
         ASSERT_TRUE(test::waitUntil([&] { return user()->signedIn(); }));
         settle();
       },
       {QStringLiteral("POST ") + kPhoneLogin, QStringLiteral("GET ") + kUser},
       {}},
      {"a session the server ended",
       [&] {
         bootstrap->router()->go(QStringLiteral("/home"));
         waitForHomeFigures();
         server->clearRequests();
         // Signed in elsewhere: the access token is refused and so is its refresh.
         const auto memberToken = test::waitFor(SecureStorageService::getAccessToken());
         ASSERT_TRUE(memberToken && !memberToken->isEmpty());
         // Listing the token here makes the loop leave out requests sent with it. Unlike the
         // tokens in revoked, the app could not know beforehand that this one had been ended.
         ended << *memberToken;
         server->expireAccessTokens();
         // Expiring the access token alone would be mended by a refresh. With the refresh rejected
         // as well, the client reports the end of the session through the hook set in SetUp.
         server->rejectRefresh(QStringLiteral("session_revoked"));
         // Nothing on the page is due to ask the server by itself, so invalidating the unread
         // count forces one request that runs into the dead token.
         bootstrap->sharedContainer()->invalidate(unreadMessageCountProvider);
         ASSERT_TRUE(test::waitUntil([&] { return !user()->signedIn(); }));
         ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kGuest) > 0; }));
         settle();
       },
       {QStringLiteral("POST ") + kGuest},
       {}},
  };
  for (const Phase& phase : rest) phases.push_back(phase);
  for (const Phase& phase : phases) {
    SCOPED_TRACE(phase.what);
    server->clearRequests();
    phase.act();
    // What the server refused because it had ended the session is asked for
    // again under the new one.
    auto requests = server->requests();
    // Suppose the unread count is asked with the ended token, refused, and asked again as a guest.
    // Without this removal it would count as 2 and break the limit of one; with it, only the
    // guest's request remains.
    requests.removeIf([&](const RecordedRequest& r) { return ended.contains(r.bearerToken()); });
    const auto counts = countsOf(requests);
    const QString all = describe(counts);
    for (const QString& request : phase.once) {
      // A key that is absent reads as 0, so a request that was never sent fails here just as a
      // repeated one does.
      EXPECT_EQ(counts.value(request), 1) << request.toStdString() << "\n" << all.toStdString();
    }
    for (const QString& request : phase.never) {
      EXPECT_EQ(counts.value(request), 0) << request.toStdString() << "\n" << all.toStdString();
    }
    for (auto it = counts.begin(); it != counts.end(); ++it) {
      // The limit also covers requests that a phase does not list, so a new duplicate is caught
      // without naming it anywhere.
      EXPECT_LE(it.value(), 1) << it.key().toStdString() << "\n" << all.toStdString();
    }
    for (const RecordedRequest& r : requests) {
      // Requests that open or renew a session are exempt, as they need not carry a valid access
      // token. The sign-out is exempt because its own token is the one its handler puts in
      // revoked, so it would fail the check below.
      const bool signIn = r.path == kGuest || r.path == kPhoneLogin || r.path == QStringLiteral("/v1/auth/refresh");
      if (signIn || r.path == kLogout) continue;
      EXPECT_FALSE(r.bearerToken().isEmpty()) << "sent with no token: " << (r.method + ' ' + r.path).toStdString();
      EXPECT_FALSE(revoked.contains(r.bearerToken()))
          << "sent on the ended session: " << (r.method + ' ' + r.path).toStdString();
    }
  }
  // Only the kLogout handler adds to this list, so a size of 1 also shows that the session ended
  // by the server was dropped without a sign-out request.
  EXPECT_EQ(revoked.size(), 1) << "the server was told of the sign-out";
}

}  // namespace
}  // namespace pellbrook
