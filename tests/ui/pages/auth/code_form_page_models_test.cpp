/*
 * Runs the register and reset page models through sending a code, submitting, failing, timing out
 * and being closed early. Each test sets how a path behaves, fills a form, awaits the model's
 * task, then compares messages, recorded events, requests and the route. The fixture shares one
 * router, clock, server and event sink between the pages a test opens, so loops over cases clear
 * messages and events before each round. Countdown time moves by hand through the clock, while
 * request limits run in real milliseconds.
 */
#include <gtest/gtest.h>

#include "services/analytics_service.h"
#include "support/auth_pages_fixture.h"
#include "support/qt_printers.h"
#include "support/recording_analytics_sink.h"
#include "support/wait.h"
#include "data/storage/storage_service.h"
#include "ui/pages/auth/forgot_password_page_model.h"
#include "ui/pages/auth/login_page_model.h"
#include "ui/pages/auth/register_page_model.h"
#include "ui/widgets/gates/agreement_links.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kCodeFormPhone = QStringLiteral("13800138000");

// The register and reset pages against a server that scripts the code, the
// registration and the reset; analytics are recorded.
class CodeFormTest : public test::AuthPagesFixture {
 protected:
  // The analytics service is a single shared instance, so it is pointed at this fixture's sink
  // before a page can record anything.
  void SetUp() override {
    AuthPagesFixture::SetUp();
    AnalyticsService::instance().resetForTesting(analytics, /*collect=*/true);
    // One handler serves the three paths. It looks its behaviour up when a request arrives, so a
    // test can change the answer between two submits; a path without an entry gets a default
    // Behaviour, which is success without delay.
    const auto scripted = [this](const char* path) {
      server->on("POST", QString::fromLatin1(path), [this, path](const RecordedRequest&) {
        const Behaviour b = behaviour.value(QString::fromLatin1(path));
        if (!b.refusal.isEmpty()) return ScriptedReply::refuse(b.refusal).delayed(b.delayMs);
        return ScriptedReply::ok().delayed(b.delayMs);
      });
    };
    scripted("/v1/auth/code/send");
    scripted("/v1/auth/register");
    scripted("/v1/auth/password/reset");
  }
  // Resets the shared analytics instance before the base fixture goes, so that this test's sink is
  // not left installed for the next one.
  void TearDown() override {
    AnalyticsService::instance().resetForTesting();
    AuthPagesFixture::TearDown();
  }

  template <class Model>
  std::unique_ptr<Model> openPage() {
    auto vm = std::make_unique<Model>(container, &router);
    recordMessages(*vm);
    return vm;
  }

  // Fills the fields both forms have in common. A register page also needs a nickname and the
  // ticked agreement, which callers set themselves; a test that wants an odd phone must set it
  // after this call, which overwrites it.
  template <class Model>
  void fillValidForm(Model& vm) {
    vm.setPhone(kCodeFormPhone);
    vm.setCode(QStringLiteral("123456"));
    vm.setPassword(QStringLiteral("secret1"));
    vm.setConfirmation(QStringLiteral("secret1"));
  }

  // "action/result" of each recorded auth event, with the error message when set.
  QStringList events() const {
    // Action and result are dereferenced unchecked, so each recorded event must carry both. The
    // error message is optional: a refused registration reads "register_submit/fail:验证码错误", an
    // accepted one "register_submit/success".
    QStringList out;
    for (const auto& e : analytics->events) {
      QString line = e.params.find(QStringLiteral("action"))->toString() + QLatin1Char('/') +
                     e.params.find(QStringLiteral("result"))->toString();
      if (const QVariant* error = e.params.find(QStringLiteral("error_message"))) line += QLatin1Char(':') + error->toString();
      out << line;
    }
    return out;
  }

  // One timer tick `seconds` later.
  void tickAfter(CodeFormModel& vm, qint64 seconds) {
    // The clock has to move before the tick, since the tick works out the remaining time from it.
    // One tick after 58 seconds takes the button from 59 to 1, so seconds are not counted by
    // ticks.
    clock->advanceSeconds(seconds);
    vm.countdown()->tick();
  }

  int requests(const char* path) const { return server->requestCount(QString::fromLatin1(path)); }

  // An empty refusal means the request is accepted. The delay applies to both kinds of answer and
  // makes a timeout when it exceeds the page's limit.
  struct Behaviour {
    QString refusal;
    int delayMs = 0;
  };
  QHash<QString, Behaviour> behaviour;
  std::shared_ptr<test::RecordingAnalyticsSink> analytics = std::make_shared<test::RecordingAnalyticsSink>();
};

