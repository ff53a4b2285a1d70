#include "data/areas/gold/gold_service.h"

#include <gtest/gtest.h>

#include "core/errors/api_error.h"
#include "core/errors/app_error.h"
#include "data/api/services/gold_api_service.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kPath = QStringLiteral("/v1/gold/add-for-daily-punch");

class GoldServiceTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), true);
    service = std::make_unique<GoldService>(std::make_shared<GoldApiService>(*client));
  }
  void TearDown() override {
    service.reset();
    ApiTestFixture::TearDown();
  }

  // What a claim came to: the reward, the failure's message, or a transport failure.
  struct Outcome {
    std::optional<bool> awarded;
    QString failure;
    bool transport = false;
  };
  Outcome claim(const ScriptedReply& reply) {
    server->on("POST", kPath, [reply](const RecordedRequest&) { return reply; });
    Outcome outcome;
    try {
      outcome.awarded = test::waitFor(service->addForDailyPunch()).awarded;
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
  ASSERT_EQ(sent.size(), cases.size());
  EXPECT_EQ(sent.front().method, "POST");
  EXPECT_EQ(sent.front().body, Json::object()) << "the claim names no amount and no user";
}

TEST_F(GoldServiceTest, AnUnreachableServerPassesThroughAsATransportFailure) {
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
