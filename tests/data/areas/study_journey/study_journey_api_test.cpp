/*
 * Runs StudyJourneyApi against a local scripted server and checks what it sends, how a reply
 * becomes data or an exception, and how running calls are stopped. The api is built from two
 * callbacks: one hands out the current session, the other opens an activity on the UpdateGuard
 * singleton and returns the function that closes it. Tests change the session or replace the api,
 * then mostly go through one helper that flattens the thrown types to a string, so that outcomes
 * compare as text. The guard is shared by the whole process, so it is reset on both sides of each
 * test.
 */
#include "data/areas/study_journey/study_journey_api.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

#include "core/study_journey/journey_errors.h"
#include "data/api/api_endpoint_config.h"
#include "services/update/update_guard.h"
#include "support/static_file_server.h"
#include "support/test_api_server.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using namespace std::chrono_literals;
using test::ScriptedReply;

const QString kMember = QStringLiteral("u-member");
const std::string kSubject = "b2ed38d519d9404db3f88ab8e58f1fa4";

// Every test starts with a signed-in member, a fresh server and an api that points at it. The
// server is declared before the api, so it is still there while the api is torn down.
class StudyJourneyApiTest : public ::testing::Test {
 protected:
  test::TestApiServer server;
  JourneySession session;
  std::unique_ptr<StudyJourneyApi> api;

  void SetUp() override {
    UpdateGuard::instance().resetForTesting();
    // The token is issued to the same user that requestOf names as owner by default; a request for
    // anyone else counts as needing a login.
    session = {kMember, server.issueTokens(std::nullopt, kMember, QStringLiteral("s-1")).accessToken, false};
    api = makeApi(server.baseUrl());
  }
  void TearDown() override {
    // The api goes first, so that a release its destruction may trigger happens before the guard
    // is reset and not after.
    api.reset();
    UpdateGuard::instance().resetForTesting();
  }

  // The default of 15 s lies well above the 5 s delays scripted below, so only a test that passes
  // a shorter timeout can run into it.
  std::unique_ptr<StudyJourneyApi> makeApi(const QString& baseUrl, std::chrono::milliseconds timeout = 15s) {
    StudyJourneyApiOptions options;
    options.baseUrl = baseUrl;
    options.timeout = timeout;
    // Called to open an activity; the returned function carries that activity's handle, so two
    // overlapping requests each end their own and not the other's.
    options.holdUpdates = [] {
      UpdateGuard& guard = UpdateGuard::instance();
      const auto activity = guard.beginActivity();
      return std::function<void()>([activity] { UpdateGuard::instance().endActivity(activity); });
    };
    // Reads the member each time it is called, so a test can change session and have the next
    // request see it without building a new api.
    JourneySessionProvider provider = [this]() -> QCoro::Task<JourneySession> {
      const JourneySession current = session;  // a copy: co_return would move from the member
      co_return current;
    };
    return std::make_unique<StudyJourneyApi>(provider, options);
  }

  // The path is relative to /v1/study-journey/. The owner is the user the request is made for,
  // which may differ from the user of the session.
  static JourneyRequest requestOf(const char* path, Json body = Json{{"subjectId", kSubject}},
                                  const QString& owner = kMember) {
    return JourneyRequest{QStringLiteral("r1"), QString::fromLatin1(path), owner, std::move(body)};
  }

  // The words the request failed with: "login_required", a state error's
  // message, or "" when it succeeded.
  QString failureOf(const JourneyRequest& request, Json* data = nullptr) {
    // The specific exceptions are caught ahead of JourneyStateError, because a handler for a base
    // class placed first would take them too. On failure data keeps whatever it held before.
    try {
      const Json result = test::waitFor(api->request(request));
      if (data) *data = result;
      return {};
    } catch (const JourneyLoginRequired&) {
      return QStringLiteral("login_required");
    } catch (const JourneyCourseUnavailable& error) {
      return QStringLiteral("unavailable course: ") + error.message();
    } catch (const JourneyStateError& error) {
      return error.message();
    }
  }
};

