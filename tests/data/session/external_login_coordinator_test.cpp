/*
 * Checks how the coordinator turns an adapter's credential into a login or bind request, and how
 * AuthService turns the server's replies into session data, lists or error texts. The coordinator
 * tests put a counting adapter in front of a real AuthService on the scripted server, so whole
 * request bodies can be read back. The other tests call the service directly and replace the
 * scripted reply before a call to choose its outcome. No notifier takes part, so storing a session
 * is not covered here.
 */
#include "data/session/external_login_coordinator.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/errors/app_error.h"
#include "data/session/auth_service.h"
#include "support/api_test_fixture.h"
#include "support/qt_printers.h"
#include "support/failure.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::failureOf;

using P = ExternalAuthProvider;
using test::RecordedRequest;

const QString kLoginPath = QStringLiteral("/v1/auth/external-login");
const QString kBindPath = QStringLiteral("/v1/auth/external-bind");


// An adapter that counts its uses and hands out a fixed credential.
class CountingAdapter : public ExternalLoginAdapter {
 public:
  CountingAdapter(bool available, ExternalAuthCredential credential)
      : available_(available), credential_(std::move(credential)) {}
  QCoro::Task<bool> isAvailable() override { co_return available_; }
  QCoro::Task<ExternalAuthCredential> authorize() override {
    // Counted on entry, so zero proves that authorize was never called, not merely that its
    // credential went unused.
    ++authorizations;
    // Returns a copy so the adapter keeps its credential and can serve several logins and binds
    // with the same one.
    ExternalAuthCredential copy = credential_;
    co_return copy;
  }
  int authorizations = 0;

 private:
  bool available_;
  ExternalAuthCredential credential_;
};

// The data part of a complete login reply. Tests look for a-1 or s-1 in a result to see that it
// was passed through.
const Json kSession = {{"access_token", "a-1"}, {"refresh_token", "r-1"}, {"sid", "s-1"}, {"ver", 2}};

class ExternalSignInServiceTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    // The service gets the device id through a callback, so a test can change device after the
    // service has been built.
    service = std::make_shared<AuthService>(std::make_shared<AuthApiService>(*client), [this] { return deviceId(); });
    server->replyJson("POST", kLoginPath, Json{{"code", 0}, {"msg", "ok"}, {"data", kSession}});
    server->replyJson("POST", kBindPath, Json{{"code", 0}, {"msg", "ok"}});
  }
  QCoro::Task<QString> deviceId() {
    const QString copy = device;  // co_return of a member would move it out
    co_return copy;
  }
  // With no request logged this gives a null value, so a comparison with an expected body fails
  // instead of reading from an empty list.
  Json lastBody(const QString& path) {
    const auto list = server->requests(path);
    return list.isEmpty() ? Json() : list.back().body;
  }

  QString device = QStringLiteral("dev-1");
  std::shared_ptr<AuthService> service;
};

TEST_F(ExternalSignInServiceTest, EachExchangeCarriesAFreshVersion4Key) {
  // In a version 4 UUID the third group starts with the version digit 4 and the fourth with a
  // variant digit, one of 8, 9, a or b.
  static const QRegularExpression uuid4(
      QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
  ExternalLoginCoordinator coordinator(service);
  CountingAdapter adapter(true, {P::xiaomi, QStringLiteral("code-x"), QStringLiteral("app-1")});
  EXPECT_EQ(test::waitFor(coordinator.login(adapter)).value("sid", ""), "s-1");
  test::waitFor(coordinator.login(adapter));
  test::waitFor(coordinator.bind(adapter));

  QStringList keys;
  // Logins are joined before binds, so keys[0] and keys[1] belong to the two logins and keys[2] to
  // the bind, whatever the adapter returned.
  for (const auto& request : server->requests(kLoginPath) + server->requests(kBindPath)) {
    keys << QString::fromStdString(request.body.value("IdempotencyKey", ""));
  }
  ASSERT_EQ(keys.size(), 3);
  for (const QString& key : keys) EXPECT_TRUE(uuid4.match(key).hasMatch()) << key.toStdString();
  EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 3) << "a repeated attempt is a new request";

  EXPECT_EQ(lastBody(kLoginPath),
            (Json{{"IdempotencyKey", keys[1].toStdString()}, {"Provider", "XIAOMI"}, {"AuthorizationCode", "code-x"},
                  {"DeviceId", "dev-1"}, {"ClientType", "APP"}, {"ProviderAppId", "app-1"}}));
  // A bind carries no DeviceId and no ClientType, unlike the login above. Comparing whole bodies
  // would catch either of them slipping in.
  EXPECT_EQ(lastBody(kBindPath), (Json{{"IdempotencyKey", keys[2].toStdString()}, {"Provider", "XIAOMI"},
                                       {"AuthorizationCode", "code-x"}, {"ProviderAppId", "app-1"}}));
}

