/*
 * Runs GoldService against a scripted test server and checks what each reply turns into for the
 * caller. A test registers a reply for a path, calls the service through the real API service, and
 * sorts the result into a value, a ServiceError with its text, or an ApiError from the transport.
 * The same checks run over the three reward claims, each with its own path and texts, and over the
 * paged history. Afterwards the recorded requests show what was really sent.
 */
#include "data/areas/gold/gold_service.h"

#include <gtest/gtest.h>

#include "core/errors/api_error.h"
#include "core/errors/app_error.h"
#include "data/areas/gold/gold_api_service.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kPath = QStringLiteral("/v1/gold/add-for-daily-punch");

// The base fixture supplies the server and the client, so its SetUp must run before the service
// can be built on them.
class GoldServiceTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), true);
    service = std::make_unique<GoldService>(std::make_shared<GoldApiService>(*client));
  }
  void TearDown() override {
    // The service was built on the base fixture's client, so it is released before the base takes
    // its own parts down.
    service.reset();
    ApiTestFixture::TearDown();
  }

  // What a claim came to: the reward, the failure's message, or a transport failure.
  struct Outcome {
    // Empty when the call threw. False therefore means a valid reply that gave no reward, not a
    // failure.
    std::optional<bool> awarded;
    QString failure;
    bool transport = false;
  };
  Outcome claim(const ScriptedReply& reply) { return claimAt(kPath, reply, &GoldService::addForDailyPunch); }
  // Takes the claim as a member pointer, so all three share one way of scripting and sorting. Each
  // call registers the path again, and the case loops rely on the latest reply being the one
  // served. An exception of any other type passes through and fails the test.
  Outcome claimAt(const QString& path, const ScriptedReply& reply, QCoro::Task<GoldRewardResult> (GoldService::*call)()) {
    server->on("POST", path, [reply](const RecordedRequest&) { return reply; });
    Outcome outcome;
    try {
      outcome.awarded = test::waitFor((service.get()->*call)()).awarded;
    } catch (const ServiceError& e) {
      outcome.failure = e.message();
    } catch (const ApiError&) {
      outcome.transport = true;
    }
    return outcome;
  }

  std::unique_ptr<GoldService> service;
};

TEST_F(GoldServiceTest, TheDailyRewardReplyIsReadByOneRule) {
  struct Case {
    const char* what;
    ScriptedReply reply;
    std::optional<bool> awarded;
    QString failure;
    bool transport = false;
  };
  // The rows follow the order of the decisions. A reply that is no object gives the text for a
  // malformed reply. One without success true is a refusal, with the server's words if it has some
  // and a fixed text otherwise. Only then is awarded read, and only the boolean true counts: 1 and
  // "true" are valid replies with no reward. The 503 gives no message at all but a transport
  // failure.
  const std::vector<Case> cases = {
      {"a list, not an object", ScriptedReply::plain(Json::array({1, 2})), std::nullopt, "在线奖励响应格式异常"},
      {"a bare number", ScriptedReply::plain(Json(7)), std::nullopt, "在线奖励响应格式异常"},
      {"awarded", ScriptedReply::ok(Json{{"awarded", true}, {"delta", 10}, {"currentGold", 30}}), true, ""},
      {"already given", ScriptedReply::ok(Json{{"awarded", false}}), false, ""},
      {"awarded as text", ScriptedReply::ok(Json{{"awarded", "true"}}), false, ""},
      {"awarded as a number", ScriptedReply::ok(Json{{"awarded", 1}}), false, ""},
      {"awarded missing", ScriptedReply::ok(Json::object()), false, ""},
      {"awarded at the top of a flat reply", ScriptedReply::plain(Json{{"success", true}, {"awarded", true}}), true, ""},
      {"refused with msg", ScriptedReply::refuse(QStringLiteral("今日奖励已发完")), std::nullopt, "今日奖励已发完"},
      {"refused with message only", ScriptedReply::plain(Json{{"success", false}, {"message", "账号异常"}}),
       std::nullopt, "账号异常"},
      {"refused without words", ScriptedReply::plain(Json{{"success", false}}), std::nullopt, "领取在线奖励失败"},
      {"no success at all", ScriptedReply::plain(Json{{"awarded", true}}), std::nullopt, "领取在线奖励失败"},
      {"server error", ScriptedReply::plain(Json::object(), 503), std::nullopt, "", true},
  };
  for (const auto& c : cases) {
    const Outcome outcome = claim(c.reply);
    EXPECT_EQ(outcome.awarded, c.awarded) << c.what;
    EXPECT_EQ(outcome.failure, c.failure) << c.what;
    EXPECT_EQ(outcome.transport, c.transport) << c.what;
  }
  const auto sent = server->requests(kPath);
  // One request for each case, which also shows that the claim answered with 503 is sent once and
  // not repeated.
  ASSERT_EQ(sent.size(), cases.size());
  EXPECT_EQ(sent.front().method, "POST");
  EXPECT_EQ(sent.front().body, Json::object()) << "the claim names no amount and no user";
}

