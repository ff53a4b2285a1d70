/*
 * Exercises sign-in, binding and profile sync with external providers, from the app's AuthService
 * through the client to the dev server. Providers start switched off, so most tests first call
 * enableProviders, which edits the saved state, restarts the server and rebuilds the service.
 * Calls that act for a user depend on the tokens last given to keepTokens, while expected refusals
 * are compared by the message failureOf returns.
 */
#include <QFile>

#include <gtest/gtest.h>

#include "core/errors/app_error.h"
#include "data/session/auth_service.h"
#include "support/dev_server_fixture.h"
#include "support/qt_printers.h"
#include "support/failure.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::failureOf;

using P = ExternalAuthProvider;

class ExternalSignInRoutesTest : public test::DevServerTest {
 protected:
  // The base set-up comes first because makeService dereferences the client.
  void SetUp() override {
    DevServerTest::SetUp();
    makeService();
  }
  // Replaces the service with one built on the fixture's current client. The callback supplies a
  // fixed device id, the same one the guest requests here send.
  void makeService() {
    service = std::make_unique<AuthService>(std::make_shared<AuthApiService>(*client),
                                            []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); });
  }
  // Switches providers on in the server's state, as a developer would, and restarts it.
  void enableProviders(const Json& providers) {
    QFile file(dataDir.filePath(QStringLiteral("auth.json")));
    Json data = Json::object();
    // The last argument turns exceptions off, so bad JSON gives a discarded value. That is not an
    // object, and neither is any other unexpected content, so the check below falls back to an
    // empty one. A file that can't be opened leaves the empty object in place.
    if (file.open(QIODevice::ReadOnly)) data = Json::parse(file.readAll().toStdString(), nullptr, false);
    file.close();
    if (!data.is_object()) data = Json::object();
    // Replaces the whole provider entry and keeps the rest of the state. A provider left out of
    // the argument is therefore off, even if an earlier call had enabled it.
    data["externalProviders"] = providers;
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromStdString(data.dump()));
    file.close();
    // The file has to be complete and closed by now, because the new server reads it when it
    // starts.
    startServer();
    makeService();
  }
  // A missing key gives an empty string, so callers can test for absence with isEmpty.
  QString text(const Json& reply, const char* key) { return QString::fromStdString(reply.value(key, "")); }

  std::unique_ptr<AuthService> service;
};

TEST_F(ExternalSignInRoutesTest, EveryProviderIsOffUntilSwitchedOn) {
  keepTokens(post(QStringLiteral("/v1/auth/guest"), Json{{"DeviceId", "device-1"}, {"ClientType", "APP"}}), true);
  EXPECT_TRUE(test::waitFor(service->getExternalCapabilities()).enabled.isEmpty());
  EXPECT_EQ(failureOf(service->externalLogin({P::xiaomi, "mi-1"}, "k-1")), "该登录方式暂未开放");
  EXPECT_EQ(failureOf(service->wechatLogin("wx-1", "wx-app", "device-1")), "该登录方式暂未开放");

  // HONOR is given the string "true", not the boolean. Only a real boolean switches a provider on,
  // so it must stay out of the set and its login must still be refused.
  enableProviders(Json{{"XIAOMI", true}, {"WECHAT", true}, {"HONOR", "true"}});
  EXPECT_EQ(test::waitFor(service->getExternalCapabilities()).enabled, (QSet<P>{P::xiaomi, P::wechat}));
  EXPECT_EQ(failureOf(service->externalLogin({P::honor, "h-1"}, "k-2")), "该登录方式暂未开放");
}

// The last argument of externalLogin is a request key. The same key with the same identity returns
// the first session, and a new key opens another session for the same account.
TEST_F(ExternalSignInRoutesTest, ARepeatedKeyGetsTheFirstAnswerAndANewKeyANewSession) {
  enableProviders(Json{{"XIAOMI", true}});
  const Json first = test::waitFor(service->externalLogin({P::xiaomi, "mi-user"}, "key-1"));
  ASSERT_FALSE(text(first, "access_token").isEmpty()) << first.dump();
  const Json again = test::waitFor(service->externalLogin({P::xiaomi, "mi-user"}, "key-1"));
  EXPECT_EQ(text(again, "sid"), text(first, "sid")) << "a re-sent request is recognised";
  const Json next = test::waitFor(service->externalLogin({P::xiaomi, "mi-user"}, "key-2"));
  EXPECT_NE(text(next, "sid"), text(first, "sid"));
  // A key belongs to the identity it was first used with; reusing it for someone else is refused,
  // not answered with the first user's session.
  EXPECT_EQ(failureOf(service->externalLogin({P::xiaomi, "someone-else"}, "key-1")), "重复的请求标识");

  // Storing each session in turn lets getUserInfo tell whose it is: two different sid values, one
  // user id.
  keepTokens(first, false);
  const User user = test::waitFor(service->getUserInfo());
  keepTokens(next, false);
  EXPECT_EQ(test::waitFor(service->getUserInfo()).id, user.id) << "the same identity, the same account";
  EXPECT_EQ(failureOf(service->externalLogin({P::xiaomi, "mi-user"}, "")), "缺少请求标识");
}

