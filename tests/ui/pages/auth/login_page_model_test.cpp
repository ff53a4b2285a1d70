/*
 * Covers signing in from the page: field checks, remembered values, failures, binding a guest, and
 * a session or page that ends while a request runs. The scripted server accepts one number and
 * password pair, and both sign-in and binding answer with freshly issued tokens. Tests that need a
 * guest store that session first, then set the route, open a page, fill it and submit. Results are
 * read from the messages, the route, the current user, the stored values and the server's request
 * counts.
 */
#include "ui/pages/auth/login_page_model.h"

#include <gtest/gtest.h>

#include "data/storage/storage_service.h"
#include "support/auth_pages_fixture.h"
#include "support/qt_printers.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kLoginPhone = QStringLiteral("13800138000");
// Blanks at both ends and in the middle: the handler compares exactly, so a password trimmed or
// altered on its way would be refused.
const QString kLoginPassword = QStringLiteral(" pass word ");

class LoginPageModelTest : public test::AuthPagesFixture {
 protected:
  void SetUp() override {
    AuthPagesFixture::SetUp();
    // The delay is read per request and applies to refusals as well, so a test can hold any
    // sign-in open by setting it first.
    server->on("POST", "/v1/auth/login/phone", [this](const RecordedRequest& request) {
      if (request.text("Phone") != kLoginPhone || request.text("Password") != kLoginPassword) {
        return ScriptedReply::refuse(QStringLiteral("手机号或密码错误")).delayed(loginDelayMs);
      }
      return signInReply().delayed(loginDelayMs);
    });
    // Accepts every number and password unless a refusal is set, so a guest can be bound with a
    // number that the sign-in handler refuses.
    server->on("POST", "/v1/auth/bind-phone", [this](const RecordedRequest&) {
      if (bindRefusal) return ScriptedReply::refuse(*bindRefusal);
      return signInReply();
    });
    server->on("GET", "/v1/auth/user", [](const RecordedRequest&) {
      return ScriptedReply::ok(Json{{"id", "u1"}, {"nickname", "小青"}, {"mobile", kLoginPhone.toStdString()}});
    });
  }

  ScriptedReply signInReply() {
    const auto tokens = server->issueTokens();
    return ScriptedReply::ok(Json{{"access_token", tokens.accessToken.toStdString()},
                                  {"refresh_token", tokens.refreshToken.toStdString()},
                                  {"sid", "s1"},
                                  {"ver", 2}});
  }

  // A page model whose page has finished opening (remembered values loaded).
  std::unique_ptr<LoginPageModel> openPage(QVariantMap arguments = {}) {
    // Arguments are set before the load begins. Waiting for the load matters to callers: fields
    // they fill afterwards cannot be overwritten by remembered values arriving late.
    auto vm = std::make_unique<LoginPageModel>(container, &router);
    vm->setArguments(arguments);
    recordMessages(*vm);
    // The remembered values arrive after the entry transition.
    test::waitFor(vm->loadSavedCredentials());
    return vm;
  }

  void startGuestSession() { storeTokens(server->issueTokens(), /*guest=*/true); }
  int loginRequests() const { return server->requestCount("/v1/auth/login/phone"); }
  int bindRequests() const { return server->requestCount("/v1/auth/bind-phone"); }

  int loginDelayMs = 0;
  std::optional<QString> bindRefusal;
};

