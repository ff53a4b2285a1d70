/*
 * Drives the Huawei profile request from both ends, with a scripted channel in the place of the
 * native side. authorize() first calls the native method and then stays suspended; the profile,
 * the cancellation or the error arrives later as a separate call into the app. The parsing rules
 * for those calls are checked on their own first. Log lines are caught through a sink, since some
 * outcomes, such as an ignored answer, show only there.
 */
#include "core/auth/huawei_profile_authorizer.h"

#include "utils/log_utils.h"

#include <gtest/gtest.h>

#include <QTest>

#include "support/qt_printers.h"
#include "support/scripted_method_channel.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

// The spaces around the code show that it is trimmed, and its unusual text lets the log check
// below search for it without chance matches.
const QVariantMap kCompleteProfile{{"authorizationCode", " secret-code-1 "},
                                   {"openId", "open-1"},
                                   {"unionId", "union-1"},
                                   {"nickName", "小华"},
                                   {"avatarUrl", "https://a/x.png"}};

TEST(HuaweiProfileAuthorizerRules, PayloadCodeAndMessageParsing) {
  struct PayloadCase {
    const char* what;
    QVariant arguments;
    std::optional<QVariantMap> expected;
  };
  // Text is tried as JSON first. A JSON map is used as it is, JSON of another kind such as 42 or
  // [1] gives nothing, and text that is not JSON becomes the message, trimmed. Blank text gives
  // nothing, so it never turns into an empty message.
  const std::vector<PayloadCase> payloads = {
      {"a map", QVariantMap{{"code", 1}}, QVariantMap{{"code", 1}}},
      {"a hash is copied", QVariantHash{{"openId", "o"}}, QVariantMap{{"openId", "o"}}},
      {"JSON text of a map", QStringLiteral(R"( {"openId":"o","code":7} )"), QVariantMap{{"openId", "o"}, {"code", 7}}},
      {"JSON text of a number", QStringLiteral("42"), std::nullopt},
      {"JSON text of a list", QStringLiteral("[1]"), std::nullopt},
      {"plain text", QStringLiteral(" 网络异常 "), QVariantMap{{"message", "网络异常"}}},
      {"blank text", QStringLiteral("   "), std::nullopt},
      {"a number", 5, std::nullopt},
      {"nothing", QVariant(), std::nullopt},
  };
  for (const auto& c : payloads) {
    EXPECT_EQ(HuaweiProfileAuthorizer::parsePayload(c.arguments), c.expected) << c.what;
  }

  struct CodeCase {
    QVariant value;
    std::optional<qint64> expected;
  };
  // The code may come as a number or as text, and both must give the same integer. The text has to
  // be numeric to its end: "12a" gives none, not 12.
  const std::vector<CodeCase> codes = {
      {1001502012, 1001502012}, {QStringLiteral("1001502012"), 1001502012}, {qint64(7), 7},
      {QStringLiteral("12a"), std::nullopt}, {QVariant(), std::nullopt},     {QStringLiteral(""), std::nullopt},
  };
  for (const auto& c : codes) {
    EXPECT_EQ(HuaweiProfileAuthorizer::parseCode(c.value), c.expected) << c.value.toString().toStdString();
  }

  struct MessageCase {
    QVariant arguments;
    QString expected;
  };
  // A message inside a map is trimmed, and a blank or absent payload falls back to the fixed text,
  // so the user does not see an empty error.
  const std::vector<MessageCase> messages = {
      {QVariantMap{{"code", 1}, {"message", " 授权服务异常 "}}, "授权服务异常"},
      {QVariantMap{{"code", 1}, {"message", "  "}}, "华为资料授权失败，请稍后重试"},
      {QStringLiteral(" 连接断开 "), "连接断开"},
      {QStringLiteral(R"( {"code":3} )"), R"({"code":3})"},  // no message: the text itself
      {QVariant(), "华为资料授权失败，请稍后重试"},
  };
  for (const auto& c : messages) {
    EXPECT_EQ(HuaweiProfileAuthorizer::extractMessage(c.arguments), c.expected);
  }

  const auto profile = HuaweiProfileAuthorization::fromPayload(kCompleteProfile);
  EXPECT_EQ(profile.authorizationCode, "secret-code-1");
  EXPECT_EQ(profile.avatarUrl, "https://a/x.png");
  EXPECT_TRUE(profile.isComplete());
  // Two ids without a code are not complete. The JSON text case in the next test succeeds with a
  // code and both ids, so nickname and avatar are not needed.
  EXPECT_FALSE(HuaweiProfileAuthorization::fromPayload(QVariantMap{{"openId", "o"}, {"unionId", "u"}}).isComplete());
  EXPECT_EQ(HuaweiProfileAuthorization::fromPayload(std::nullopt), HuaweiProfileAuthorization{});
}

