/*
 * Covers changes to account details: password, phone number, nickname and the phone login set up
 * with a texted code. Each test changes something and then proves the effect by signing in or
 * reading the user again, so both the reply and the stored state are checked. login() only returns
 * a reply, while keepTokens and storeTokens decide which session the client uses next; the tests
 * rely on this to try credentials without losing the current session.
 */
#include <gtest/gtest.h>

#include "support/dev_server_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::DevServerTest;

const QString kRoutesPhone = QStringLiteral("13800000000");
const QString kOtherPhone = QStringLiteral("13900000000");
// Registration allows up to 32 characters; the change must accept such an old password.
const QString kLongPassword = QStringLiteral("a-rather-long-password-20");

class PhoneAuthRoutesTest : public DevServerTest {
 protected:
  // Registers `phone` and keeps the tokens of a fresh sign-in.
  Json signIn(const QString& phone, const QString& password) {
    // This only logs in, so the account must have been registered before.
    const Json reply = login(phone, password);
    EXPECT_EQ(reply["success"], true) << reply.dump();
    keepTokens(reply, false);
    return reply;
  }
  Json sendBindCode(const QString& phone) {
    return post(QStringLiteral("/v1/auth/code/send"),
                Json{{"Target", phone.toStdString()}, {"Type", "sms"}, {"Scene", "bind_phone"}});
  }
};

TEST_F(PhoneAuthRoutesTest, PasswordChangeChecksTheOldPasswordAndEndsTheOtherSessions) {
  registerAccount(kRoutesPhone, kLongPassword);
  // Two sessions of one account. The second sign-in replaces the client's tokens, so the password
  // is changed from the second session, and the first lives on only in this reply.
  const Json other = signIn(kRoutesPhone, kLongPassword);
  signIn(kRoutesPhone, kLongPassword);

  struct Case {
    const char* name;
    QString oldPassword;
    QString newPassword;
    const char* message;  // "" = accepted
  };
  // The accepted change has to be last, as it replaces the password that the case before it gives
  // as the old one. "12345" is one character short of the minimum of 6.
  const std::vector<Case> cases = {
      {"wrong old password", QStringLiteral("wrong-pass"), QStringLiteral("renewed"), "原密码错误"},
      {"empty old password", QString(), QStringLiteral("renewed"), "原密码错误"},
      {"new password too short", kLongPassword, QStringLiteral("12345"), "密码长度需为6到32位"},
      {"long old password accepted", kLongPassword, QStringLiteral("renewed"), ""},
  };
  for (const Case& c : cases) {
    const Json reply = post(QStringLiteral("/v1/auth/password/change"),
                            Json{{"OldPassword", c.oldPassword.toStdString()},
                                 {"NewPassword", c.newPassword.toStdString()}});
    // Tests the first character: an empty message means the change must succeed.
    if (*c.message) {
      EXPECT_EQ(reply["success"], false) << c.name;
      EXPECT_EQ(reply["msg"], c.message) << c.name;
    } else {
      EXPECT_EQ(reply["success"], true) << c.name << reply.dump();
    }
  }
  // This session goes on; the other one is ended; only the new password signs in.
  EXPECT_EQ(get(QStringLiteral("/v1/auth/user"))["mobile"], kRoutesPhone.toStdString());
  EXPECT_EQ(login(kRoutesPhone, kLongPassword)["msg"], "手机号或密码错误");
  // Puts the first session's tokens back into the client. Both are swapped, so the next request
  // carries nothing of the session that is still valid.
  storeTokens({QString::fromStdString(other["access_token"].get<std::string>()),
               QString::fromStdString(other["refresh_token"].get<std::string>())},
              false);
  // An ended session shows as a thrown ApiError and not as a reply with success false, unlike the
  // refusals above.
  EXPECT_THROW(get(QStringLiteral("/v1/auth/user")), ApiError);
  EXPECT_EQ(login(kRoutesPhone, QStringLiteral("renewed"))["success"], true);
}