TEST_F(LoginPageModelTest, FieldsAreCheckedOnlyOnSubmitAndNothingIsSentWhenOneFails) {
  struct Case {
    const char* phone;
    const char* password;
    const char* phoneError;
    const char* passwordError;
  };
  // A country prefix is not stripped, ten digits are too few, and eleven digits starting with 2
  // fail too. In the first case both fields are reported at once.
  const Case cases[] = {
      {"", "", "请输入正确的手机号", "请输入密码"},
      {"+8613800138000", "pw", "请输入正确的手机号", ""},
      {"1380013800", "pw", "请输入正确的手机号", ""},
      {"23800138000", "pw", "请输入正确的手机号", ""},
      {"13800138000", "", "", "请输入密码"},
  };
  router.go("/login");
  auto vm = openPage();
  // Typing alone checks nothing.
  vm->setPhone(QStringLiteral("12"));
  EXPECT_EQ(vm->phoneError(), QString());
  for (const Case& c : cases) {
    vm->setPhone(QString::fromUtf8(c.phone));
    vm->setPassword(QString::fromUtf8(c.password));
    test::waitFor(vm->submit());
    EXPECT_EQ(vm->phoneError(), QString::fromUtf8(c.phoneError)) << c.phone << " / " << c.password;
    EXPECT_EQ(vm->passwordError(), QString::fromUtf8(c.passwordError)) << c.phone << " / " << c.password;
    EXPECT_FALSE(vm->loading());
  }
  EXPECT_EQ(loginRequests(), 0);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LoginPageModelTest, ASignInRemembersWhatWasUsedAndLeavesThePage) {
  struct Case {
    const char* what;
    bool pushedOverAPage;
    const char* location;  // after the sign-in
  };
  // A page pushed over another closes and uncovers it; with nothing below, a successful sign-in
  // goes to a fixed location instead.
  const Case cases[] = {
      {"pushed over the home page", true, "/home"},
      {"the only page", false, "/pdf-resources"},
  };
  for (const Case& c : cases) {
    router.go("/home");
    // Filled only in the pushed case, since a route opened with go has no caller waiting for a
    // result.
    std::optional<QCoro::Task<QVariant>> result;
    if (c.pushedOverAPage) {
      result.emplace(router.pushForResult("/login"));
    } else {
      router.go("/login");
    }
    ASSERT_EQ(router.visiblePage().page, "LoginPage") << c.what;
    auto vm = openPage();
    vm->setPhone(QStringLiteral("  ") + kLoginPhone + QStringLiteral(" "));
    vm->setPassword(kLoginPassword);
    test::waitFor(vm->submit());

    EXPECT_TRUE(messages.isEmpty()) << c.what << ": " << messages.join('|').toStdString();
    EXPECT_EQ(router.path(), QString::fromUtf8(c.location)) << c.what;
    if (result) { EXPECT_EQ(test::waitFor(std::move(*result)), QVariant(true)) << c.what; }
    EXPECT_TRUE(container->read(currentUserProvider)->signedIn()) << c.what;
    // Sent and remembered without the blanks around the number; the password as typed.
    const auto sent = server->requests("/v1/auth/login/phone").last();
    EXPECT_EQ(sent.text("Phone"), kLoginPhone);
    EXPECT_EQ(sent.text("Password"), kLoginPassword);
    // The two values are kept in different places: the number in the preferences, the password in
    // the store that the fixture's helper reads.
    EXPECT_EQ(prefs->getString(StorageService::kSavedMobileKey), kLoginPhone);
    EXPECT_EQ(stored("saved_password"), kLoginPassword);
    EXPECT_FALSE(prefs->contains(StorageService::kSavedPasswordKey)) << "never in the preferences file";
    EXPECT_EQ(stored("is_guest"), "false");
  }
}

TEST_F(LoginPageModelTest, TheRememberedValuesFillTheFieldsWhenThePageOpens) {
  test::waitFor(StorageService::saveMobile(kLoginPhone));
  test::waitFor(StorageService::savePassword(QStringLiteral("secret 1")));
  auto vm = openPage();
  EXPECT_EQ(vm->phone(), kLoginPhone);
  EXPECT_EQ(vm->password(), QStringLiteral("secret 1"));

  // A stored empty text empties the field; nothing stored leaves it alone.
  test::waitFor(StorageService::saveMobile(QString()));
  // Removing the entry is different from saving an empty text, as done for the number above: only
  // the stored empty text may replace what is in the field.
  test::waitFor(store->remove(QStringLiteral("saved_password")));
  vm->setPassword(QStringLiteral("typed"));
  test::waitFor(vm->loadSavedCredentials());
  EXPECT_EQ(vm->phone(), QString());
  EXPECT_EQ(vm->password(), QStringLiteral("typed"));
}

TEST_F(LoginPageModelTest, FailuresShowAMessageKeepTheFieldsAndReEnableTheForm) {
  struct Case {
    const char* what;
    const char* password;
    int delayMs;
    const char* message;
  };
  // The second case uses the correct password, so its failure can come only from the limit: an
  // answer after 2000 ms against 300 ms.
  const Case cases[] = {
      {"refused by the server", "wrong", 0, "手机号或密码错误"},
      {"no answer within the limit", " pass word ", 2000, "请求超时，请稍后重试"},
  };
  router.go("/login");
  for (const Case& c : cases) {
    messages.clear();
    loginDelayMs = c.delayMs;
    // Of the four timeouts only the first, 300 ms, is shorter than the reply delay, so it is the
    // one that ends the request.
    auto vm = openPage({{QStringLiteral("timeoutsMs"), QVariantList{300, 10000, 10000, 30000}}});
    vm->setPhone(kLoginPhone);
    vm->setPassword(QString::fromUtf8(c.password));
    auto run = vm->submit();
    EXPECT_TRUE(vm->loading()) << c.what;
    test::waitFor(std::move(run));
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)}) << c.what;
    EXPECT_FALSE(vm->loading()) << c.what;
    EXPECT_EQ(vm->phone(), kLoginPhone) << c.what;
    EXPECT_EQ(vm->password(), QString::fromUtf8(c.password)) << c.what;
    EXPECT_EQ(router.path(), QStringLiteral("/login")) << c.what;
    // Nothing is remembered until a sign-in has succeeded, so a failed number does not appear when
    // the page is next opened.
    EXPECT_FALSE(prefs->contains(StorageService::kSavedMobileKey)) << c.what;
  }
}