TEST_F(ExternalSignInRoutesTest, BindingAttachesAnIdentityToOneAccountOnly) {
  enableProviders(Json{{"WECHAT", true}, {"APPLE", true}});
  keepTokens(post(QStringLiteral("/v1/auth/guest"), Json{{"DeviceId", "device-1"}, {"ClientType", "APP"}}), true);
  // A guest session counts as not signed in here, so binding needs a real account.
  EXPECT_EQ(failureOf(service->externalBind({P::wechat, "wx-user", QStringLiteral("wx-app")}, "b-0")), "请先登录");

  registerAccount(QStringLiteral("13800000001"), QStringLiteral("secret-1"));
  keepTokens(login(QStringLiteral("13800000001"), QStringLiteral("secret-1")), false);
  const QString owner = test::waitFor(service->getUserInfo()).id;
  test::waitFor(service->externalBind({P::wechat, "wx-user", QStringLiteral("wx-app")}, "b-1"));
  test::waitFor(service->externalBind({P::apple, "ac", std::nullopt, QStringLiteral("tok"), QStringLiteral("apple-1")},
                                      "b-2"));
  const auto bound = test::waitFor(service->getExternalIdentities());
  // Asserted because the next two lines index into the list, which is in the order of binding.
  ASSERT_EQ(bound.size(), 2u);
  EXPECT_EQ(bound[0].value("provider", ""), "WECHAT");
  EXPECT_EQ(bound[1].value("provider", ""), "APPLE");
  // An account holds at most one identity per provider: a second WeChat identity is refused while
  // the first is bound.
  EXPECT_EQ(failureOf(service->externalBind({P::wechat, "wx-other"}, "b-3")), "当前账号已绑定该类型的其他账号");

  // The bound identity now signs in to that account.
  const Json wechat = test::waitFor(service->wechatLogin("wx-user", "wx-app", "device-1"));
  keepTokens(wechat, false);
  EXPECT_EQ(test::waitFor(service->getUserInfo()).id, owner);

  registerAccount(QStringLiteral("13800000002"), QStringLiteral("secret-2"));
  keepTokens(login(QStringLiteral("13800000002"), QStringLiteral("secret-2")), false);
  // The reverse rule: an identity bound to the first account can't be attached to a second. The
  // empty list afterwards shows that the refused bind left nothing behind.
  EXPECT_EQ(failureOf(service->externalBind({P::wechat, "wx-user"}, "b-4")), "该账号已绑定其他用户");
  EXPECT_TRUE(test::waitFor(service->getExternalIdentities()).empty());
}

TEST_F(ExternalSignInRoutesTest, HuaweiProfileUpdatesTheSignedInUser) {
  registerAccount(QStringLiteral("13800000003"), QStringLiteral("secret-3"));
  keepTokens(login(QStringLiteral("13800000003"), QStringLiteral("secret-3")), false);
  const User user = test::waitFor(service->huaweiProfileSync("c", "https://a/p.png", "华为昵称", "open-1", "union-1"));
  EXPECT_EQ(user.nickname, "华为昵称");
  EXPECT_EQ(user.huaweiUnionId, QStringLiteral("union-1"));
  // Reads the user again, so the new id is known to be stored and not merely echoed in the sync
  // reply.
  EXPECT_EQ(test::waitFor(service->getUserInfo()).huaweiOpenId, QStringLiteral("open-1"));
  // The ids are valid here, but the other three values are empty, and that alone gets the request
  // refused.
  EXPECT_EQ(failureOf(service->huaweiProfileSync("", "", "", "open-1", "union-1")), "授权信息不完整");
}

}  // namespace
}  // namespace pellbrook
