/*
 * Reads single columns of a database row with a strict type check. The two optional readers do the
 * lookup and throw; the fallback readers and the check functions only wrap them, so the rule for
 * absent, NULL and mistyped values sits in one place.
 */
#include "data/models/row_reader.h"

namespace pellbrook::row_reader {

// The case numbers are positions in SqlValue's alternatives, so reordering those would make the
// error texts name wrong types.
QString typeName(const SqlValue& value) {
  switch (value.index()) {
    case 0: return QStringLiteral("Null");
    case 1: return QStringLiteral("int");
    case 2: return QStringLiteral("double");
    case 3: return QStringLiteral("String");
    default: return QStringLiteral("Uint8List");
  }
}

std::optional<QString> optionalText(const SqlRow& row, QStringView key) {
  const SqlValue* v = row.find(key);
  if (!v || isNull(*v)) return std::nullopt;
  if (const auto* s = std::get_if<QString>(v)) return *s;
  throw RowTypeError(key.toString(), QStringLiteral("String?"), typeName(*v));
}

// The fallback replaces an absent or NULL column only; a stored empty text comes back as it is.
QString text(const SqlRow& row, QStringView key, const QString& fallback) {
  auto v = optionalText(row, key);
  return v ? *v : fallback;
}

std::optional<qint64> optionalInteger(const SqlRow& row, QStringView key) {
  const SqlValue* v = row.find(key);
  if (!v || isNull(*v)) return std::nullopt;
  if (const auto* i = std::get_if<qint64>(v)) return *i;
  throw RowTypeError(key.toString(), QStringLiteral("int?"), typeName(*v));
}

qint64 integer(const SqlRow& row, QStringView key, qint64 fallback) {
  auto v = optionalInteger(row, key);
  return v ? *v : fallback;
}

void checkText(const SqlRow& row, QStringView key) { (void)optionalText(row, key); }
void checkInteger(const SqlRow& row, QStringView key) { (void)optionalInteger(row, key); }

}  // namespace pellbrook::row_reader
