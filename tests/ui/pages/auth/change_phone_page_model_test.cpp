/*
 * Drives the page model against a scripted server whose handler writes an accepted number into the
 * signed-in user's JSON. Tests sign in, open a page, type a number and wait for the submit, then
 * look at the field error, the messages, the route and the requests the server recorded.
 */
#include "ui/pages/auth/change_phone_page_model.h"

#include <gtest/gtest.h>

#include "support/account_page_fixture.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

class ChangePhonePageTest : public test::AccountPageTest {
 protected:
  void SetUp() override {
    AccountPageTest::SetUp();
    // The refusal is looked up as each request arrives, so a test can set it after set-up. A
    // refused request returns before the user's number is touched.
    server->on("POST", "/v1/auth/phone/change", [this](const RecordedRequest& request) {
      if (refusal) return ScriptedReply::refuse(*refusal);
      userJson["mobile"] = request.body["NewPhone"];
      return ScriptedReply::ok();
    });
  }
  std::unique_ptr<ChangePhonePageModel> openPage() {
    auto model = std::make_unique<ChangePhonePageModel>(container, router.get());
    record(*model);
    model->componentComplete();
    return model;
  }

  std::optional<QString> refusal;
};

TEST_F(ChangePhonePageTest, OnlyDigitsAreTakenAndNoMoreThanEleven) {
  signIn();
  auto model = openPage();
  // Filtering comes before cutting: the twelve characters of "+86 139-0000" keep all nine digits,
  // which a cut to eleven characters first would not.
  const std::vector<std::pair<QString, QString>> cases = {
      {"139", "139"},
      {"139abc", "139"},
      {"+86 139-0000", "861390000"},
      {"139000000001", "13900000000"},
      {"", ""},
  };
  for (const auto& [typed, kept] : cases) {
    model->setNewPhone(typed);
    EXPECT_EQ(model->newPhone(), kept) << typed.toStdString();
  }
}

TEST_F(ChangePhonePageTest, WhatNeverReachesTheServer) {
  // The blanks show that the current number is trimmed; otherwise the last case would not count as
  // the same number.
  userJson["mobile"] = " 13800000000 ";
  signIn();
  struct Case {
    QString typed;
    QString fieldError;
    QString message;
  };
  // A second digit of 2 or 0 fails even at eleven digits. The unchanged number is well formed, so
  // it gives a message instead of a field error.
  const std::vector<Case> cases = {
      {"", "请输入正确的11位手机号", ""},
      {"1380000000", "请输入正确的11位手机号", ""},
      {"12800000000", "请输入正确的11位手机号", ""},
      {"10800000000", "请输入正确的11位手机号", ""},
      {"13800000000", "", "新手机号不能与当前手机号相同"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    messages.clear();
    auto model = openPage();
    EXPECT_EQ(model->currentPhone(), "13800000000");
    model->setNewPhone(c.typed);
    test::waitFor(model->submitNewPhone());
    EXPECT_EQ(model->newPhoneError(), c.fieldError);
    EXPECT_EQ(messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
    EXPECT_FALSE(model->submitting());
  }
  EXPECT_EQ(server->requestCount("/v1/auth/phone/change"), 0);
}

TEST_F(ChangePhonePageTest, ANewNumberIsSentTheUserReReadAndThePageCloses) {
  auto user = signIn();
  // Opened for a result before the submit, so that closing the page can deliver true to this
  // waiting task.
  auto result = open("/settings/change_phone");
  auto model = openPage();
  model->setNewPhone("19912345678");
  test::waitFor(model->submitNewPhone());
  ASSERT_EQ(server->requestCount("/v1/auth/phone/change"), 1);
  EXPECT_EQ(server->requests("/v1/auth/phone/change").first().body, (Json{{"NewPhone", "19912345678"}}));
  EXPECT_EQ(user->state()->mobile, "19912345678");
  EXPECT_EQ(messages, QStringList{"手机号修改成功"});
  EXPECT_EQ(test::waitFor(std::move(result)), QVariant(true));
}

TEST_F(ChangePhonePageTest, ARefusalIsToldAndThePageStays) {
  signIn();
  refusal = QStringLiteral("该手机号已被其他账号使用");
  router->push("/settings/change_phone");
  auto model = openPage();
  model->setNewPhone("19912345678");
  test::waitFor(model->submitNewPhone());
  EXPECT_EQ(messages, QStringList{"该手机号已被其他账号使用"});
  EXPECT_EQ(router->path(), "/settings/change_phone");
  EXPECT_EQ(model->newPhone(), "19912345678");
  EXPECT_FALSE(model->submitting());
}

}  // namespace
}  // namespace pellbrook