TEST_F(CodeFormTest, RegisterFieldsAreCheckedOnSubmitOnly) {
  struct Case {
    const char* what;
    QStringList fields;  // nickname, phone, code, password, confirmation
    QStringList errors;  // the same order
  };
  // The confirmation is compared even when the password is empty, so the last case has two errors,
  // while two empty fields get the "enter it again" text and not a mismatch. A code of "1" passes:
  // its length is not checked here.
  const Case cases[] = {
      {"all empty",
       {"", "", "", "", ""},
       {"请输入昵称", "请输入手机号", "请输入验证码", "请输入密码", "请再次输入密码"}},
      {"confirmation with a trailing blank",
       {"小青", kCodeFormPhone, "1", "secret", "secret "},
       {"", "", "", "", "两次输入的密码不一致"}},
      {"empty password, some confirmation", {"小青", kCodeFormPhone, "1", "", "x"}, {"", "", "", "请输入密码", "两次输入的密码不一致"}},
  };
  // One model serves all cases, so each submit must also clear old errors: the second case expects
  // four empty texts where the first left messages.
  auto vm = openPage<RegisterPageModel>();
  for (const Case& c : cases) {
    vm->setNickname(c.fields[0]);
    vm->setPhone(c.fields[1]);
    vm->setCode(c.fields[2]);
    vm->setPassword(c.fields[3]);
    vm->setConfirmation(c.fields[4]);
    test::waitFor(vm->submitNow());
    const QStringList errors{vm->nicknameError(), vm->phoneError(), vm->codeError(), vm->passwordError(),
                             vm->confirmationError()};
    EXPECT_EQ(errors, c.errors) << c.what;
  }
  // An invalid form with the box unticked shows only the field messages.
  EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
  EXPECT_EQ(requests("/v1/auth/register"), 0);
  EXPECT_TRUE(events().isEmpty());
}

TEST_F(CodeFormTest, RegisterNeedsTheAgreementThenSendsEverythingAsTyped) {
  auto vm = openPage<RegisterPageModel>();
  // Blanks count as text on these pages.
  vm->setNickname(QStringLiteral("  "));
  fillValidForm(*vm);
  // Set after the form is filled, which would otherwise replace it. The leading blank must reach
  // the server unchanged.
  vm->setPhone(QStringLiteral(" ") + kCodeFormPhone);
  test::waitFor(vm->submitNow());
  EXPECT_EQ(messages, QStringList{QStringLiteral("请先同意用户协议和隐私政策")});
  EXPECT_EQ(requests("/v1/auth/register"), 0);
  EXPECT_TRUE(events().isEmpty());

  messages.clear();
  // Builds the stack home, sign-in, register, so that a successful registration has a sign-in page
  // below it to return to.
  router.go("/home");
  router.push("/login");
  router.push("/register");
  vm->setAgreed(true);
  test::waitFor(vm->submitNow());
  ASSERT_EQ(requests("/v1/auth/register"), 1);
  const auto sent = server->requests("/v1/auth/register").last();
  EXPECT_EQ(sent.text("NickName"), QStringLiteral("  "));
  EXPECT_EQ(sent.text("Phone"), QStringLiteral(" ") + kCodeFormPhone);
  EXPECT_EQ(sent.text("Code"), QStringLiteral("123456"));
  EXPECT_EQ(sent.text("Password"), QStringLiteral("secret1"));
  EXPECT_EQ(messages, QStringList{QStringLiteral("注册成功！请登录。")});
  // Just one pair of events although the form was submitted twice: the attempt without the
  // agreement stopped before anything was recorded.
  EXPECT_EQ(events(), (QStringList{"register_submit/submit", "register_submit/success"}));
  // Back on the sign-in page it was opened from, which leads back in turn.
  EXPECT_EQ(router.path(), QStringLiteral("/login"));
  EXPECT_TRUE(router.canPop());
  EXPECT_FALSE(vm->loading());
}

