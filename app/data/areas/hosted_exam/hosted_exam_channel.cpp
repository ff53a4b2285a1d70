/*
 * Makes the random channel text and checks the shape of one; the generated 48 hex digits fit the
 * accepted range of 16 to 128.
 */
#include "data/areas/hosted_exam/hosted_exam_channel.h"

#include <QRegularExpression>

#include "utils/secure_crypto.h"

namespace pellbrook {

QString randomHostedExamChannel() { return QString::fromLatin1(SecureCryptoUtils::randomBytes(24).toHex()); }

bool isValidHostedExamChannel(const QString& channel) {
  static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9_-]{16,128}")));
  return shape.match(channel).hasMatch();
}

}  // namespace pellbrook
