/*
 * Creates random GUIDs through QUuid and derives the other text forms from one stored canonical
 * string, so 36 characters become 32 digits in the "N" form.
 */
#include "utils/guid.h"

#include <QUuid>

namespace pellbrook {

Guid Guid::create() { return Guid(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower()); }

QString Guid::newGuidStr() { return create().toString(QStringLiteral("N")); }

QString Guid::toString(const QString& format) const {
  if (format == QLatin1String("N")) return QString(text_).remove(QLatin1Char('-'));
  if (format == QLatin1String("B")) return QLatin1Char('{') + text_ + QLatin1Char('}');
  if (format == QLatin1String("P")) return QLatin1Char('(') + text_ + QLatin1Char(')');
  return text_;
}

}  // namespace pellbrook
