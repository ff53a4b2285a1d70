#pragma once

#include <QString>

#include <optional>

namespace pellbrook::account_form {

// Each rule returns the message to show under its field, or nothing when the
// text passes. Rules never change the text; the pages send what the rule saw.

// The login page's phone rule: the trimmed text is 11 digits beginning with 1.
std::optional<QString> checkLoginPhone(const QString& text);

// The phone binding pages' rule: the trimmed text is 11 digits, 1 then 3-9.
bool isValidMobilePhone(const QString& text);
std::optional<QString> checkMobilePhone(const QString& text);

// The login page's password: only an empty field fails; blanks count as typed.
std::optional<QString> checkLoginPassword(const QString& text);

// A field that is empty only when it holds no characters at all (nothing is
// trimmed, so a text of blanks passes); `message` is the field's own text.
std::optional<QString> checkNotEmpty(const QString& text, const QString& message);

// A code field that counts as empty once trimmed.
std::optional<QString> checkVerificationCode(const QString& text);

// A confirmation must equal the password exactly, blanks included.
std::optional<QString> checkConfirmationMatches(const QString& confirmation, const QString& password);

// A new password on the phone binding page: at least 6 characters.
std::optional<QString> checkMinimumPassword(const QString& text);

// The change-password fields: empty gives `emptyMessage`, fewer than 6 or more
// than 12 characters gives `lengthMessage`.
std::optional<QString> checkPasswordLength(const QString& text, const QString& emptyMessage,
                                           const QString& lengthMessage);

// The nickname on the profile page: trimmed, 2 to 20 characters.
std::optional<QString> checkNickname(const QString& text);

// Characters as users count them: a character outside the basic plane (an
// emoji) is one, not two.
qsizetype characterCount(const QString& text);

}  // namespace pellbrook::account_form