TEST_F(PhoneAuthRoutesTest, PhoneChangeMovesTheSignInToTheNewNumber) {
  // This account exists only to hold the number, so that the first change below meets a number in
  // use.
  registerAccount(kOtherPhone, QStringLiteral("other-pass"));
  registerAccount(kRoutesPhone, QStringLiteral("my-pass"));
  signIn(kRoutesPhone, QStringLiteral("my-pass"));
  const auto change = [this](const char* phone) {
    return post(QStringLiteral("/v1/auth/phone/change"), Json{{"NewPhone", phone}});
  };
  EXPECT_EQ(change("13900000000")["msg"], "该手机号已被其他账号使用");
  EXPECT_EQ(change("1390000")["msg"], "手机号格式不正确");
  // After both refusals the account still has its old number.
  EXPECT_EQ(get(QStringLiteral("/v1/auth/user"))["mobile"], kRoutesPhone.toStdString());

  // The blanks around the number are dropped before it is checked and stored, as the next read
  // shows.
  ASSERT_EQ(change(" 13700000000 ")["success"], true);
  EXPECT_EQ(get(QStringLiteral("/v1/auth/user"))["mobile"], "13700000000");
  // The old number stops working at once, and the unchanged password goes with the account to the
  // new one.
  EXPECT_EQ(login(kRoutesPhone, QStringLiteral("my-pass"))["success"], false);
  EXPECT_EQ(login(QStringLiteral("13700000000"), QStringLiteral("my-pass"))["success"], true);
}

TEST_F(PhoneAuthRoutesTest, GuestsCannotChangeAccountDetails) {
  // The flag is true for a guest's tokens and false for a member's.
  keepTokens(post(QStringLiteral("/v1/auth/guest"), Json{{"DeviceId", "device-1"}, {"ClientType", "APP"}}), true);
  EXPECT_EQ(post(QStringLiteral("/v1/auth/phone/change"), Json{{"NewPhone", "13700000000"}})["msg"], "请先登录");
  EXPECT_EQ(post(QStringLiteral("/v1/auth/password/change"),
                 Json{{"OldPassword", "whatever"}, {"NewPassword", "renewed"}})["msg"],
            "请先登录");
  // A guest may still rename itself; the name is trimmed and kept.
  const Json renamed = test::waitFor(client->put(QStringLiteral("/v1/auth/user"), Json{{"NickName", "  小青  "}})).data;
  ASSERT_EQ(renamed["success"], true) << renamed.dump();
  EXPECT_EQ(get(QStringLiteral("/v1/auth/user"))["nickname"], "小青");
  // A name of blanks alone is empty once trimmed, so it is refused.
  EXPECT_EQ(test::waitFor(client->put(QStringLiteral("/v1/auth/user"), Json{{"NickName", "   "}})).data["msg"],
            "昵称不能为空");
}

TEST_F(PhoneAuthRoutesTest, PhoneLoginSetupNeedsTheCodeSentForTheNumber) {
  registerAccount(kRoutesPhone, QStringLiteral("my-pass"));
  signIn(kRoutesPhone, QStringLiteral("my-pass"));
  // Not the account's present number: the setup replaces both the phone and the password.
  const QString number = QStringLiteral("13600000000");
  ASSERT_EQ(sendBindCode(number)["success"], true);
  const auto setup = [&](const QString& code) {
    return post(QStringLiteral("/v1/auth/credentials/setup"),
                Json{{"Code", code.toStdString()}, {"Password", "fresh-pass"}, {"Phone", number.toStdString()}});
  };
  // The code is looked up by number and scene, and the scene has to be the one sendBindCode asked
  // for.
  const QString code = printedCode(number, QStringLiteral("bind_phone"));
  ASSERT_EQ(code.size(), 6);
  QString wrong = code;
  // Raises the last digit by one and wraps 9 to 0, so 123456 becomes 123457 and 123459 becomes
  // 123450. The result keeps six digits and can't equal the real code.
  wrong[5] = QChar(u'0' + (code[5].unicode() - u'0' + 1) % 10);
  EXPECT_EQ(setup(wrong)["msg"], "验证码错误或已过期");
  // The wrong attempt just before must not use up the code, since the right one is still accepted
  // here.
  const Json done = setup(code);
  ASSERT_EQ(done["success"], true) << done.dump();
  EXPECT_EQ(get(QStringLiteral("/v1/auth/user"))["mobile"], number.toStdString());
  EXPECT_EQ(login(number, QStringLiteral("fresh-pass"))["success"], true);
  // A number that is taken gets no binding code.
  EXPECT_EQ(sendBindCode(number)["msg"], "该手机号已被其他账号使用");
}

}  // namespace
}  // namespace pellbrook
