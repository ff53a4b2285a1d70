/*
 * Hashes the text's UTF-8 bytes with the salt appended; the order matters, since swapping them
 * gives another digest.
 */
#include "data/api/api_signature.h"

#include <QCryptographicHash>

#include "core/config/build_settings.h"

namespace pellbrook {

QString ApiSignature::generate(const QString& text) {
  const QByteArray input = text.toUtf8() + QByteArray(build::kSignatureSalt);
  return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Md5).toHex());
}

}  // namespace pellbrook