TEST_F(CodeFormTest, AFailedRegistrationKeepsThePageAndSaysWhy) {
  struct Case {
    const char* what;
    Behaviour server;
    const char* message;
  };
  // The second server would accept, but only after 2000 ms against a limit of 300 ms, so its
  // failure comes from the page's own timeout.
  const Case cases[] = {
      {"refused", {QStringLiteral("验证码错误"), 0}, "验证码错误"},
      {"no answer within the limit", {QString(), 2000}, "请求超时，请稍后重试"},
  };
  router.go("/register");
  for (const Case& c : cases) {
    messages.clear();
    analytics->events.clear();
    behaviour[QStringLiteral("/v1/auth/register")] = c.server;
    auto vm = openPage<RegisterPageModel>();
    vm->setRequestTimeout(std::chrono::milliseconds(300));
    vm->setNickname(QStringLiteral("小青"));
    fillValidForm(*vm);
    vm->setAgreed(true);
    // The task is kept instead of awaited at once, because the loading state can only be seen
    // between the start of the request and its answer.
    auto run = vm->submitNow();
    EXPECT_TRUE(vm->loading()) << c.what;
    test::waitFor(std::move(run));
    const QString message = QString::fromUtf8(c.message);
    EXPECT_EQ(messages, QStringList{message}) << c.what;
    EXPECT_EQ(events(), (QStringList{"register_submit/submit", "register_submit/fail:" + message})) << c.what;
    EXPECT_FALSE(vm->loading()) << c.what;
    // The typed code survives a failure, so the user can correct one field and submit again.
    EXPECT_EQ(vm->code(), QStringLiteral("123456")) << c.what;
    EXPECT_EQ(router.path(), QStringLiteral("/register")) << c.what;
  }
}

TEST_F(CodeFormTest, TheCodeButtonCountsDownFromSixtyAndAFailureFreesItAtOnce) {
  struct Case {
    const char* what;
    Behaviour server;
    const char* message;
    QStringList events;
  };
  const Case cases[] = {
      {"sent", {}, "验证码已发送", {"register_send_code/submit", "register_send_code/success"}},
      {"refused",
       {QStringLiteral("该手机号已注册"), 0},
       "该手机号已注册",
       {"register_send_code/submit", "register_send_code/fail:该手机号已注册"}},
      {"no answer within the limit",
       {QString(), 2000},
       "请求超时，请稍后重试",
       {"register_send_code/submit", "register_send_code/fail:请求超时，请稍后重试"}},
  };
  for (const Case& c : cases) {
    messages.clear();
    analytics->events.clear();
    behaviour[QStringLiteral("/v1/auth/code/send")] = c.server;
    // A new page for each case, because the countdown left running by the successful one would
    // block the next send.
    auto vm = openPage<RegisterPageModel>();
    vm->setRequestTimeout(std::chrono::milliseconds(300));
    vm->setPhone(kCodeFormPhone);
    auto run = vm->sendCodeNow();
    // Counting before anything is answered.
    EXPECT_EQ(vm->codeButtonText(), QStringLiteral("60秒")) << c.what;
    EXPECT_FALSE(vm->codeButtonEnabled()) << c.what;
    test::waitFor(std::move(run));
    const auto sent = server->requests("/v1/auth/code/send").last();
    EXPECT_EQ(sent.text("Target"), kCodeFormPhone) << c.what;
    EXPECT_EQ(sent.text("Scene"), QStringLiteral("register")) << c.what;
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)}) << c.what;
    EXPECT_EQ(events(), c.events) << c.what;
    // A case succeeds only without refusal and without delay, as the 2000 ms delay is past the 300
    // ms limit. After success the button still reads 60 since the clock has not moved; after a
    // failure it is free at once.
    const bool sentOk = c.server.refusal.isEmpty() && c.server.delayMs == 0;
    EXPECT_EQ(vm->codeButtonEnabled(), !sentOk) << c.what;
    EXPECT_EQ(vm->codeButtonText(), sentOk ? QStringLiteral("60秒") : QStringLiteral("发送验证码")) << c.what;
  }
}