TEST_F(ExternalSignInServiceTest, AnInjectedGeneratorNamesTheKeys) {
  int next = 0;
  // The counter is raised before use, so the first bind gets key-1 and the second key-2. The
  // generator must run once for each request; an extra call would skip a number.
  ExternalLoginCoordinator coordinator(service, [&] { return QStringLiteral("key-%1").arg(++next); });
  CountingAdapter adapter(true, {P::apple, "c", std::nullopt, QStringLiteral("id-token"), QStringLiteral("user-7")});
  test::waitFor(coordinator.bind(adapter));
  test::waitFor(coordinator.bind(adapter));
  const auto binds = server->requests(kBindPath);
  ASSERT_EQ(binds.size(), 2);
  EXPECT_EQ(binds[0].body.value("IdempotencyKey", ""), "key-1");
  EXPECT_EQ(binds[1].body.value("IdempotencyKey", ""), "key-2");
  EXPECT_EQ(binds[1].body.value("IdentityToken", ""), "id-token");
  EXPECT_EQ(binds[1].body.value("UserIdentifier", ""), "user-7");
}

// The availability check has to come before authorize and before the request, for login and bind
// alike.
TEST_F(ExternalSignInServiceTest, AnUnavailableAdapterIsNeverAskedAndNothingIsSent) {
  ExternalLoginCoordinator coordinator(service);
  CountingAdapter adapter(false, {P::vivo, "c"});
  EXPECT_EQ(failureOf(coordinator.login(adapter)), "该账号方式暂不可用，请使用微信登录");
  EXPECT_EQ(failureOf(coordinator.bind(adapter)), "该账号方式暂不可用，请使用微信登录");
  EXPECT_EQ(adapter.authorizations, 0);
  EXPECT_EQ(server->requestCount(kLoginPath) + server->requestCount(kBindPath), 0);
}

TEST_F(ExternalSignInServiceTest, ExternalLoginFailurePaths) {
  struct Case {
    const char* what;
    P provider;
    Json reply;
    QString deviceId;
    QString failure;  // "" = signed in
    int requests;
  };
  // Success may be reported as success true or as code 0. A refusal shows the server's msg, or a
  // text naming the provider if msg is empty. An accepted reply without tokens is still an error.
  // With an empty device id the call fails before sending, hence 0 requests.
  const std::vector<Case> cases = {
      {"tokens only inside data", P::honor, Json{{"success", true}, {"data", kSession}}, "dev-1", "", 1},
      {"tokens copied to the top level", P::honor, Json{{"code", 0}, {"msg", "ok"}, {"data", kSession}}, "dev-1", "", 1},
      {"refused without a message", P::oppo, Json{{"code", 7}, {"msg", ""}}, "dev-1", "欢太账号登录失败", 1},
      {"refused with a message", P::oppo, Json{{"code", 7}, {"msg", "授权码已过期"}}, "dev-1", "授权码已过期", 1},
      {"accepted without tokens", P::xiaomi, Json{{"code", 0}, {"msg", "ok"}, {"data", {{"sid", "s"}}}}, "dev-1",
       "小米账号登录失败: 响应缺少 token", 1},
      {"no device id", P::vivo, Json{{"code", 0}, {"msg", "ok"}, {"data", kSession}}, "",
       "设备信息不可用，请重启应用后重试", 0},
  };
  for (const auto& c : cases) {
    // Empties the log so that the expected 0 or 1 counts this case alone.
    server->clearRequests();
    server->replyJson("POST", kLoginPath, c.reply);
    device = c.deviceId;
    QString failure;
    Json reply;
    try {
      reply = test::waitFor(service->externalLogin({c.provider, QStringLiteral("code")}, QStringLiteral("k")));
    } catch (const AppError& e) {
      failure = e.message();
    }
    EXPECT_EQ(failure, c.failure) << c.what;
    EXPECT_EQ(server->requestCount(kLoginPath), c.requests) << c.what;
    if (c.failure.isEmpty()) {
      // Read from the top level of the result although the server nested it in data, so callers
      // need not unwrap the reply.
      EXPECT_EQ(reply.value("access_token", ""), "a-1") << c.what;
    }
  }
}