TEST(HuaweiProfileAuthorizerTest, NativeAnswersSettleThePendingRequest) {
  struct Case {
    const char* what;
    QString method;
    QVariant arguments;
    QString failure;  // "" = settled without an error
    std::optional<QString> openId;
  };
  QStringList lines;
  LogUtils::setSinkForTesting([&](const QString& line) { lines << line; });
  // Three endings are told apart: a profile, an error with its message, and a cancellation, which
  // leaves both the failure and the profile empty. The cancel code must be recognised as text and
  // as a number, and its message "cancel" is not reported.
  const std::vector<Case> cases = {
      {"complete profile", "profileSuccess", kCompleteProfile, "", QStringLiteral("open-1")},
      {"complete profile as JSON text", "profileSuccess",
       QStringLiteral(R"({"authorizationCode":"c","openId":"o2","unionId":"u"})"), "", QStringLiteral("o2")},
      {"incomplete profile", "profileSuccess", QVariantMap{{"openId", "o"}}, "华为资料授权信息不完整，请稍后重试",
       std::nullopt},
      {"cancel code as text", "profileError", QVariantMap{{"code", "1001502012"}, {"message", "cancel"}}, "",
       std::nullopt},
      {"cancel code as a number", "profileError", QVariantMap{{"code", 1001502012}}, "", std::nullopt},
      {"another error", "profileError", QVariantMap{{"code", 2001}, {"message", "账号异常"}}, "账号异常", std::nullopt},
  };
  for (const auto& c : cases) {
    auto channel = std::make_shared<test::ScriptedMethodChannel>(kHuaweiProfileChannel);
    // The reply to authorize carries no data. It only lets the request start; the outcome comes
    // through callApp below.
    channel->answers.insert(QStringLiteral("authorize"), [](const QVariant&) { return QVariant(); });
    HuaweiProfileAuthorizer authorizer(channel, [] { return true; });
    ASSERT_TRUE(channel->hasHandler()) << "the handler is installed when the authorizer is made";

    std::optional<HuaweiProfileAuthorization> result;
    QString failure;
    bool done = false;
    // The coroutine reaches its captures through this lambda object, so the lambda is kept in a
    // named local that outlives the suspended body.
    auto run = [&]() -> QCoro::Task<> {
      try {
        result = co_await authorizer.authorize();
      } catch (const AppError& e) {
        failure = e.message();
      }
      done = true;
    };
    // The task starts running at once and returns at its first suspension, which is why the call
    // to the native side can be checked on the next line without waiting.
    auto task = run();
    EXPECT_EQ(channel->calls, QStringList{QStringLiteral("authorize")}) << c.what;
    test::waitFor(channel->callApp(QStringLiteral("profileStart"), QVariant()));
    EXPECT_FALSE(done) << c.what << ": profileStart settles nothing";
    test::waitFor(channel->callApp(c.method, c.arguments));
    // Nothing here promises that the coroutine has ended by the time callApp returns, so the test
    // waits for done before it reads result and failure.
    ASSERT_TRUE(test::waitUntil([&] { return done; })) << c.what;
    EXPECT_EQ(failure, c.failure) << c.what;
    EXPECT_EQ(result ? std::optional(result->openId) : std::nullopt, c.openId) << c.what;

    // A late second answer finds no pending request and changes nothing.
    test::waitFor(channel->callApp(QStringLiteral("profileSuccess"), kCompleteProfile));
    EXPECT_EQ(failure, c.failure) << c.what;
    EXPECT_TRUE(lines.last().endsWith("🪪 [HuaweiProfileAuthorizer] 当前没有待处理的 completer，忽略回调")) << c.what;
  }
  LogUtils::setSinkForTesting(nullptr);
  // The lines of every case are joined, because the messages searched for come from different
  // rows: the cancel line from the two cancel rows, the error line from the 账号异常 row.
  const QString log = lines.join('\n');
  EXPECT_TRUE(log.contains("🪪 [HuaweiProfileAuthorizer] native callback=profileSuccess, args=")) << log.toStdString();
  EXPECT_TRUE(log.contains("🪪 [HuaweiProfileAuthorizer] profileSuccess 数据完整"));
  EXPECT_TRUE(log.contains("🪪 [HuaweiProfileAuthorizer] 用户取消华为资料授权"));
  EXPECT_TRUE(log.contains("🪪 [HuaweiProfileAuthorizer] 华为资料授权错误: 账号异常"));
  // kCompleteProfile goes in with the first row and again as each late answer, so its code has
  // passed the logging of callback arguments many times.
  EXPECT_FALSE(log.contains("secret-code-1")) << "the authorisation code never reaches the log";
}

TEST(HuaweiProfileAuthorizerTest, UnsupportedPlatformAnswersNoneWithoutAskingTheNativeSide) {
  auto channel = std::make_shared<test::ScriptedMethodChannel>(kHuaweiProfileChannel);
  // The second argument decides whether the platform is supported. With false the request ends at
  // once, and the native side is not called.
  HuaweiProfileAuthorizer authorizer(channel, [] { return false; });
  EXPECT_EQ(test::waitFor(authorizer.authorize()), std::nullopt);
  EXPECT_TRUE(channel->calls.isEmpty());
  // A native call with nothing pending is ignored.
  test::waitFor(channel->callApp(QStringLiteral("profileSuccess"), kCompleteProfile));
  // The shared instance gets no channel or platform check from the test, so this shows what its
  // own defaults answer.
  EXPECT_EQ(test::waitFor(HuaweiProfileAuthorizer::instance().authorize()), std::nullopt) << "this build";
}

}  // namespace
}  // namespace pellbrook