TEST_F(CodeFormTest, ARunningCountdownBlocksASecondRequestUntilItEnds) {
  auto vm = openPage<ForgotPasswordPageModel>();
  vm->setPhone(kCodeFormPhone);
  test::waitFor(vm->sendCodeNow());
  tickAfter(*vm, 1);
  EXPECT_EQ(vm->codeButtonText(), QStringLiteral("59秒"));
  // Pressed at 59 seconds, this returns without a request, so the count below stays at one.
  test::waitFor(vm->sendCodeNow());
  EXPECT_EQ(requests("/v1/auth/code/send"), 1);
  // 59 less 58 leaves 1, the last second in which the button is still blocked; the next second
  // brings back the plain text and allows a second request.
  tickAfter(*vm, 58);
  EXPECT_EQ(vm->codeButtonText(), QStringLiteral("1秒"));
  tickAfter(*vm, 1);
  EXPECT_EQ(vm->codeButtonText(), QStringLiteral("发送验证码"));
  EXPECT_TRUE(vm->codeButtonEnabled());
  test::waitFor(vm->sendCodeNow());
  EXPECT_EQ(requests("/v1/auth/code/send"), 2);
  EXPECT_EQ(server->requests("/v1/auth/code/send").last().text("Scene"), QStringLiteral("reset"));
}

TEST_F(CodeFormTest, AnEmptyPhoneSendsNoCode) {
  auto registerPage = openPage<RegisterPageModel>();
  test::waitFor(registerPage->sendCodeNow());
  auto resetPage = openPage<ForgotPasswordPageModel>();
  resetPage->setPhone(QString());
  test::waitFor(resetPage->sendCodeNow());
  EXPECT_EQ(messages, (QStringList{"请输入手机号", "请输入手机号"}));
  // Only the register page records the empty number, and it does so without a "submit" event,
  // because no request was started.
  EXPECT_EQ(events(), QStringList{"register_send_code/invalid_mobile"});
  EXPECT_TRUE(registerPage->codeButtonEnabled());
  EXPECT_TRUE(resetPage->codeButtonEnabled());
  EXPECT_EQ(requests("/v1/auth/code/send"), 0);
}

TEST_F(CodeFormTest, TheResetPageChecksItsFieldsAndSetsTheNewPassword) {
  router.go("/home");
  router.push("/login");
  router.push("/forgot-password");
  auto vm = openPage<ForgotPasswordPageModel>();
  test::waitFor(vm->submitNow());
  EXPECT_EQ((QStringList{vm->phoneError(), vm->codeError(), vm->passwordError(), vm->confirmationError()}),
            (QStringList{"请输入手机号", "请输入验证码", "请输入新密码", "请再次输入新密码"}));
  EXPECT_EQ(requests("/v1/auth/password/reset"), 0);

  // The refusal comes first, on the same model. Clearing the behaviour later turns the path back
  // to success, and the second submit sends the form without refilling it, which shows that the
  // refusal kept the fields.
  behaviour[QStringLiteral("/v1/auth/password/reset")] = {QStringLiteral("验证码错误"), 0};
  fillValidForm(*vm);
  test::waitFor(vm->submitNow());
  EXPECT_EQ(messages, QStringList{"验证码错误"});
  EXPECT_EQ(router.path(), QStringLiteral("/forgot-password"));
  EXPECT_FALSE(vm->loading());

  messages.clear();
  behaviour.clear();
  test::waitFor(vm->submitNow());
  const auto sent = server->requests("/v1/auth/password/reset").last();
  EXPECT_EQ(sent.text("Phone"), kCodeFormPhone);
  EXPECT_EQ(sent.text("NewPassword"), QStringLiteral("secret1"));
  EXPECT_EQ(sent.text("Code"), QStringLiteral("123456"));
  EXPECT_EQ(messages, QStringList{"密码重置成功！请使用新密码登录。"});
  EXPECT_EQ(router.path(), QStringLiteral("/login"));
  EXPECT_TRUE(router.canPop());
  EXPECT_TRUE(events().isEmpty()) << "the reset page records nothing";
}