TEST_F(ExternalSignInServiceTest, BindIdentitiesAndCapabilities) {
  server->replyJson("POST", kBindPath, Json{{"code", 3}, {"msg", ""}});
  EXPECT_EQ(failureOf(service->externalBind({P::vivo, "c"}, "k")), "vivo账号绑定失败");

  server->replyJson("GET", "/v1/auth/external-identities",
                    Json{{"code", 0},
                         {"msg", "ok"},
                         {"data", Json::array({Json{{"provider", "WECHAT"}}, 5, Json{{"provider", "HONOR"}}, "x"})}});
  const auto identities = test::waitFor(service->getExternalIdentities());
  ASSERT_EQ(identities.size(), 2u) << "the number and the text are dropped";
  EXPECT_EQ(identities[0].value("provider", ""), "WECHAT");
  EXPECT_EQ(identities[1].value("provider", ""), "HONOR");
  // An object where a list is expected gives an empty list, while the non-zero code below is an
  // error. Callers can thus tell "nothing bound" from a refused request.
  server->replyJson("GET", "/v1/auth/external-identities", Json{{"code", 0}, {"msg", "ok"}, {"data", {{"a", 1}}}});
  EXPECT_TRUE(test::waitFor(service->getExternalIdentities()).empty()) << "data not a list";
  server->replyJson("GET", "/v1/auth/external-identities", Json{{"code", 9}, {"msg", ""}});
  EXPECT_EQ(failureOf(service->getExternalIdentities()), "获取已绑定账号失败");

  server->replyJson("GET", "/v1/auth/external-capabilities",
                    Json{{"code", 0}, {"msg", "ok"}, {"data", {{"providers", {{"wechat", true}, {"vivo", false}}}}}});
  // Only providers marked true are enabled: vivo is listed with false and is left out of the set.
  EXPECT_EQ(test::waitFor(service->getExternalCapabilities()).enabled, QSet<P>{P::wechat});
  server->replyJson("GET", "/v1/auth/external-capabilities", Json{{"code", 9}, {"msg", ""}});
  EXPECT_EQ(failureOf(service->getExternalCapabilities()), "获取账号能力失败");
}

TEST_F(ExternalSignInServiceTest, WechatAppleAndHuaweiProfileReplies) {
  // Accepted but without tokens, so the error text gets the suffix "响应缺少 token". The refusal
  // further down has an empty msg and gives the bare "微信登录失败".
  server->replyJson("POST", "/v1/auth/wechat-login", Json{{"code", 0}, {"msg", "ok"}, {"data", {{"sid", "s"}}}});
  EXPECT_EQ(failureOf(service->wechatLogin("c", "wx-1", "dev-1")), "微信登录失败: 响应缺少 token");
  EXPECT_EQ(lastBody("/v1/auth/wechat-login"),
            (Json{{"Code", "c"}, {"AppId", "wx-1"}, {"DeviceId", "dev-1"}, {"ClientType", "APP"}}));
  server->replyJson("POST", "/v1/auth/wechat-login", Json{{"code", 4}, {"msg", ""}});
  EXPECT_EQ(failureOf(service->wechatLogin("c", "wx-1", "dev-1")), "微信登录失败");

  server->replyJson("POST", "/v1/auth/login/apple", Json{{"code", 4}, {"msg", ""}});
  EXPECT_EQ(failureOf(service->appleLogin("c", "dev-1", std::nullopt, "t", "u")), "Apple 登录失败");
  server->replyJson("POST", "/v1/auth/login/apple", Json{{"code", 0}, {"msg", "ok"}, {"data", kSession}});
  // The earlier Apple call passed no e-mail; this one does, and the address must reach the server
  // as Email.
  EXPECT_EQ(test::waitFor(service->appleLogin("c", "dev-1", QStringLiteral("a@b.c"), "t", "u")).value("sid", ""),
            "s-1");
  EXPECT_EQ(lastBody("/v1/auth/login/apple").value("Email", ""), "a@b.c");

  server->replyJson("POST", "/v1/auth/huawei-profile",
                    Json{{"code", 0}, {"msg", "ok"}, {"data", {{"id", "u9"}, {"nickname", "小华"}, {"huaweiOpenId", "o"}}}});
  // Unlike the logins, this reply holds a user and no tokens, and the call returns it as a User.
  const User user = test::waitFor(service->huaweiProfileSync("c", "https://a/p.png", "小华", "o", "u"));
  EXPECT_EQ(user.id, "u9");
  EXPECT_EQ(user.huaweiOpenId, QStringLiteral("o"));
  server->replyJson("POST", "/v1/auth/huawei-profile", Json{{"code", 4}, {"msg", ""}});
  EXPECT_EQ(failureOf(service->huaweiProfileSync("c", "", "", "o", "u")), "同步华为资料失败");
}

}  // namespace
}  // namespace pellbrook