// Guards against a claim wired to another's path or texts, which the test of the daily reward
// alone would not notice.
TEST_F(GoldServiceTest, EveryClaimHasItsOwnPathAndTexts) {
  struct Claim {
    QString path;
    QCoro::Task<GoldRewardResult> (GoldService::*call)();
    QString malformed;
    QString refused;
  };
  const std::vector<Claim> claims = {
      {kPath, &GoldService::addForDailyPunch, "在线奖励响应格式异常", "领取在线奖励失败"},
      {"/v1/gold/add-for-comment", &GoldService::addForComment, "评论奖励响应格式异常", "领取评论奖励失败"},
      {"/v1/gold/add-for-douyin", &GoldService::addForDouyin, "抖音奖励响应格式异常", "领取抖音奖励失败"},
  };
  for (const Claim& c : claims) {
    // The text "ok" is valid JSON but no object, so it must give the malformed text and not the
    // refused one.
    EXPECT_EQ(claimAt(c.path, ScriptedReply::plain(Json("ok")), c.call).failure, c.malformed) << c.path.toStdString();
    EXPECT_EQ(claimAt(c.path, ScriptedReply::plain(Json{{"success", false}}), c.call).failure, c.refused)
        << c.path.toStdString();
    EXPECT_EQ(claimAt(c.path, ScriptedReply::refuse(QStringLiteral("已领取")), c.call).failure, "已领取")
        << c.path.toStdString();
    EXPECT_EQ(claimAt(c.path, ScriptedReply::ok(Json{{"awarded", true}}), c.call).awarded, true)
        << c.path.toStdString();
    const auto sent = server->requests(c.path);
    // The four calls above, all on this claim's own path. Adding a call to the loop means raising
    // this number.
    ASSERT_EQ(sent.size(), 4u) << c.path.toStdString();
    EXPECT_EQ(sent.back().method, "POST");
    EXPECT_EQ(sent.back().body, Json::object());
  }
}

// What a history read came to: the page, or the failure's message.
struct HistoryOutcome {
  std::optional<GoldHistoryPage> page;
  QString failure;
};

TEST_F(GoldServiceTest, TheHistoryReplyIsReadFromDataOrTheTopLevel) {
  // Leaves out createTime and the names, which an entry may lack.
  const Json item{{"id", 7}, {"title", "签到"}, {"scene", "daily_punch_reward"}, {"delta", 10}, {"balanceAfter", 40}};
  struct Case {
    const char* what;
    ScriptedReply reply;
    QString failure;
    bool hasMore = false;
    std::vector<QString> ids;
  };
  // The page is read from data when that is an object, and from the top level otherwise, as in the
  // row where data is a list. hasMore needs the boolean true. Missing or malformed items give an
  // empty page, and elements that are no objects are skipped, so five elements with one entry
  // yield one id. For a refusal, msg goes before message.
  const std::vector<Case> cases = {
      {"items in data", ScriptedReply::ok(Json{{"items", Json::array({item})}, {"hasMore", true}}), "", true, {"7"}},
      {"a flat reply", ScriptedReply::plain(Json{{"success", true}, {"items", Json::array({item, item})}}), "", false,
       {"7", "7"}},
      {"data a list: the top level", ScriptedReply::plain(Json{{"success", true}, {"data", Json::array({1})},
                                                              {"items", Json::array({item})}, {"hasMore", true}}),
       "", true, {"7"}},
      {"hasMore as text", ScriptedReply::ok(Json{{"items", Json::array()}, {"hasMore", "true"}}), "", false, {}},
      {"items missing", ScriptedReply::ok(Json{{"hasMore", true}}), "", true, {}},
      {"items no list", ScriptedReply::ok(Json{{"items", item}}), "", false, {}},
      {"elements not objects skipped",
       ScriptedReply::ok(Json{{"items", Json::array({1, "x", item, nullptr, Json::array()})}}), "", false, {"7"}},
      {"not an object", ScriptedReply::plain(Json::array()), "金币明细响应格式异常", false, {}},
      {"refused in message", ScriptedReply::plain(Json{{"success", false}, {"message", "请稍后"}}), "请稍后", false,
       {}},
      {"refused with msg first", ScriptedReply::plain(Json{{"success", false}, {"msg", "甲"}, {"message", "乙"}}),
       "甲", false, {}},
      {"refused without words", ScriptedReply::plain(Json{{"code", 3}}), "获取金币明细失败", false, {}},
  };
  for (const auto& c : cases) {
    // The handler keeps its own copy of the reply, as it stays registered after this round of the
    // loop.
    server->on("GET", "/v1/gold/history", [reply = c.reply](const RecordedRequest&) { return reply; });
    HistoryOutcome outcome;
    try {
      outcome.page = test::waitFor(service->getHistory(2));
    } catch (const ServiceError& e) {
      outcome.failure = e.message();
    }
    EXPECT_EQ(outcome.failure, c.failure) << c.what;
    // A failed read has no page, so there is nothing more to compare.
    if (!c.failure.isEmpty()) continue;
    ASSERT_TRUE(outcome.page) << c.what;
    EXPECT_EQ(outcome.page->hasMore, c.hasMore) << c.what;
    std::vector<QString> ids;
    for (const GoldHistoryItem& i : outcome.page->items) ids.push_back(i.id);
    EXPECT_EQ(ids, c.ids) << c.what;
  }
  const auto sent = server->requests("/v1/gold/history");
  ASSERT_FALSE(sent.empty());
  // The page index is the 2 passed to getHistory. The size of 20 comes from the service, as no
  // test names it in the call.
  EXPECT_EQ(sent.front().query.queryItemValue("pageIndex"), "2");
  EXPECT_EQ(sent.front().query.queryItemValue("pageSize"), "20");
}

// The failure must keep its type and kind. Were it turned into a ServiceError, this catch would
// miss it and the test would fail.
TEST_F(GoldServiceTest, AnUnreachableServerPassesThroughAsATransportFailure) {
  // Taking the server away leaves the client nothing to connect to, unlike the 503 case, where an
  // answer does arrive.
  server.reset();
  try {
    test::waitFor(service->addForDailyPunch());
    ADD_FAILURE() << "a claim without a server succeeded";
  } catch (const ApiError& e) {
    EXPECT_EQ(e.kind(), ApiError::Kind::ConnectionError);
  }
}

}  // namespace
}  // namespace pellbrook
