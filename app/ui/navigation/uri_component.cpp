/*
 * Percent-encodes the text's UTF-8 bytes, so a space becomes %20.
 */
#include "ui/navigation/uri_component.h"

#include <QUrl>

namespace pellbrook {

QString encodeUriComponent(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

}  // namespace pellbrook
