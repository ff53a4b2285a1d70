/*
 * Tests the phone binding page's model against a scripted server, a fake clock and an in-memory
 * store. The model starts in a loading mode and settles as member or guest, which decides the
 * endpoint, the fields and the wording: a member sends a code and a password to credentials/setup,
 * a guest a password and device id to bind-phone. The server handlers write the bound number into
 * userJson, so the profile the app reads afterwards shows the change. Each test signs in first,
 * since openPage() waits for the mode.
 */
#include "ui/pages/auth/bind_phone_page_model.h"

#include <gtest/gtest.h>

#include "support/account_page_fixture.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

// Adds the three endpoints of the page to the shared account fixture. Tests steer the replies
// through codeReply, bindOverrides and bindRefusal, which the handlers read at request time.
class BindPhonePageTest : public test::AccountPageTest {
 protected:
  void SetUp() override {
    AccountPageTest::SetUp();
    server->on("POST", "/v1/auth/code/send", [this](const RecordedRequest&) { return codeReply; });
    server->on("POST", "/v1/auth/credentials/setup", [this](const RecordedRequest& request) {
      userJson["mobile"] = request.body["Phone"];
      return ScriptedReply::ok();
    });
    server->on("POST", "/v1/auth/bind-phone", [this](const RecordedRequest& request) {
      // A refused binding must leave the profile as it was, so the number is taken over only
      // without a refusal.
      if (!bindRefusal) userJson["mobile"] = request.body["Phone"];
      const auto tokens = server->issueTokens();
      // Kept so that a test can compare what was stored with exactly what this reply carried.
      boundTokens = tokens;
      Json data = {{"access_token", tokens.accessToken.toStdString()},
                   {"refresh_token", tokens.refreshToken.toStdString()},
                   {"sid", "bound-sid"},
                   {"ver", 4}};
      // A null override removes the key and any other value replaces it: {"refresh_token": null}
      // gives a reply without that token, {"ver": "3"} one with text instead of a number.
      for (auto it = bindOverrides.begin(); it != bindOverrides.end(); ++it) {
        if (it.value().is_null()) {
          data.erase(it.key());
        } else {
          data[it.key()] = it.value();
        }
      }
      return bindRefusal ? ScriptedReply::refuse(*bindRefusal) : ScriptedReply::ok(data);
    });
  }

  // A model of the page as opened, once it knows its mode.
  std::unique_ptr<BindPhonePageModel> openPage() {
    auto model = std::make_unique<BindPhonePageModel>(container, router.get());
    // Hooked up before componentComplete(), so a message sent while the page opens is recorded
    // too.
    record(*model);
    model->componentComplete();
    EXPECT_TRUE(test::waitUntil([&] { return model->mode() != BindPhonePageModel::Mode::loading; }));
    return model;
  }
  void fillPasswords(BindPhonePageModel& model, const QString& password) {
    model.setPassword(password);
    model.setConfirmation(password);
  }
  // Reads the raw store. A key that was never written gives nullopt, which the tests tell apart
  // from an empty value.
  std::optional<QString> stored(const char* key) const {
    const auto it = store->values().constFind(QString::fromLatin1(key));
    return it == store->values().constEnd() ? std::nullopt : std::optional<QString>(*it);
  }
  int codeRequests() const { return server->requestCount("/v1/auth/code/send"); }

  ScriptedReply codeReply = ScriptedReply::ok();
  Json bindOverrides = Json::object();
  std::optional<QString> bindRefusal;
  test::TestApiServer::Tokens boundTokens;
};

