/*
 * Checks how settings sent by the server are laid over built-in defaults. Parsers turn loosely
 * typed JSON into a countdown text, a flag and a list of ids, each keeping the value already held
 * when the input is unusable. ServerConfigNotifier starts from the defaults, runs the fetch it was
 * given and applies the reply only if it reports success. The tests go from the parsers to the
 * notifier with scripted fetches, then to the provider in a container, and last to real requests
 * against a test server.
 */
#include "data/areas/app_config/server_config_providers.h"

#include <gtest/gtest.h>

#include <QTest>

#include "core/errors/app_error.h"
#include "core/state/container.h"
#include "data/areas/catalogue/init_api_service.h"
#include "support/api_test_fixture.h"
#include "support/qt_printers.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using namespace server_config_parsers;

// A value that no input below produces by itself, so seeing it proves the fallback was taken.
const QString kPrevious = QStringLiteral("99天");

TEST(ServerConfigParsers, ExamCountdown) {
  struct Case {
    Json value;
    QString expected;
  };
  // Numbers are cut before the check against zero, so 0.9 becomes 0 and counts as ended, while
  // 15.9 shows 15 days. 6.6e31 does not fit a 64-bit integer and keeps the previous text. Text
  // holding a whole number is treated like that number; other text, "15.5" included, is shown
  // trimmed.
  const std::vector<Case> cases = {
      {Json(), kPrevious},
      {Json(0), QStringLiteral("已结束")},
      {Json(-3), QStringLiteral("已结束")},
      {Json(0.9), QStringLiteral("已结束")},
      {Json(15), QStringLiteral("15天")},
      {Json(15.9), QStringLiteral("15天")},
      {Json(6.6e31), kPrevious},
      {Json(-6.6e31), kPrevious},
      {Json("15"), QStringLiteral("15天")},
      {Json(" 15 "), QStringLiteral("15天")},
      {Json("-3"), QStringLiteral("已结束")},
      {Json("15.5"), QStringLiteral("15.5")},
      {Json("  考试延期  "), QStringLiteral("考试延期")},
      {Json(""), kPrevious},
      {Json("   "), kPrevious},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseExamCountdown(c.value, kPrevious), c.expected) << c.value.dump();
  }
}

TEST(ServerConfigParsers, Bool) {
  struct Case {
    Json value;
    bool current;
    bool expected;
  };
  // "yes" appears with both current values to show that unknown text keeps whichever is held. The
  // number 1 does not switch the flag on, although the text "1" does.
  const std::vector<Case> cases = {
      {Json(true), false, true},   {Json(false), true, false},  {Json("1"), false, true},
      {Json(" TRUE "), false, true}, {Json("0"), true, false},  {Json("false"), true, false},
      {Json("yes"), false, false}, {Json("yes"), true, true},   {Json(1), false, false},
      {Json(), true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseBool(c.value, c.current), c.expected) << c.value.dump() << " current " << c.current;
  }
}