// After a new account or a new password the sign-in page shows the number
// just used (and no remembered password), with a way back: the sign-in page
// the form was opened from, else a new one in the form's place.
TEST_F(CodeFormTest, TheSignInPageAfterwardsHasTheNumberAndAWayBack) {
  struct Case {
    const char* what;
    bool fromSignIn;
    bool registering;
  };
  const Case cases[] = {{"register, opened from the sign-in page", true, true},
                        {"reset, opened from the sign-in page", true, false},
                        {"register, opened alone", false, true},
                        {"reset, opened alone", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The remembered number differs from the one used in the form, so finding the form's number on
    // the sign-in page cannot come from this stored value.
    test::waitFor(StorageService::saveMobile(QStringLiteral("13900000000")));
    test::waitFor(StorageService::savePassword(QStringLiteral("remembered")));
    router.go("/home");
    std::unique_ptr<LoginPageModel> signIn;
    // Here the sign-in model exists before the form and has already loaded the old number and
    // password. It must take over the new number while it lives, and drop the password.
    if (c.fromSignIn) {
      router.push("/login");
      signIn = std::make_unique<LoginPageModel>(container, &router);
      test::waitFor(signIn->loadSavedCredentials());
      if (c.registering) signIn->openRegister();
      else signIn->openForgotPassword();
    } else {
      router.push(c.registering ? "/register" : "/forgot-password");
    }
    // Nickname and agreement belong to the register page alone, so they are set before the page is
    // moved into the common base pointer.
    std::unique_ptr<CodeFormModel> form;
    if (c.registering) {
      auto page = openPage<RegisterPageModel>();
      page->setNickname(QStringLiteral("小青"));
      page->setAgreed(true);
      form = std::move(page);
    } else {
      form = openPage<ForgotPasswordPageModel>();
    }
    fillValidForm(*form);
    // The blanks around the number must be gone by the time the sign-in page shows it.
    form->setPhone(QStringLiteral(" ") + kCodeFormPhone + QStringLiteral(" "));
    test::waitFor(form->submitNow());
    ASSERT_EQ(router.path(), QStringLiteral("/login"));
    EXPECT_TRUE(router.canPop()) << "the app bar's back arrow has somewhere to go";
    // With no sign-in page underneath, the form is replaced by a new one. Its model is built here
    // from the visible page's arguments, which have to be set before the saved values are loaded.
    if (!c.fromSignIn) {
      EXPECT_EQ(router.branchPages(1).size() + router.rootPages().size(), 3) << "home, shell, sign-in: no form left";
      signIn = std::make_unique<LoginPageModel>(container, &router);
      signIn->setArguments(router.visiblePage().arguments);
      test::waitFor(signIn->loadSavedCredentials());
    }
    // Waits instead of comparing at once, since the number may reach the sign-in model only after
    // the form's submit has ended.
    ASSERT_TRUE(test::waitUntil([&] { return signIn->phone() == kCodeFormPhone; })) << signIn->phone().toStdString();
    EXPECT_TRUE(signIn->password().isEmpty()) << "the remembered password belongs to another number";
    router.pop();
    EXPECT_EQ(router.path(), QStringLiteral("/home"));
  }
}

TEST_F(CodeFormTest, APageClosedWhileItsRequestRunsShowsNothing) {
  // Both answers are held back for 200 ms so that the page can be destroyed while the two requests
  // are open. One is refused and one accepted, which covers both ways of ending.
  behaviour[QStringLiteral("/v1/auth/code/send")] = {QStringLiteral("该手机号已注册"), 200};
  behaviour[QStringLiteral("/v1/auth/register")] = {QString(), 200};
  router.go("/register");
  auto vm = openPage<RegisterPageModel>();
  vm->setNickname(QStringLiteral("小青"));
  fillValidForm(*vm);
  vm->setAgreed(true);
  vm->sendCode();
  vm->submit();
  vm.reset();
  // Two requests with a submit and a result event each make four. Waiting for them proves that
  // both ran to their end after the page was gone; without it the checks below could pass before
  // any answer arrived.
  ASSERT_TRUE(test::waitUntil([&] { return events().size() == 4; })) << events().join('|').toStdString();
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(router.path(), QStringLiteral("/register"));
}

TEST_F(CodeFormTest, TheAgreementLinksOpenTheirWebPages) {
  router.go("/register");
  auto vm = openPage<RegisterPageModel>();
  struct Case {
    void (RegisterPageModel::*open)();
    const char* title;
    QUrl url;
  };
  // Both links go through the same checks by way of a member pointer. The pop at the end of each
  // round brings the register page back before the next link opens.
  for (const Case& c : {Case{&RegisterPageModel::openUserAgreement, "用户协议", AgreementLinks::agreementUrl()},
                        Case{&RegisterPageModel::openPrivacyPolicy, "隐私政策", AgreementLinks::privacyUrl()}}) {
    (vm.get()->*c.open)();
    const auto page = router.visiblePage();
    EXPECT_EQ(page.page, "WebViewPage") << c.title;
    EXPECT_EQ(page.arguments.value("title").toString(), QString::fromUtf8(c.title));
    EXPECT_EQ(page.arguments.value("url").toString(), c.url.toString());
    router.pop();
  }
  EXPECT_FALSE(vm->agreed()) << "the links leave the box alone";
}

}  // namespace
}  // namespace pellbrook
