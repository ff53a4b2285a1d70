/*
 * Runs the change-password page model against a scripted server and checks the input rules, the
 * request body, the messages, the route left behind and the password remembered on the device.
 * Each test queues its server answer in one fixture field, fills in the two passwords, submits,
 * and then reads the model, the router and the server's request log. Most tests wait on
 * changePassword(); the one about overlapping submissions uses submit() so it can act while the
 * request is out.
 */
#include "ui/pages/settings/change_password_page_model.h"

#include <gtest/gtest.h>

#include "data/storage/storage_service.h"
#include "support/account_page_fixture.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

class ChangePasswordPageTest : public test::AccountPageTest {
 protected:
  // The handler looks up changeReply when a request arrives, so a test can swap the answer at any
  // time before it submits.
  void SetUp() override {
    AccountPageTest::SetUp();
    server->on("POST", "/v1/auth/password/change", [this](const RecordedRequest&) { return changeReply; });
  }
  // Needs at least one recorded request, because last() has nothing to return on an empty list;
  // callers assert the request count first.
  Json lastBody() const { return server->requests("/v1/auth/password/change").last().body; }

  ScriptedReply changeReply = ScriptedReply::ok();
};

TEST_F(ChangePasswordPageTest, RulesAreCheckedOnSubmitAndTheOldPasswordOnlyNeedsText) {
  signIn();
  struct Case {
    const char* what;
    QString oldPassword;
    QString newPassword;
    QString oldError;
    QString newError;
  };
  // Twelve characters is the longest new password accepted; adding "m" makes thirteen, the first
  // length refused. On the short side five fail and six pass.
  const QString twelve = QStringLiteral("abcdefghijkl");
  const std::vector<Case> cases = {
      {"both empty", "", "", "请输入旧密码", "请输入新密码"},
      {"new too short", "old-pass", "12345", "", "新密码只能6-12位"},
      {"new too long", "old-pass", twelve + "m", "", "新密码只能6-12位"},
      {"six and twelve pass", "123456", twelve, "", ""},
      {"a short old password is what the account may have", "abc", "123456", "", ""},
      {"so is a long one", "a-very-long-old-password", "123456", "", ""},
      {"blanks count as typed", " ", "      ", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The request log and the messages are shared by all cases, so both are emptied to make the
    // counts below belong to one case.
    server->clearRequests();
    messages.clear();
    // The result is delivered when the page is popped, and a successful change pops it with true.
    auto result = open("/settings/change_password");
    ChangePasswordPageModel model(container, router.get());
    record(model);
    model.setOldPassword(c.oldPassword);
    model.setNewPassword(c.newPassword);
    EXPECT_EQ(model.oldPasswordError(), "");  // nothing is checked while typing
    test::waitFor(model.changePassword());
    EXPECT_EQ(model.oldPasswordError(), c.oldError);
    EXPECT_EQ(model.newPasswordError(), c.newError);
    const bool valid = c.oldError.isEmpty() && c.newError.isEmpty();
    // An assertion rather than an expectation, since lastBody() below relies on the request being
    // there.
    ASSERT_EQ(server->requestCount("/v1/auth/password/change"), valid ? 1 : 0);
    if (valid) {
      EXPECT_EQ(lastBody(), (Json{{"OldPassword", c.oldPassword.toStdString()},
                                  {"NewPassword", c.newPassword.toStdString()}}));
      EXPECT_EQ(messages, QStringList{"修改成功！"});
      EXPECT_EQ(test::waitFor(std::move(result)), QVariant(true));
    } else {
      EXPECT_EQ(router->path(), "/settings/change_password");
      // A rejected input leaves the page open, so it is popped by hand to give the next case the
      // same starting stack.
      router->pop();
    }
  }
}

TEST_F(ChangePasswordPageTest, AFixedFieldLosesItsMessageOnceTheRulesWereShown) {
  signIn();
  ChangePasswordPageModel model(container, router.get());
  // Three characters are under the minimum of six, while the old password is filled in, so only
  // the new one gets a message.
  model.setNewPassword("123");
  model.setOldPassword("secret");
  test::waitFor(model.changePassword());
  EXPECT_EQ(model.newPasswordError(), "新密码只能6-12位");
  // The setter alone clears the message; there is no second submission, which the request count of
  // 0 confirms.
  model.setNewPassword("123456");
  EXPECT_EQ(model.newPasswordError(), "");
  EXPECT_EQ(server->requestCount("/v1/auth/password/change"), 0);
}

TEST_F(ChangePasswordPageTest, AChangedPasswordReplacesTheRememberedOneOfThisNumber) {
  signIn();
  struct Case {
    const char* what;
    // An empty optional means that nothing is saved before the case runs.
    std::optional<QString> rememberedMobile;
    std::optional<QString> rememberedPassword;
    ScriptedReply reply;
    std::optional<QString> expected;  // remembered afterwards
  };
  const QString mine = QStringLiteral("13800000000");
  const std::vector<Case> cases = {
      {"this number's password is replaced", mine, QStringLiteral("old-pass"), ScriptedReply::ok(),
       QStringLiteral("new-pass")},
      {"another number's stays", QStringLiteral("13900000000"), QStringLiteral("other-pass"), ScriptedReply::ok(),
       QStringLiteral("other-pass")},
      {"nothing remembered stays so", mine, std::nullopt, ScriptedReply::ok(), std::nullopt},
      {"a refused change keeps the old one", mine, QStringLiteral("old-pass"), ScriptedReply::refuse("原密码错误"),
       QStringLiteral("old-pass")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases share one store. Without this wipe the third case, which remembers no password, would
    // still find the "other-pass" left by the second.
    prefs->remove(StorageService::kSavedMobileKey);
    test::waitFor(store->remove(QStringLiteral("saved_password")));
    if (c.rememberedMobile) test::waitFor(StorageService::saveMobile(*c.rememberedMobile));
    if (c.rememberedPassword) test::waitFor(StorageService::savePassword(*c.rememberedPassword));
    changeReply = c.reply;
    router->push("/settings/change_password");
    ChangePasswordPageModel model(container, router.get());
    model.setOldPassword("old-pass");
    model.setNewPassword("new-pass");
    test::waitFor(model.changePassword());
    EXPECT_EQ(test::waitFor(StorageService::getSavedPassword()), c.expected);
    // A successful change has already left the page, so popping without this check would remove
    // the page beneath it. Only the refused case gets here with the page still open.
    if (router->path() == QLatin1String("/settings/change_password")) router->pop();
  }
}

TEST_F(ChangePasswordPageTest, SignedOutNothingIsSent) {
  // Takes the place of signIn(): both passwords are valid, so only the lack of a signed-in user
  // can stop the request.
  restoredUser();
  ChangePasswordPageModel model(container, router.get());
  record(model);
  model.setOldPassword("old-pass");
  model.setNewPassword("new-pass");
  test::waitFor(model.changePassword());
  EXPECT_EQ(messages, QStringList{"用户未登录"});
  EXPECT_EQ(server->requestCount("/v1/auth/password/change"), 0);
  // The early exit must release the busy state too, or the page would stay locked.
  EXPECT_FALSE(model.submitting());
}

TEST_F(ChangePasswordPageTest, RefusalsAreToldAndThePageStaysWithItsInput) {
  signIn();
  struct Case {
    const char* what;
    ScriptedReply reply;
    QString message;
  };
  // A refusal's own words are shown as they come; an empty text falls back to a general failure
  // message.
  const std::vector<Case> cases = {
      {"refused", ScriptedReply::refuse("原密码错误"), "原密码错误"},
      {"refused without words", ScriptedReply::refuse(""), "修改失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    changeReply = c.reply;
    router->push("/settings/change_password");
    ChangePasswordPageModel model(container, router.get());
    record(model);
    model.setOldPassword("old-pass");
    model.setNewPassword("new-pass");
    test::waitFor(model.changePassword());
    EXPECT_EQ(messages, QStringList{c.message});
    EXPECT_EQ(router->path(), "/settings/change_password");
    EXPECT_FALSE(model.submitting());
    // The typed text survives a refusal, so the user can correct it instead of starting again.
    EXPECT_EQ(model.oldPassword(), "old-pass");
    router->pop();
  }
}

TEST_F(ChangePasswordPageTest, OneSubmissionAtATimeAndATimeOutIsWordedForUsers) {
  ApiClient::Options options;
  options.baseUrl = server->baseUrl();
  // The client gives up after 300 ms while the reply is held for 3000 ms, so the time-out comes
  // first.
  options.receiveTimeout = std::chrono::milliseconds(300);
  client = std::make_unique<ApiClient>(options);
  signIn();
  changeReply = ScriptedReply::ok().delayed(3000);
  router->push("/settings/change_password");
  ChangePasswordPageModel model(container, router.get());
  record(model);
  model.setOldPassword("old-pass");
  model.setNewPassword("new-pass");
  model.submit();
  // Once the server has seen the request, the calls below are certain to fall inside the running
  // submission.
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount("/v1/auth/password/change") == 1; }));
  EXPECT_TRUE(model.submitting());
  model.submit();
  model.forgotPassword();  // disabled while submitting
  EXPECT_EQ(router->path(), "/settings/change_password");
  ASSERT_TRUE(waitForMessage("请求超时，请稍后重试"));
  EXPECT_FALSE(model.submitting());
  // Counted after the time-out, so a second request from the repeated submit() would have shown up
  // by now.
  EXPECT_EQ(server->requestCount("/v1/auth/password/change"), 1);
  EXPECT_EQ(router->path(), "/settings/change_password");
  // The same call that did nothing during the submission now navigates, which shows that only the
  // busy state held it back.
  model.forgotPassword();
  EXPECT_EQ(router->path(), "/forgot-password");
}

}  // namespace
}  // namespace pellbrook