TEST_F(StudyJourneyApiTest, AGetSendsTheBodyAsQueryWithTheBearerTokenAndAPostTheJsonBody) {
  // Each handler overwrites this record, so the expectations after a call always look at the
  // latest request.
  test::RecordedRequest seen;
  server.on("GET", "/v1/study-journey/search", [&](const test::RecordedRequest& r) {
    seen = r;
    return ScriptedReply::ok(Json{{"hits", 2}});
  });
  Json data;
  // The text holds characters that have a meaning in a query: an unescaped & would split it into
  // another item, = would look like a separator and + could be read as a space.
  EXPECT_EQ(failureOf(requestOf("search", Json{{"subjectId", kSubject}, {"q", "a&b=c 进程+"}, {"limit", 20}}), &data), "");
  EXPECT_EQ(data, Json({{"hits", 2}}));
  EXPECT_EQ(seen.header("Authorization"), QStringLiteral("Bearer ") + *session.accessToken);
  EXPECT_EQ(seen.header("Content-Type"), QStringLiteral("application/json"));
  EXPECT_EQ(seen.query.queryItemValue("subjectId"), QString::fromStdString(kSubject));
  EXPECT_EQ(seen.query.queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("a&b=c 进程+"));
  EXPECT_EQ(seen.query.queryItemValue("limit"), QStringLiteral("20"));
  // Three body fields give exactly three items, which shows that the & inside q did not start a
  // fourth.
  EXPECT_EQ(seen.query.queryItems().size(), 3);

  // A JourneyRequest names no HTTP method, so it is the path events/batch that makes the api send
  // this one as a POST.
  const Json events{{"subjectId", kSubject}, {"deviceId", "device-01"}, {"events", Json::array({Json{{"t", 1}}})}};
  server.on("POST", "/v1/study-journey/events/batch", [&](const test::RecordedRequest& r) {
    seen = r;
    return ScriptedReply::ok(Json{{"accepted", 1}});
  });
  EXPECT_EQ(failureOf(requestOf("events/batch", events)), "");
  EXPECT_FALSE(seen.encrypted) << "the body is sent as plain JSON";
  EXPECT_EQ(seen.body, events);
  EXPECT_TRUE(seen.query.isEmpty());

  // The handler echoes the matched segment, so the dot in intro.1 has to arrive unchanged.
  server.on("GET", "/v1/study-journey/lessons/:name", [&](const test::RecordedRequest& r) {
    seen = r;
    return ScriptedReply::ok(Json{{"lesson", toStd(r.param("name"))}});
  });
  EXPECT_EQ(failureOf(requestOf("lessons/intro.1"), &data), "");
  EXPECT_EQ(data, Json({{"lesson", "intro.1"}}));
}

