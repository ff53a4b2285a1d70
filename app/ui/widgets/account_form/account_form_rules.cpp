/*
 * Checks for the text typed into account forms, each a pure function of its arguments. Phone rules
 * match a pattern on the trimmed text, while the password and nickname limits go through
 * characterCount(), so they count code points and not UTF-16 units.
 */
#include "ui/widgets/account_form/account_form_rules.h"

#include <QRegularExpression>

namespace pellbrook::account_form {

namespace {

// hasMatch() is content with a match anywhere, so the pattern itself must carry ^ and $. Callers
// trim first, as $ would also accept a final line break.
bool matchesWhole(const QRegularExpression& pattern, const QString& text) {
  return pattern.match(text).hasMatch();
}

}  // namespace

std::optional<QString> checkLoginPhone(const QString& text) {
  // Without the Unicode option \d takes only ASCII digits.
  static const QRegularExpression pattern(QStringLiteral("^1\\d{10}$"));
  if (matchesWhole(pattern, text.trimmed())) return std::nullopt;
  return QStringLiteral("请输入正确的手机号");
}

bool isValidMobilePhone(const QString& text) {
  // One digit 1, one of 3-9, then nine more make 11. A number starting with 12 passes
  // checkLoginPhone() but fails here.
  static const QRegularExpression pattern(QStringLiteral("^1[3-9]\\d{9}$"));
  return matchesWhole(pattern, text.trimmed());
}

std::optional<QString> checkMobilePhone(const QString& text) {
  if (isValidMobilePhone(text)) return std::nullopt;
  return QStringLiteral("请输入正确的11位手机号");
}

std::optional<QString> checkLoginPassword(const QString& text) {
  return checkNotEmpty(text, QStringLiteral("请输入密码"));
}

std::optional<QString> checkNotEmpty(const QString& text, const QString& message) {
  if (text.isEmpty()) return message;
  return std::nullopt;
}

std::optional<QString> checkVerificationCode(const QString& text) {
  return checkNotEmpty(text.trimmed(), QStringLiteral("请输入验证码"));
}

std::optional<QString> checkConfirmationMatches(const QString& confirmation, const QString& password) {
  if (confirmation == password) return std::nullopt;
  return QStringLiteral("两次输入的密码不一致");
}

std::optional<QString> checkMinimumPassword(const QString& text) {
  if (characterCount(text) >= 6) return std::nullopt;
  return QStringLiteral("密码至少需要6位");
}

std::optional<QString> checkPasswordLength(const QString& text, const QString& emptyMessage,
                                           const QString& lengthMessage) {
  if (text.isEmpty()) return emptyMessage;
  const qsizetype count = characterCount(text);
  // Both limits are allowed: 6 and 12 characters pass, 5 and 13 do not.
  if (count < 6 || count > 12) return lengthMessage;
  return std::nullopt;
}

std::optional<QString> checkNickname(const QString& text) {
  // Blanks around the name do not count towards its length, so " a " is one character and too
  // short.
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("请输入昵称");
  const qsizetype count = characterCount(trimmed);
  if (count < 2 || count > 20) return QStringLiteral("昵称只能2-20位");
  return std::nullopt;
}

qsizetype characterCount(const QString& text) {
  // An emoji stored as a surrogate pair has size() 2 in a QString but is one UCS-4 element.
  return text.toUcs4().size();
}

}  // namespace pellbrook::account_form
