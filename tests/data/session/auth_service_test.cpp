/*
 * Checks the account service against a scripted HTTP server. A test sets the reply for a path,
 * runs an operation to its end, and looks at the result, the failure message or the request that
 * arrived. Replies with code 0 succeed, while the other codes used here turn into a failure that
 * carries text for the user. Sign-in replies must also contain their token keys, and logging out
 * has to work without a server.
 */
#include "data/session/auth_service.h"

#include <gtest/gtest.h>

#include "core/errors/app_error.h"
#include "data/storage/storage_service.h"
#include "support/api_test_fixture.h"
#include "support/model_printers.h"
#include "support/qt_printers.h"
#include "support/failure.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::failureOf;

using test::RecordedRequest;
using test::ScriptedReply;

// The message a task fails with, or "" when it succeeds.

class AuthServiceTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    // The base SetUp goes first because client, which is dereferenced below, belongs to the base
    // fixture.
    ApiTestFixture::SetUp();
    // The service gets a callback instead of a fixed id, so a test can change device after the
    // service is built and the next guest login uses the new value.
    service = std::make_unique<AuthService>(std::make_shared<AuthApiService>(*client), [this] {
      return deviceId();
    });
  }
  QCoro::Task<QString> deviceId() { co_return device; }

  // Gives an empty request when nothing arrived, so a check on its body reports a mismatch instead
  // of reading the last element of an empty list.
  RecordedRequest lastRequest(const QString& path) {
    const auto list = server->requests(path);
    return list.isEmpty() ? RecordedRequest{} : list.back();
  }

  QString device = QStringLiteral("dev-1");
  std::unique_ptr<AuthService> service;
};

TEST_F(AuthServiceTest, OperationsTurnRefusalsIntoTheServersMessageOrTheirDefault) {
  struct Case {
    const char* what;
    QString path;
    std::function<QCoro::Task<>(AuthService&)> call;
    QString defaultMessage;
  };
  const std::vector<Case> cases = {
      {"register", "/v1/auth/register",
       [](AuthService& s) { return s.registerAccount("138", "小明", "pw", "1234"); }, "注册失败"},
      {"resetPassword", "/v1/auth/password/reset", [](AuthService& s) { return s.resetPassword("138", "new", "c"); },
       "重置密码失败"},
      {"setupPhoneLogin", "/v1/auth/credentials/setup",
       [](AuthService& s) { return s.setupPhoneLogin("138", "pw", "c"); }, "设置手机号登录失败"},
      {"changePassword", "/v1/auth/password/change",
       [](AuthService& s) { return s.changePassword("new", "old"); }, "修改失败"},
      {"editUser", "/v1/auth/user", [](AuthService& s) { return s.editUser("新名字"); }, "更新失败"},
      {"changePhone", "/v1/auth/phone/change", [](AuthService& s) { return s.changePhone("139"); }, "修改手机号失败"},
      {"sendVerificationCode", "/v1/auth/code/send",
       [](AuthService& s) { return s.sendVerificationCode("138"); }, "发送验证码失败"},
  };
  // Each operation meets three replies in turn: a refusal whose message is trimmed of its spaces,
  // a refusal with an empty message, which brings out the operation's own default, and a success.
  // Every new reply replaces the one before it for the same method and path.
  for (const auto& c : cases) {
    const QString method = c.path == "/v1/auth/user" ? "PUT" : "POST";
    server->replyJson(method, c.path, Json{{"code", 1}, {"msg", " 服务器说不行 "}});
    EXPECT_EQ(failureOf(c.call(*service)), "服务器说不行") << c.what;
    server->replyJson(method, c.path, Json{{"code", 1}, {"msg", ""}});
    EXPECT_EQ(failureOf(c.call(*service)), c.defaultMessage) << c.what;
    server->replyJson(method, c.path, Json{{"code", 0}, {"msg", "ok"}});
    EXPECT_EQ(failureOf(c.call(*service)), "") << c.what;
  }
}

TEST_F(AuthServiceTest, VerificationCodeSceneFollowsTheFlagUnlessGiven) {
  server->replyJson("POST", "/v1/auth/code/send", Json{{"code", 0}, {"msg", "ok"}});
  struct Case {
    bool isRegister;
    std::optional<QString> scene;
    const char* sent;
  };
  // Without a scene the flag decides: true sends "register" and false sends "reset". A given scene
  // wins over both, so "bind_phone" goes out whatever the flag says.
  for (const Case& c : {Case{true, std::nullopt, "register"}, Case{false, std::nullopt, "reset"},
                        Case{true, QStringLiteral("bind_phone"), "bind_phone"},
                        Case{false, QStringLiteral("bind_phone"), "bind_phone"}}) {
    test::waitFor(service->sendVerificationCode("13800000000", c.isRegister, c.scene));
    // JSON keys are case-sensitive, so the capital S matters. If the key were absent, the default
    // "" would make the comparison fail.
    EXPECT_EQ(lastRequest("/v1/auth/code/send").body.value("Scene", ""), c.sent);
  }
}

