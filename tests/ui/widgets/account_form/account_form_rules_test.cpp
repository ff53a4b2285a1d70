/*
 * Fixes the answers of the account form's check functions: no value when the text passes, the
 * exact message for the user when it does not. Every test is a table run by one loop at its end,
 * so a new rule or boundary is usually one more row. The rows feed text in as typed, and much of
 * what they settle is whether blanks are cut off, counted or refused, which differs from field to
 * field.
 */
#include "ui/widgets/account_form/account_form_rules.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/qt_printers.h"

namespace pellbrook::account_form {
namespace {

// The check is held as a callable, not as a result, so functions with different parameters fit in
// one table. It runs only in the loop, and the name is what tells a failing row from the others.
struct RuleCase {
  const char* name;
  std::function<std::optional<QString>()> check;
  // No value stands for input that passes; otherwise the message must match to the last character.
  std::optional<QString> expected;
};

// Both helpers return the same optional type, which lets a conditional such as the one in
// MobilePhone choose between them; a bare std::nullopt and a QString have no common type there.
std::optional<QString> none() { return std::nullopt; }
std::optional<QString> msg(const char* text) { return QString::fromUtf8(text); }

// The login rule cuts blanks at both ends, then wants exactly eleven ASCII digits with 1 in front.
// It is looser than the rule in MobilePhone: 10000000000 passes here, while 10012345678 fails
// there.
TEST(AccountFormRulesTest, LoginPhone) {
  const RuleCase cases[] = {
      {"eleven digits", [] { return checkLoginPhone(QStringLiteral("13800138000")); }, none()},
      {"second digit 0 is fine here", [] { return checkLoginPhone(QStringLiteral("10000000000")); }, none()},
      {"blanks around", [] { return checkLoginPhone(QStringLiteral("  13800138000 \t")); }, none()},
      {"empty", [] { return checkLoginPhone(QString()); }, msg("请输入正确的手机号")},
      {"blanks only", [] { return checkLoginPhone(QStringLiteral("   ")); }, msg("请输入正确的手机号")},
      {"+86 prefix", [] { return checkLoginPhone(QStringLiteral("+8613800138000")); }, msg("请输入正确的手机号")},
      {"ten digits", [] { return checkLoginPhone(QStringLiteral("1380013800")); }, msg("请输入正确的手机号")},
      {"twelve digits", [] { return checkLoginPhone(QStringLiteral("138001380001")); }, msg("请输入正确的手机号")},
      {"first digit not 1", [] { return checkLoginPhone(QStringLiteral("23800138000")); }, msg("请输入正确的手机号")},
      {"blank inside", [] { return checkLoginPhone(QStringLiteral("138 00138000")); }, msg("请输入正确的手机号")},
      {"full-width digits", [] { return checkLoginPhone(QStringLiteral("１３８００１３８０００")); },
       msg("请输入正确的手机号")},
      {"newline at the end of the digits", [] { return checkLoginPhone(QStringLiteral("1380013800\n0")); },
       msg("请输入正确的手机号")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.check(), c.expected) << c.name;
}

TEST(AccountFormRulesTest, MobilePhone) {
  struct Case {
    const char* text;
    bool valid;
  };
  // The second digit counts here: 3, 5 and 9 pass, 0, 1 and 2 do not. Blanks at the ends are still
  // cut off, so " 15012345678 " is valid.
  const Case cases[] = {
      {"13800138000", true},  {"19912345678", true},   {" 15012345678 ", true}, {"10012345678", false},
      {"11012345678", false}, {"12012345678", false},  {"1381234567", false},   {"138123456789", false},
      {"", false},            {"2381234567a", false},  {"1381234567a", false},
  };
  // Each text goes through both the yes/no function and the one giving the message, so the two
  // cannot drift apart unnoticed.
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(isValidMobilePhone(text), c.valid) << c.text;
    EXPECT_EQ(checkMobilePhone(text), c.valid ? none() : msg("请输入正确的11位手机号")) << c.text;
  }
}

// Blanks mean different things per field. Two blanks are a login password, since it is taken as
// typed, but they are no verification code. checkNotEmpty does not trim either, so one blank
// passes it. The confirmation must be equal character by character: "abc123 " does not match
// "abc123".
TEST(AccountFormRulesTest, EmptinessAndConfirmation) {
  const RuleCase cases[] = {
      {"login password empty", [] { return checkLoginPassword(QString()); }, msg("请输入密码")},
      {"login password of blanks", [] { return checkLoginPassword(QStringLiteral("  ")); }, none()},
      {"not empty: empty", [] { return checkNotEmpty(QString(), QStringLiteral("请输入昵称")); }, msg("请输入昵称")},
      {"not empty: one blank passes", [] { return checkNotEmpty(QStringLiteral(" "), QStringLiteral("请输入昵称")); },
       none()},
      {"code of blanks", [] { return checkVerificationCode(QStringLiteral("  ")); }, msg("请输入验证码")},
      {"code with blanks around", [] { return checkVerificationCode(QStringLiteral(" 123456 ")); }, none()},
      {"confirmation equal", [] { return checkConfirmationMatches(QStringLiteral("abc123"), QStringLiteral("abc123")); },
       none()},
      {"confirmation with a trailing blank",
       [] { return checkConfirmationMatches(QStringLiteral("abc123 "), QStringLiteral("abc123")); },
       msg("两次输入的密码不一致")},
      {"confirmation empty against a password",
       [] { return checkConfirmationMatches(QString(), QStringLiteral("abc123")); }, msg("两次输入的密码不一致")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.check(), c.expected) << c.name;
}

TEST(AccountFormRulesTest, PasswordLengths) {
  // The caller supplies both texts of checkPasswordLength. The rows capture these two by
  // reference, so they have to live until the loop below has run.
  const QString empty = QStringLiteral("请输入旧密码");
  const QString length = QStringLiteral("旧密码只能6-12位");
  // Lengths are counted in characters a person sees, not in QString units: five emoji take ten
  // UTF-16 units, so size() would let them past the minimum of six. The range takes 6 and 12 and
  // refuses 5 and 13. " 12345 " passes with seven characters; trimmed to five it would fail.
  const RuleCase cases[] = {
      {"minimum: five", [] { return checkMinimumPassword(QStringLiteral("12345")); }, msg("密码至少需要6位")},
      {"minimum: six", [] { return checkMinimumPassword(QStringLiteral("123456")); }, none()},
      {"minimum: six blanks", [] { return checkMinimumPassword(QStringLiteral("      ")); }, none()},
      {"minimum: five emoji are five", [] { return checkMinimumPassword(QStringLiteral("😀😀😀😀😀")); },
       msg("密码至少需要6位")},
      {"range: empty", [&] { return checkPasswordLength(QString(), empty, length); }, empty},
      {"range: five", [&] { return checkPasswordLength(QStringLiteral("12345"), empty, length); }, length},
      {"range: six", [&] { return checkPasswordLength(QStringLiteral("123456"), empty, length); }, none()},
      {"range: twelve", [&] { return checkPasswordLength(QStringLiteral("123456789012"), empty, length); }, none()},
      {"range: thirteen", [&] { return checkPasswordLength(QStringLiteral("1234567890123"), empty, length); },
       length},
      {"range: blanks are counted", [&] { return checkPasswordLength(QStringLiteral(" 12345 "), empty, length); },
       none()},
  };
  for (const auto& c : cases) EXPECT_EQ(c.check(), c.expected) << c.name;
}

TEST(AccountFormRulesTest, Nickname) {
  struct Case {
    const char* text;
    std::optional<QString> expected;
  };
  // Trimming comes before counting. "  a  " is five characters as typed but one after trimming, so
  // it gets the length message; twenty digits with a blank on each side are 22 typed and 20
  // counted, and pass. Blanks alone get the message for an empty name, not the one for a wrong
  // length.
  const Case cases[] = {
      {"", msg("请输入昵称")},
      {"   ", msg("请输入昵称")},
      {"a", msg("昵称只能2-20位")},
      {"  a  ", msg("昵称只能2-20位")},
      {"青岚", none()},
      {"12345678901234567890", none()},
      {" 12345678901234567890 ", none()},
      {"123456789012345678901", msg("昵称只能2-20位")},
  };
  for (const auto& c : cases) EXPECT_EQ(checkNickname(QString::fromUtf8(c.text)), c.expected) << c.text;
}

}  // namespace
}  // namespace pellbrook::account_form