TEST_F(StudyJourneyApiTest, EachReplyIsReadByTheEnvelopeRulesAndStatus) {
  const QString closed = QStringLiteral("该科目暂未开放学习旅程");
  // An empty failure means the call must succeed, and only then is data compared.
  struct Case {
    const char* name;
    const char* path;
    ScriptedReply reply;
    QString failure;
    Json data;
  };
  const QString unavailable = journey_texts::kUnavailable;
  const QString login = QStringLiteral("login_required");
  // A code outranks the success flag: success false with code 0 still yields 5. A refusal whose
  // message asks for a login becomes login_required, but only with a good status: the 500 carrying
  // such a text stays unavailable, and the 404 fails in spite of code 0. For bootstrap the userId
  // must equal the request's owner, so a missing user, another user or a list all end in
  // login_required.
  const Case cases[] = {
      {"a sealed envelope", "home", ScriptedReply::ok(Json{{"a", 1}}), "", Json{{"a", 1}}},
      {"capitalised keys", "home", ScriptedReply::plain(Json{{"Success", true}, {"Data", {1, 2}}}), "", Json{1, 2}},
      {"code 0 beats a false flag", "home", ScriptedReply::plain(Json{{"success", false}, {"code", 0}, {"data", 5}}), "",
       Json(5)},
      {"code 1", "home", ScriptedReply::plain(Json{{"success", false}, {"code", 1}, {"msg", "失败"}}), unavailable, Json()},
      {"a closed course", "home", ScriptedReply::refuse(closed), QStringLiteral("unavailable course: ") + closed, Json()},
      {"a login message", "home", ScriptedReply::plain(Json{{"Code", 3}, {"Message", "请重新登录"}}), login, Json()},
      {"an unauthorised message", "home", ScriptedReply::refuse(QStringLiteral("未授权访问")), login, Json()},
      {"a list", "home", ScriptedReply::plain(Json::array({1})), unavailable, Json()},
      {"no JSON", "home", ScriptedReply::bytes("<html>"), unavailable, Json()},
      {"an envelope that does not open", "home", ScriptedReply::plain(Json{{"encrypted", "bm90IGl0"}}), unavailable, Json()},
      {"401", "home", ScriptedReply::authError(QStringLiteral("access_expired")), login, Json()},
      {"500 with a login text", "home", ScriptedReply::plain(Json{{"code", 1}, {"msg", "请先登录"}}, 500), unavailable, Json()},
      {"404", "home", ScriptedReply::plain(Json{{"code", 0}}, 404), unavailable, Json()},
      {"the owner's bootstrap", "bootstrap", ScriptedReply::ok(Json{{"userId", toStd(kMember)}}), "",
       Json{{"userId", toStd(kMember)}}},
      {"another user's bootstrap", "bootstrap", ScriptedReply::ok(Json{{"userId", "u-other"}}), login, Json()},
      {"a bootstrap without user", "bootstrap", ScriptedReply::ok(Json::object()), login, Json()},
      {"a bootstrap that is a list", "bootstrap", ScriptedReply::ok(Json::array()), login, Json()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same route is registered again on every round; the newest handler has to win for the
    // case's own reply to be served.
    server.on("GET", QStringLiteral("/v1/study-journey/") + c.path, [&c](const test::RecordedRequest&) { return c.reply; });
    Json data;
    EXPECT_EQ(failureOf(requestOf(c.path), &data), c.failure);
    if (c.failure.isEmpty()) {
      EXPECT_EQ(data, c.data);
    }
    // Checked after successes and failures alike: whichever way a call ends, it must close its
    // activity and leave the in-flight count.
    EXPECT_FALSE(UpdateGuard::instance().hasActivities());
    EXPECT_EQ(api->requestsInFlight(), 0);
  }
}

TEST_F(StudyJourneyApiTest, ARedirectIsNotFollowed) {
  test::StaticFileServer files;
  ASSERT_TRUE(files.listen());
  files.setHandler([](const test::StaticFileRequest& request) {
    // The redirect target answers with a valid envelope, so following it would show up as a
    // success and a second request.
    if (request.target.contains("/review")) {
      return test::StaticFileResponse{200, {{"Content-Type", "application/json"}}, R"({"code":0,"data":1})"};
    }
    test::StaticFileResponse moved{302};
    moved.withHeader("Location", "/qlv4/v1/study-journey/review");
    return moved;
  });
  api = makeApi(QString::fromLatin1(files.origin()) + QStringLiteral("/qlv4"));
  EXPECT_EQ(failureOf(requestOf("home")), journey_texts::kUnavailable);
  EXPECT_EQ(files.requests().size(), 1);
}

TEST_F(StudyJourneyApiTest, ACallPastItsTimeOutOrCancelledEndsUnavailableAndReleasesTheUpdateGuard) {
  // 300 ms against a reply held back for 5000 ms, so the timeout is certain to come first.
  api = makeApi(server.baseUrl(), 300ms);
  server.on("GET", "/v1/study-journey/home", [](const test::RecordedRequest&) { return ScriptedReply::ok().delayed(5'000); });
  EXPECT_EQ(failureOf(requestOf("home")), journey_texts::kUnavailable);
  EXPECT_FALSE(UpdateGuard::instance().hasActivities());

  // Back to the long timeout, so that cancel is what ends the next two calls.
  api = makeApi(server.baseUrl());
  auto one = api->request(requestOf("home"));
  auto two = api->request(requestOf("home"));
  // The server still counts the call that timed out, hence 1 + 2 = 3. Waiting for the arrivals
  // makes sure cancel meets requests that are really under way.
  ASSERT_TRUE(test::waitUntil([&] { return server.requestCount("/v1/study-journey/home") >= 3; }));
  EXPECT_TRUE(UpdateGuard::instance().hasActivities());
  EXPECT_EQ(api->requestsInFlight(), 2);
  api->cancel();
  // Both tasks are awaited, since one cancel has to end every running call and not just the
  // latest.
  for (auto* task : {&one, &two}) {
    try {
      test::waitFor(std::move(*task));
      ADD_FAILURE() << "a cancelled call succeeded";
    } catch (const JourneyStateError& error) {
      EXPECT_EQ(error.message(), journey_texts::kUnavailable);
    }
  }
  EXPECT_EQ(api->requestsInFlight(), 0);
  EXPECT_FALSE(UpdateGuard::instance().hasActivities());
}

TEST_F(StudyJourneyApiTest, AfterDisposeARequestStopsBeforeReachingTheServer) {
  server.on("GET", "/v1/study-journey/home", [](const test::RecordedRequest&) { return ScriptedReply::ok().delayed(5'000); });
  auto running = api->request(requestOf("home"));
  ASSERT_TRUE(test::waitUntil([&] { return server.requestCount("/v1/study-journey/home") == 1; }));
  // Dispose has two effects: the running call ends with an exception, and a later one fails with
  // kStopped before anything is sent, so the server's count stays at 1.
  api->dispose();
  EXPECT_THROW(test::waitFor(std::move(running)), JourneyStateError);
  EXPECT_EQ(failureOf(requestOf("home")), journey_texts::kStopped);
  EXPECT_EQ(server.requestCount("/v1/study-journey/home"), 1);
  EXPECT_FALSE(UpdateGuard::instance().hasActivities());
}

TEST_F(StudyJourneyApiTest, WithoutABaseItTakesTheResolvedAddressElseTheFallback) {
  const QByteArray saved = qgetenv("PELLBROOK_API_BASE_URL");
  JourneySessionProvider none = []() -> QCoro::Task<JourneySession> { co_return JourneySession{}; };
  ApiEndpointConfig::resetForTesting();
  qputenv("PELLBROOK_API_BASE_URL", "https://api.example.com/qlv4/");
  EXPECT_EQ(StudyJourneyApi(none).baseUrl(), ApiEndpointConfig::syncFallbackBaseUrl()) << "none resolved yet";
  // The environment is read here, not when an api is constructed; until then the fallback address
  // is used.
  test::waitFor(ApiEndpointConfig::initialize());
  // Changing the variable after initialize must have no effect: the first address stays, without
  // its trailing slash.
  qputenv("PELLBROOK_API_BASE_URL", "https://other.example.com/qlv4");
  EXPECT_EQ(StudyJourneyApi(none).baseUrl(), QStringLiteral("https://api.example.com/qlv4"));
  qputenv("PELLBROOK_API_BASE_URL", saved);
  ApiEndpointConfig::resetForTesting();
}

TEST_F(StudyJourneyApiTest, AGuestOrAnotherOwnerNeverReachesTheServer) {
  // The server would answer with success, so a login_required below can only come from the check
  // made before sending.
  server.on("GET", "/v1/study-journey/home", [](const test::RecordedRequest&) { return ScriptedReply::ok(); });
  session.guest = true;
  EXPECT_EQ(failureOf(requestOf("home")), QStringLiteral("login_required"));
  session.guest = false;
  EXPECT_EQ(failureOf(requestOf("home", Json{{"subjectId", kSubject}}, QStringLiteral("u-other"))),
            QStringLiteral("login_required"));
  EXPECT_EQ(server.requestCount("/v1/study-journey/home"), 0);
}

}  // namespace
}  // namespace pellbrook
