/*
 * Makes and checks channel names: 24 random bytes give 48 hex digits, which fit the 16 to 128
 * characters the check accepts.
 */
#include "core/mock_exam/mock_exam_channel.h"

#include <QRegularExpression>

#include "utils/secure_crypto.h"

namespace pellbrook {

QString randomMockExamChannel() { return QString::fromLatin1(SecureCryptoUtils::randomBytes(24).toHex()); }

bool isValidMockExamChannel(const QString& channel) {
  // Anchored at both ends, so one stray character anywhere fails the name.
  static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9_-]{16,128}")));
  return shape.match(channel).hasMatch();
}

}  // namespace pellbrook