TEST_F(LoginPageModelTest, AGuestWhoseSignInFailsIsBoundInstead) {
  startGuestSession();
  router.go("/home");
  auto result = router.pushForResult("/login");
  auto vm = openPage();
  vm->setPhone(QStringLiteral("13900000000"));  // unknown to the sign-in
  vm->setPassword(QStringLiteral("newpass"));
  test::waitFor(vm->submit());

  EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
  // The order is one sign-in, refused because the number is unknown, then one binding with the
  // same number. The page then closes with true, as after a plain sign-in.
  EXPECT_EQ(loginRequests(), 1);
  ASSERT_EQ(bindRequests(), 1);
  EXPECT_EQ(server->requests("/v1/auth/bind-phone").last().text("Phone"), QStringLiteral("13900000000"));
  EXPECT_EQ(test::waitFor(std::move(result)), QVariant(true));
  EXPECT_TRUE(container->read(currentUserProvider)->signedIn());
  EXPECT_EQ(stored("is_guest"), "false");
}

TEST_F(LoginPageModelTest, AGuestWhoseBindingFailsToo_SeesWhyTheSignInFailed) {
  startGuestSession();
  // The two refusals have different texts, so the message below tells which one is shown: that of
  // the sign-in, although the binding failed last.
  bindRefusal = QStringLiteral("该手机号已注册");
  router.go("/login");
  auto vm = openPage();
  vm->setPhone(kLoginPhone);
  vm->setPassword(QStringLiteral("wrong"));
  test::waitFor(vm->submit());

  EXPECT_EQ(bindRequests(), 1);
  EXPECT_EQ(messages, QStringList{QStringLiteral("手机号或密码错误")});
  EXPECT_FALSE(container->read(currentUserProvider)->signedIn());
  // Both failures leave the guest session as it was, so the user can go on as a guest or try
  // again.
  EXPECT_EQ(stored("is_guest"), "true");
  EXPECT_EQ(router.path(), QStringLiteral("/login"));
}

TEST_F(LoginPageModelTest, ASignInOvertakenBeforeItCommittedIsNotASuccess) {
  startGuestSession();
  loginDelayMs = 300;
  router.go("/home");
  auto result = router.pushForResult("/login");
  auto vm = openPage();
  vm->setPhone(kLoginPhone);
  vm->setPassword(kLoginPassword);
  auto run = vm->submit();
  // The session ends elsewhere while the sign-in waits for its reply.
  auto notifier = container->read(currentUserProvider);
  // The session may end only once the request has reached the server; ended earlier, it would not
  // overtake a running sign-in.
  ASSERT_TRUE(test::waitUntil([&] { return loginRequests() == 1; }));
  test::waitFor(notifier->invalidateSession());
  test::waitFor(std::move(run));

  EXPECT_FALSE(notifier->signedIn());
  EXPECT_EQ(messages, QStringList{QStringLiteral("登录未完成，请重试")});
  // The server accepted the sign-in, so this is not the failure that leads a guest to binding,
  // even though the test began with a guest session.
  EXPECT_EQ(bindRequests(), 0);
  // Rules out only "false", the mark of a completed sign-in, so a value removed with the session
  // passes as well.
  EXPECT_NE(stored("is_guest"), "false");
  EXPECT_FALSE(prefs->contains(StorageService::kSavedMobileKey));
  EXPECT_EQ(router.visiblePage().page, "LoginPage");
  // The test closes the page itself. An invalid result shows that the page had not already closed
  // with true.
  router.pop();
  EXPECT_FALSE(test::waitFor(std::move(result)).isValid());
}

TEST_F(LoginPageModelTest, WhileSigningInTheButtonAndLinksDoNothing) {
  loginDelayMs = 300;
  router.go("/home");
  router.push("/login");
  auto vm = openPage();
  vm->setPhone(kLoginPhone);
  vm->setPassword(kLoginPassword);
  // Submit is started but not awaited, so the button and both links are tried while the request is
  // held open for 300 ms.
  auto run = vm->submit();
  ASSERT_TRUE(vm->loading());
  vm->login();
  vm->openRegister();
  vm->openForgotPassword();
  EXPECT_EQ(router.visiblePage().page, "LoginPage");
  test::waitFor(std::move(run));
  // A single request shows that the second press did not start another sign-in.
  EXPECT_EQ(loginRequests(), 1);

  // Idle again: the links open their pages.
  router.go("/login");
  auto idle = openPage();
  idle->openRegister();
  EXPECT_EQ(router.path(), QStringLiteral("/register"));
  router.pop();
  idle->openForgotPassword();
  EXPECT_EQ(router.path(), QStringLiteral("/forgot-password"));
}

TEST_F(LoginPageModelTest, APageClosedDuringTheSignInShowsNothingAndStaysPut) {
  loginDelayMs = 300;
  router.go("/login");
  auto vm = openPage();
  vm->setPhone(kLoginPhone);
  vm->setPassword(kLoginPassword);
  vm->login();
  // Waits for the request to arrive, so that the page is destroyed during the sign-in and not
  // before it.
  ASSERT_TRUE(test::waitUntil([&] { return loginRequests() == 1; }));
  vm.reset();
  auto notifier = container->read(currentUserProvider);
  // The sign-in itself runs on to its end.
  ASSERT_TRUE(test::waitUntil([&] { return notifier->signedIn() && stored("saved_password").has_value(); }));
  // Checked after the password was stored, when the sign-in is complete. An open page would have
  // left for another location by now; a closed one must not navigate.
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(router.path(), QStringLiteral("/login"));
}

}  // namespace
}  // namespace pellbrook
