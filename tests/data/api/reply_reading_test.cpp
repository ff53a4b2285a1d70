#include "data/api/reply_reading.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/errors/app_error.h"
#include "core/json/json.h"

namespace pellbrook {
namespace {

Json parsedReply(const char* text) { return Json::parse(text); }

TEST(ReplyReadingTest, EachSuccessRuleSaysYesToItsOwnReplies) {
  struct Case {
    const char* reply;
    bool succeeded;
    bool orCodeZero;
    bool orWholeCodeZero;
    std::optional<bool> stated;
  };
  const Case cases[] = {
      {R"({"success":true})", true, true, true, true},
      {R"({"success":true,"code":5})", true, true, true, true},
      {R"({"success":false,"code":0})", false, true, true, false},
      {R"({"code":0.0})", false, true, true, std::nullopt},
      {R"({"code":0.5})", false, false, true, std::nullopt},
      {R"({"code":-0.9})", false, false, true, std::nullopt},
      {R"({"code":"0"})", false, false, false, std::nullopt},
      {R"({"success":"true"})", false, false, false, std::nullopt},
      {R"({"success":1})", false, false, false, std::nullopt},
      {R"({"success":null})", false, false, false, std::nullopt},
      {R"({"code":1,"msg":"x"})", false, false, false, std::nullopt},
      {R"({"code":null})", false, false, false, std::nullopt},
      {R"([true])", false, false, false, std::nullopt},
      {R"("success")", false, false, false, std::nullopt},
      {R"(null)", false, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const Json reply = parsedReply(c.reply);
    EXPECT_EQ(succeeded(reply), c.succeeded);
    EXPECT_EQ(succeededOrCodeZero(reply), c.orCodeZero);
    EXPECT_EQ(succeededOrWholeCodeZero(reply), c.orWholeCodeZero);
    EXPECT_EQ(statedSuccess(reply), c.stated);
  }
}

TEST(ReplyReadingTest, EachMessageReaderTakesItsKeysInItsOrder) {
  const QString fallback = QStringLiteral("默认");
  struct Case {
    const char* reply;
    const char* message;            // serverMessage
    const char* preferringMessage;  // serverMessagePreferringMessage
    const char* orError;            // serverMessageOrError
    const char* account;            // accountServerMessage
  };
  const Case cases[] = {
      {R"({"msg":"甲","message":"乙"})", "甲", "乙", "甲", "乙"},
      {R"({"msg":" 甲 "})", "甲", "甲", "甲", "甲"},
      {R"({"message":"乙"})", "乙", "乙", "乙", "乙"},
      {R"({"msg":null,"message":"乙"})", "乙", "乙", "乙", "乙"},
      // A present but blank message does not fall through to the next key.
      {R"({"msg":"  ","message":"乙"})", "默认", "乙", "默认", "乙"},
      {R"({"message":"","msg":"甲"})", "甲", "默认", "甲", "默认"},
      {R"({"error":"丙"})", "默认", "默认", "丙", "默认"},
      {R"({"code":1001})", "默认", "默认", "默认", "1001"},
      {R"({"msg":42})", "42", "42", "42", "42"},
      {R"({"message":"null"})", "null", "null", "null", "默认"},
      {R"({})", "默认", "默认", "默认", "默认"},
      {R"(["msg"])", "默认", "默认", "默认", "默认"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const Json reply = parsedReply(c.reply);
    EXPECT_EQ(serverMessage(reply, fallback), QString::fromUtf8(c.message));
    EXPECT_EQ(serverMessagePreferringMessage(reply, fallback), QString::fromUtf8(c.preferringMessage));
    EXPECT_EQ(serverMessageOrError(reply, fallback), QString::fromUtf8(c.orError));
    EXPECT_EQ(accountServerMessage(reply, fallback), QString::fromUtf8(c.account));
  }
}

TEST(ReplyReadingTest, ReplyDataIsNullWhenThereIsNone) {
  EXPECT_EQ(replyData(parsedReply(R"({"data":[1,2]})")), parsedReply("[1,2]"));
  EXPECT_TRUE(replyData(parsedReply(R"({"data":null})")).is_null());
  EXPECT_TRUE(replyData(parsedReply(R"({"list":[]})")).is_null());
  EXPECT_TRUE(replyData(parsedReply(R"([{"data":1}])")).is_null());
}

TEST(ReplyReadingTest, RequireSucceededGivesTheDataOrThrowsTheServersWords) {
  const QString fallback = QStringLiteral("加载失败");
  EXPECT_EQ(requireSucceeded(parsedReply(R"({"success":true,"data":{"n":1}})"), fallback), parsedReply(R"({"n":1})"));
  EXPECT_TRUE(requireSucceeded(parsedReply(R"({"success":true})"), fallback).is_null());
  struct Refusal {
    const char* reply;
    const char* words;
  };
  const Refusal refusals[] = {
      {R"({"success":false,"msg":"无权限","data":[1]})", "无权限"},
      {R"({"success":false,"message":" 稍后再试 "})", "稍后再试"},
      {R"({"code":0,"data":[]})", "加载失败"},  // no `success`: not a yes for this rule
      {R"({"success":"true","data":[]})", "加载失败"},
      {R"([])", "加载失败"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.reply);
    try {
      requireSucceeded(parsedReply(r.reply), fallback);
      ADD_FAILURE() << "a refusal was read as a yes";
    } catch (const ServiceError& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(r.words));
    }
  }
}

}  // namespace
}  // namespace pellbrook