TEST_F(AuthServiceTest, SignInRepliesMustCarryTheirTokenKeys) {
  const Json tokens = {{"access_token", "a"}, {"refresh_token", "r"}, {"sid", "s"}, {"ver", 3}};
  auto without = [&](const char* key) {
    Json copy = tokens;
    copy.erase(key);
    return copy;
  };
  server->replyJson("POST", "/v1/auth/login/phone", ScriptedReply::ok(without("refresh_token")).json);
  // A success reply is not enough: the missing refresh_token turns it into a failure.
  EXPECT_EQ(failureOf(service->loginPhone("138", "pw", "dev-1")), "登录失败: 响应缺少 token");

  Json nullAccess = tokens;
  nullAccess["access_token"] = nullptr;
  server->replyJson("POST", "/v1/auth/login/phone", ScriptedReply::ok(nullAccess).json);
  // Only the presence of the key is tested, so callers must not take a successful login as proof
  // of a usable access token.
  EXPECT_EQ(failureOf(service->loginPhone("138", "pw", "dev-1")), "") << "a null value passes this check";

  server->replyJson("POST", "/v1/auth/bind-phone", ScriptedReply::ok(without("sid")).json);
  // The same kind of check applies when binding a phone, here for sid, with that operation's own
  // wording in front.
  EXPECT_EQ(failureOf(service->bindPhone("dev-1", "pw", "138")), "绑定手机号失败: 响应缺少 token");
  server->replyJson("POST", "/v1/auth/bind-phone", ScriptedReply::ok(tokens).json);
  const Json map = test::waitFor(service->bindPhone("dev-1", "pw", "138"));
  EXPECT_EQ(map.value("sid", ""), "s");

  server->replyJson("POST", "/v1/auth/login/phone", Json{{"code", 2}, {"msg", "密码错误"}});
  EXPECT_EQ(failureOf(service->loginPhone("138", "pw", "dev-1")), "密码错误");
}

TEST_F(AuthServiceTest, UserInfoIsReadFromTheReplyMap) {
  server->replyJson("GET", "/v1/auth/user",
                    ScriptedReply::ok(Json{{"id", 7}, {"nick_name", "小青"}, {"gold", 3}}).json);
  const User user = test::waitFor(service->getUserInfo());
  // The numeric id arrives as text and the nickname comes from the snake_case key, so the lenient
  // reading of User applies here too.
  EXPECT_EQ(user.id, "7");
  EXPECT_EQ(user.nickname, "小青");
  EXPECT_EQ(user.gold, 3);

  server->replyJson("GET", "/v1/auth/user", Json{{"code", 3}, {"msg", nullptr}});
  // With a null message the code itself, 3, becomes the text, unlike the operations above, which
  // answer an empty message with a default.
  EXPECT_EQ(failureOf(service->getUserInfo()), "3");
}

TEST_F(AuthServiceTest, GuestLoginWithoutADeviceIdSendsNothing) {
  device.clear();
  EXPECT_EQ(failureOf(service->guestLogin()), "游客登录失败: 设备信息不可用");
  // The device id is checked before anything is sent, so the failure comes from the service and
  // not from a server reply.
  EXPECT_EQ(server->requestCount("/v1/auth/guest"), 0);

  device = QStringLiteral("dev-2");
  // No reply is scripted in this test, so the token comes from what the fixture's server answers
  // by itself.
  const Json reply = test::waitFor(service->guestLogin());
  EXPECT_TRUE(reply.contains("access_token"));
  EXPECT_EQ(lastRequest("/v1/auth/guest").body.value("DeviceId", ""), "dev-2");
}

TEST_F(AuthServiceTest, LogoutCompletesAndClearsTheCacheWhenTheServerIsUnreachable) {
  // The cached user and the session token have to exist first, or their absence at the end would
  // prove nothing.
  cacheSignedInUser();
  prefs->setString(StorageService::kSessionTokenKey, QStringLiteral("legacy"));
  server.reset();  // nothing listens any more
  // The failed request is not passed on, since signing out locally must not depend on the network.
  EXPECT_EQ(failureOf(service->logout()), "");
  EXPECT_FALSE(prefs->contains(StorageService::kUserDataKey));
  EXPECT_FALSE(prefs->contains(StorageService::kSessionTokenKey));
}

}  // namespace
}  // namespace pellbrook