TEST(ServerConfigParsers, SubjectIds) {
  const QStringList current = {QStringLiteral("keep")};
  struct Case {
    Json value;
    QStringList expected;
  };
  // Text is split at commas, and blank entries are dropped from text and arrays alike. If no id
  // remains the current list stays, so an empty value cannot clear it. A bare number becomes a
  // list of one id.
  const std::vector<Case> cases = {
      {Json(" a1 , ,b2 "), {QStringLiteral("a1"), QStringLiteral("b2")}},
      {Json::array({" a1", "", "b2 "}), {QStringLiteral("a1"), QStringLiteral("b2")}},
      {Json::array({12, "x"}), {QStringLiteral("12"), QStringLiteral("x")}},
      {Json::array(), current},
      {Json(""), current},
      {Json(" , "), current},
      {Json(), current},
      {Json(42), {QStringLiteral("42")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseSubjectIds(c.value, current), c.expected) << c.value.dump();
  }
}

TEST(ServerConfig, DefaultsCountDownToTheExamDay) {
  const QDate exam = ServerConfig::builtInExamDate();
  // The table below is worked out from this day, so a new exam date means new rows as well.
  EXPECT_EQ(exam, QDate(2026, 5, 23));
  struct Case {
    QDateTime now;
    QString expected;
  };
  // Only whole days up to midnight at the start of the exam day count. One second past midnight on
  // 13 May turns 10 days into 9, and at noon on 22 May the remaining 12 hours make 0 days, which
  // reads as ended.
  const std::vector<Case> cases = {
      {QDateTime(QDate(2026, 5, 13), QTime(0, 0)), QStringLiteral("10天")},
      {QDateTime(QDate(2026, 5, 13), QTime(0, 0, 1)), QStringLiteral("9天")},
      {QDateTime(QDate(2026, 5, 22), QTime(0, 0)), QStringLiteral("1天")},
      {QDateTime(QDate(2026, 5, 22), QTime(12, 0)), QStringLiteral("已结束")},
      {QDateTime(QDate(2026, 6, 1), QTime(9, 0)), QStringLiteral("已结束")},
  };
  for (const auto& c : cases) {
    const ServerConfig config = ServerConfig::defaults(c.now);
    EXPECT_EQ(config.examCountdown, c.expected) << c.now.toString().toStdString();
    EXPECT_EQ(config.examDate, exam);
    EXPECT_EQ(config.chapterTreeSubjectIds, ServerConfig::builtInChapterTreeSubjectIds());
    EXPECT_FALSE(config.showsVideoAndReviewRewards);
  }
}

// The coroutine reads body through the closure, not from a copy in its own frame, so the callable
// has to outlive the running task.
ServerConfigFetch replying(Json body) {
  return [body]() -> QCoro::Task<Json> { co_return body; };
}

TEST(ServerConfigNotifier, AppliesOnlyASuccessfulReply) {
  const ServerConfig initial = ServerConfig::defaults(QDateTime(QDate(2026, 5, 1), QTime(8, 0)));
  struct Case {
    const char* what;
    ServerConfigFetch fetch;
    ServerConfig expected;
  };
  // Only the boolean true counts as success; the text "true" does not, even though the flag itself
  // may arrive as text. In the failure case the co_return after the throw makes the lambda a
  // coroutine, so the error surfaces through the task and not at the call.
  const std::vector<Case> cases = {
      {"success",
       replying({{"success", true}, {"djsDay", 5}, {"showHideInfo", "1"}, {"useChapterV2Subjectids", "x, y"}}),
       initial.copyWith(QStringLiteral("5天"), true, QStringList{QStringLiteral("x"), QStringLiteral("y")})},
      {"success without values", replying({{"success", true}}), initial},
      {"no success key", replying({{"djsDay", 5}, {"showHideInfo", true}}), initial},
      {"success false", replying({{"success", false}, {"djsDay", 5}}), initial},
      {"success as text", replying({{"success", "true"}, {"djsDay", 5}}), initial},
      {"not an object", replying(Json::array({1})), initial},
      {"no server", replying(Json()), initial},
      {"failure", []() -> QCoro::Task<Json> { throw SocketError(QStringLiteral("connection refused")); co_return Json(); },
       initial},
  };
  for (const auto& c : cases) {
    ServerConfigNotifier notifier(c.fetch, initial);
    EXPECT_EQ(notifier.state(), initial) << c.what << ": starts with the defaults";
    // The reply is applied from the event loop, not in the constructor. The second round runs work
    // that the first one queued.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(notifier.state(), c.expected) << c.what;
  }
}

TEST(ServerConfigNotifier, FetchesOncePerContainer) {
  // Shared by the fetches of both containers, so the count runs on across the simulated restart.
  auto fetches = std::make_shared<int>(0);
  auto makeContainer = [fetches] {
    return std::make_unique<state::Container>(std::vector<state::Override>{
        serverConfigFetchProvider.overrideWith([fetches](state::Ref&) -> ServerConfigFetch {
          return [fetches]() -> QCoro::Task<Json> {
            ++*fetches;
            co_return Json{{"success", true}, {"showHideInfo", true}};
          };
        })});
  };
  auto container = makeContainer();
  auto first = container->read(serverConfigProvider);
  ASSERT_TRUE(test::waitUntil([&] { return first->state().showsVideoAndReviewRewards; }));
  // A second read returns the same notifier. The events processed next give an unwanted extra
  // fetch the chance to show up in the count.
  EXPECT_EQ(container->read(serverConfigProvider), first);
  QCoreApplication::processEvents();
  EXPECT_EQ(*fetches, 1);

  // A new container holds its own notifier and therefore fetches again, bringing the shared count
  // to 2.
  auto restarted = makeContainer();
  auto second = restarted->read(serverConfigProvider);
  ASSERT_TRUE(test::waitUntil([&] { return second->state().showsVideoAndReviewRewards; }));
  EXPECT_EQ(*fetches, 2);
}

class ServerConfigFetchTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because the tokens come from its server.
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), /*guest=*/true);
  }
  // The notifier's state once its one fetch through the start-up data request has ended.
  ServerConfig fetched(const ServerConfig& initial) {
    ServerConfigNotifier notifier(fetchInitData(std::make_shared<InitApiService>(*client)), initial);
    // Earlier calls in the same test have already raised the request count, so the wait below
    // looks for growth and not for a fixed number.
    const int before = server ? server->requestCount(InitApiService::initDataPath()) : 0;
    // With no server there is no count to watch, and a dropped reply leaves the state as it was.
    // The fixed pause covers both.
    if (server) {
      EXPECT_TRUE(test::waitUntil([&] { return server->requestCount(InitApiService::initDataPath()) > before; }));
    }
    QTest::qWait(300);  // the reply is applied or dropped
    return notifier.state();
  }
};

TEST_F(ServerConfigFetchTest, TakesTheInitReplyOrKeepsTheDefaultsOnFailure) {
  // From 1 May, 08:00, the defaults show 21 days, so the 12 sent by the server is a visible
  // change.
  const ServerConfig defaults = ServerConfig::defaults(QDateTime(QDate(2026, 5, 1), QTime(8, 0)));
  const Json values = {{"djsDay", 12}, {"showHideInfo", true}, {"useChapterV2Subjectids", "a,b"}};

  server->replyJson("POST", InitApiService::initDataPath(), test::ScriptedReply::ok(values).json);
  EXPECT_EQ(fetched(defaults), defaults.copyWith(QStringLiteral("12天"), true, QStringList{"a", "b"}));
  const auto request = server->requests(InitApiService::initDataPath()).back();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.body, Json::object());

  // The refusal carries the same usable values, which shows that the code decides and not the
  // presence of data.
  server->replyJson("POST", InitApiService::initDataPath(), Json{{"code", 1}, {"msg", "维护中"}, {"data", values}});
  EXPECT_EQ(fetched(defaults), defaults) << "a refusal";
  server->replyJson("POST", InitApiService::initDataPath(), Json{{"error", "boom"}}, 500);
  EXPECT_EQ(fetched(defaults), defaults) << "a server error";
  // This comes last because the steps above script their replies on the server; fetched() copes
  // with its absence.
  server.reset();
  EXPECT_EQ(fetched(defaults), defaults) << "no server";
}

}  // namespace
}  // namespace pellbrook