TEST_F(BindPhonePageTest, AnInvalidNumberNeverReachesTheServer) {
  signIn();
  struct Case {
    QString typed;
    bool valid;
  };
  // A valid number has eleven digits once trimmed, begins with 1 and has a second digit that is
  // not 0, 1 or 2. The table tries each of those three, one digit too few, one too many, a letter
  // and a wrong first digit.
  const std::vector<Case> cases = {
      {"13800000000", true},  {" 13912345678 ", true}, {"19912345678", true},  {"10800000000", false},
      {"11800000000", false}, {"12800000000", false},  {"1380000000", false},  {"138000000000", false},
      {"", false},            {"1380000000a", false},  {"23800000000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    messages.clear();
    server->clearRequests();
    // A new page for each number, because the countdown left by an accepted one would block the
    // next request.
    auto model = openPage();
    model->setPhone(c.typed);
    test::waitFor(model->requestCode());
    ASSERT_EQ(codeRequests(), c.valid ? 1 : 0);
    if (c.valid) {
      const Json body = server->requests("/v1/auth/code/send").first().body;
      // The spaces around " 13912345678 " pass the check but must not reach the server.
      EXPECT_EQ(body["Target"], c.typed.trimmed().toStdString());
      EXPECT_EQ(body["Scene"], "bind_phone");
      EXPECT_EQ(messages, QStringList{"验证码已发送"});
      EXPECT_TRUE(model->countdown().running());
    } else {
      EXPECT_EQ(messages, QStringList{"请输入正确的11位手机号"});
      EXPECT_FALSE(model->countdown().running());
    }
  }
}

TEST_F(BindPhonePageTest, TheCodeButtonCountsDownAndIgnoresPressesMeanwhile) {
  signIn();
  auto model = openPage();
  ASSERT_EQ(model->mode(), BindPhonePageModel::Mode::member);
  EXPECT_EQ(model->phone(), "13800000000");  // the member's own number to start with
  EXPECT_EQ(model->codeButtonText(), "获取验证码");
  test::waitFor(model->requestCode());
  EXPECT_EQ(model->codeButtonText(), "60s");
  EXPECT_FALSE(model->codeButtonEnabled());

  // The steps add up to the full 60 seconds: 60 - 1 = 59, - 57 = 2, - 1 = 1, - 1 = 0, where the
  // button gets its first text back.
  const std::vector<std::pair<int, QString>> steps = {{1, "59s"}, {57, "2s"}, {1, "1s"}, {1, "获取验证码"}};
  for (const auto& [seconds, text] : steps) {
    test::waitFor(model->requestCode());  // ignored while counting
    EXPECT_EQ(codeRequests(), 1);
    clock->advanceSeconds(seconds);
    // One tick after 57 seconds drops the text from 59s to 2s, so the time left comes from the
    // clock and not from the number of ticks. A late or missed tick does no harm to the count.
    model->countdown().tick();
    EXPECT_EQ(model->codeButtonText(), text);
  }
  EXPECT_TRUE(model->codeButtonEnabled());
  test::waitFor(model->requestCode());
  EXPECT_EQ(codeRequests(), 2);
}

TEST_F(BindPhonePageTest, AFailedCodeRequestFreesTheButton) {
  signIn();
  auto model = openPage();
  // The 300 ms delay keeps the request open long enough to look at the button while it is being
  // sent.
  codeReply = ScriptedReply::refuse("验证码发送过于频繁，请稍后再试").delayed(300);
  model->sendCode();
  ASSERT_TRUE(test::waitUntil([&] { return codeRequests() == 1; }));
  EXPECT_TRUE(model->sendingCode());
  EXPECT_FALSE(model->codeButtonEnabled());
  model->sendCode();  // while one is being sent
  ASSERT_TRUE(waitForMessage("验证码发送过于频繁，请稍后再试"));
  EXPECT_FALSE(model->sendingCode());
  EXPECT_TRUE(model->codeButtonEnabled());
  // A refusal starts no countdown, so the user can try again at once.
  EXPECT_EQ(model->codeButtonText(), "获取验证码");
  EXPECT_EQ(codeRequests(), 1);
}

TEST_F(BindPhonePageTest, TheFieldRulesOfTheMemberForm) {
  // Without a number on the account the phone field starts empty; otherwise it would be filled
  // with the member's own and pass.
  userJson["mobile"] = "";
  signIn();
  auto model = openPage();
  test::waitFor(model->bindPhone());
  EXPECT_EQ(model->phoneError(), "请输入正确的11位手机号");
  EXPECT_EQ(model->codeError(), "请输入验证码");
  EXPECT_EQ(model->passwordError(), "密码至少需要6位");
  // The confirmation equals the password, both being empty, so only the password is reported.
  EXPECT_EQ(model->confirmationError(), "");

  model->setPhone("13900000000");
  // Spaces alone count as no code.
  model->setCode("   ");
  model->setPassword("secret1");
  model->setConfirmation("secret2");
  test::waitFor(model->bindPhone());
  EXPECT_EQ(model->phoneError(), "");
  EXPECT_EQ(model->codeError(), "请输入验证码");
  EXPECT_EQ(model->passwordError(), "");
  EXPECT_EQ(model->confirmationError(), "两次输入的密码不一致");
  EXPECT_EQ(server->requestCount("/v1/auth/credentials/setup"), 0);
}

TEST_F(BindPhonePageTest, AMemberSetsUpPhoneLoginAndThePageCloses) {
  userJson["mobile"] = "";
  auto user = signIn();
  // Opened before the model exists, so that there is a route for the model to close and a result
  // to wait for at the end.
  auto result = open("/bind-phone");
  auto model = openPage();
  EXPECT_EQ(model->title(), "设置手机号登录");
  EXPECT_EQ(model->submitText(), "完成设置");
  model->setPhone(" 13900000000 ");
  model->setCode(" 123456 ");
  // The leading space is deliberate: phone and code are trimmed, but a password must go out
  // exactly as typed, as the body below shows.
  fillPasswords(*model, " secret1");
  test::waitFor(model->bindPhone());
  ASSERT_EQ(server->requestCount("/v1/auth/credentials/setup"), 1);
  EXPECT_EQ(server->requests("/v1/auth/credentials/setup").first().body,
            (Json{{"Phone", "13900000000"}, {"Code", "123456"}, {"Password", " secret1"}}));
  EXPECT_EQ(user->state()->mobile, "13900000000");
  EXPECT_EQ(messages, QStringList{"手机号登录已设置"});
  // The page closes with true, which tells the screen that opened it that the setup was done.
  EXPECT_EQ(test::waitFor(std::move(result)), QVariant(true));
}

TEST_F(BindPhonePageTest, AGuestBindsWithoutACodeAndBecomesSignedIn) {
  userJson["mobile"] = "guest_4f2a9c";
  auto user = signInAsGuest();
  auto result = open("/bind-phone");
  auto model = openPage();
  ASSERT_EQ(model->mode(), BindPhonePageModel::Mode::guest);
  EXPECT_EQ(model->title(), "绑定手机号");
  EXPECT_EQ(model->submitText(), "绑定并登录");
  // The server's "guest_4f2a9c" is a placeholder and not a number, so the field starts empty
  // instead of showing it.
  EXPECT_EQ(model->phone(), "");
  model->setPhone("13800000000");
  fillPasswords(*model, "secret1");
  test::waitFor(model->bindPhone());

  ASSERT_EQ(server->requestCount("/v1/auth/bind-phone"), 1);
  const Json body = server->requests("/v1/auth/bind-phone").first().body;
  // Compared as a whole, so an extra field, such as a code that the guest form does not ask for,
  // would fail here.
  EXPECT_EQ(body, (Json{{"Phone", "13800000000"},
                        {"Password", "secret1"},
                        {"DeviceId", test::waitFor(SecureStorageService::getDeviceId()).toStdString()},
                        {"ClientType", "APP"}}));
  EXPECT_EQ(stored("access_token"), boundTokens.accessToken);
  EXPECT_EQ(stored("refresh_token"), boundTokens.refreshToken);
  EXPECT_EQ(stored("sid"), "bound-sid");
  // The reply carries the number 4; the store keeps it as text.
  EXPECT_EQ(stored("ver"), "4");
  EXPECT_EQ(stored("is_guest"), "false");
  ASSERT_TRUE(user->signedIn());
  EXPECT_EQ(user->state()->mobile, "13800000000");  // read again after the binding
  EXPECT_EQ(messages, QStringList{"绑定成功"});
  EXPECT_EQ(test::waitFor(std::move(result)), QVariant(true));
}

TEST_F(BindPhonePageTest, AGuestBindReplyIsCheckedBeforeAnythingIsStored) {
  signInAsGuest();
  // Asked for up front, so that an id stored by this call is already part of the snapshot and does
  // not look like a change made by a failed bind.
  test::waitFor(SecureStorageService::getDeviceId());
  struct Case {
    const char* what;
    Json overrides;
    std::optional<QString> refusal;
    QString message;
    std::optional<QString> ver;  // stored when the bind succeeds
  };
  // A missing token or a refusal must fail the whole bind. A version that cannot be read as an
  // integer does not: the bind succeeds with "v3", and no version is stored.
  const std::vector<Case> cases = {
      {"no refresh token", Json{{"refresh_token", nullptr}}, {}, "绑定成功响应缺少登录凭据", {}},
      {"refused", Json::object(), QStringLiteral("该手机号已注册"), "该手机号已注册", {}},
      {"ver as a number", Json{{"ver", 3}}, {}, "绑定成功", QStringLiteral("3")},
      {"ver as text", Json{{"ver", "3"}}, {}, "绑定成功", QStringLiteral("3")},
      {"ver that is no integer", Json{{"ver", "v3"}}, {}, "绑定成功", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Back to a guest session without a stored version.
    test::waitFor(SecureStorageService::clearAuth());
    storeTokens(server->issueTokens(), /*guest=*/true);
    // Taken after the guest tokens are written, as the state that a failed bind must leave
    // untouched.
    const auto before = store->values();
    messages.clear();
    bindOverrides = c.overrides;
    bindRefusal = c.refusal;
    router->push("/bind-phone");
    auto model = openPage();
    ASSERT_EQ(model->mode(), BindPhonePageModel::Mode::guest);
    model->setPhone("13800000000");
    fillPasswords(*model, "secret1");
    test::waitFor(model->bindPhone());
    EXPECT_EQ(messages, QStringList{c.message});
    const bool bound = c.message == "绑定成功";
    if (bound) {
      EXPECT_EQ(stored("access_token"), boundTokens.accessToken);
      EXPECT_EQ(stored("is_guest"), "false");
      EXPECT_EQ(stored("ver"), c.ver);
      EXPECT_NE(router->path(), "/bind-phone");
    } else {
      // The whole store is compared, so saving the new access token before noticing the missing
      // refresh token would be caught.
      EXPECT_EQ(store->values(), before);
      EXPECT_EQ(router->path(), "/bind-phone");
      EXPECT_FALSE(model->submitting());
      // A failed bind leaves its page open; it is closed by hand so the next case starts from the
      // same route.
      router->pop();
    }
  }
}

TEST_F(BindPhonePageTest, APageClosedWhileBindingNeitherTellsNorNavigates) {
  signInAsGuest();
  // The model is not tied to this route, so a close or a push made by it after its end would show
  // as a change of path.
  router->push("/search");
  auto model = openPage();
  model->setPhone("13800000000");
  fillPasswords(*model, "secret1");
  server->on("POST", "/v1/auth/bind-phone", [this](const RecordedRequest&) {
    const auto tokens = server->issueTokens();
    return ScriptedReply::ok(Json{{"access_token", tokens.accessToken.toStdString()},
                                  {"refresh_token", tokens.refreshToken.toStdString()},
                                  {"sid", "s"},
                                  {"ver", 1}})
        .delayed(200);
  });
  model->submit();
  // The page may go only once the server has the request; destroyed earlier, it might not have
  // sent one at all.
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount("/v1/auth/bind-phone") == 1; }));
  model.reset();
  // The binding the server made is kept; the page said and did nothing.
  ASSERT_TRUE(test::waitUntil([&] { return stored("is_guest") == "false"; }));
  // The session is finished without the page: storing the tokens and reading the user again must
  // not depend on the model being alive.
  EXPECT_TRUE(test::waitUntil([&] { return container->read(currentUserProvider)->signedIn(); }));
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(router->path(), "/search");
}

}  // namespace
}  // namespace pellbrook
