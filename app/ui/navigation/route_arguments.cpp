/*
 * Converts the loosely typed values of a navigation into optional typed ones. ExtraReader copies
 * the `extra` map once; its typed readers then look up a key, treat a missing or null value as
 * absent and throw RouteBuildError through wrongType() on a mismatch. The free functions
 * stringValue(), stringListValue() and parseQueryInt() are lenient instead and answer unusable
 * input with none. Both groups share textForm() wherever any type is allowed.
 */
#include "ui/navigation/route_arguments.h"

#include <QMetaType>

#include "data/storage/question_bank/question_selection.h"

namespace pellbrook::nav {
namespace {
bool isMapValue(const QVariant& v) {
  return v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantHash;
}
// A hash is rebuilt as a map so that the readers deal with one container type only.
QVariantMap asMap(const QVariant& v) {
  if (v.typeId() == QMetaType::QVariantHash) {
    QVariantMap m;
    const QVariantHash h = v.toHash();
    for (auto it = h.begin(); it != h.end(); ++it) m.insert(it.key(), it.value());
    return m;
  }
  return v.toMap();
}
bool isList(const QVariant& v) {
  return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList;
}
// Being noreturn, it lets callers go on as if the type were right, and lets integer() end without
// a return value.
[[noreturn]] void wrongType(const QString& key, const char* expected) {
  throw RouteBuildError(QStringLiteral("extra \"%1\" must be %2").arg(key, QLatin1String(expected)).toStdString());
}
}  // namespace

QString textForm(const QVariant& value) {
  // Null gives the word "null" rather than empty text, so anyText() and stringValue() must test
  // for null before they call this.
  if (!value.isValid() || value.isNull()) return QStringLiteral("null");
  if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  if (value.typeId() == QMetaType::Double) {
    const double d = value.toDouble();
    // Seventeen significant digits are enough to restore any double exactly. The 'g' format drops
    // trailing zeros, so 3.0 reads "3", but 0.1 reads "0.10000000000000001".
    return QString::number(d, 'g', 17);
  }
  return value.toString();
}

ExtraReader::ExtraReader(const QVariant& extra) {
  present_ = extra.isValid() && !extra.isNull();
  isMap_ = present_ && isMapValue(extra);
  if (isMap_) map_ = asMap(extra);
}

// An absent `extra` passes, since map_ is then empty and each lookup finds nothing. The check runs
// on reading, not in the constructor, so a reader can be built over a non-map and asked isMap()
// first.
void ExtraReader::requireMap() const {
  if (present_ && !isMap_) throw RouteBuildError("extra must be a map");
}

std::optional<QString> ExtraReader::text(const QString& key) const {
  requireMap();
  auto it = map_.find(key);
  if (it == map_.end() || it->isNull()) return std::nullopt;
  if (it->typeId() != QMetaType::QString) wrongType(key, "a text");
  return it->toString();
}

std::optional<QString> ExtraReader::anyText(const QString& key) const {
  requireMap();
  auto it = map_.find(key);
  if (it == map_.end() || it->isNull()) return std::nullopt;
  return textForm(*it);
}

std::optional<bool> ExtraReader::boolean(const QString& key) const {
  requireMap();
  auto it = map_.find(key);
  if (it == map_.end() || it->isNull()) return std::nullopt;
  if (it->typeId() != QMetaType::Bool) wrongType(key, "a bool");
  return it->toBool();
}

std::optional<int> ExtraReader::integer(const QString& key) const {
  requireMap();
  auto it = map_.find(key);
  if (it == map_.end() || it->isNull()) return std::nullopt;
  switch (it->typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return it->toInt();
    case QMetaType::Double: {
      // QML hands whole numbers over as doubles.
      const double d = it->toDouble();
      // The range test must come first, because converting a double that does not fit the integer
      // type is undefined. The comparison then rejects fractions: 7.0 gives 7, while 2.5 truncates
      // to 2, differs and ends in wrongType().
      if (d >= -2147483648.0 && d <= 2147483647.0 && d == double(qint64(d))) return int(d);
      break;
    }
    default:
      break;
  }
  wrongType(key, "a whole number");
}

std::optional<QStringList> ExtraReader::textList(const QString& key) const {
  requireMap();
  auto it = map_.find(key);
  if (it == map_.end() || it->isNull()) return std::nullopt;
  if (it->typeId() == QMetaType::QStringList) return it->toStringList();
  if (it->typeId() != QMetaType::QVariantList) wrongType(key, "a list of texts");
  QStringList out;
  for (const QVariant& v : it->toList()) {
    // One element that is not a text fails the whole list; no shortened list is returned.
    if (v.typeId() != QMetaType::QString) wrongType(key, "a list of texts");
    out << v.toString();
  }
  return out;
}

std::optional<QVariantMap> ExtraReader::selectionFields(const QString& key) const {
  requireMap();
  auto it = map_.find(key);
  if (it == map_.end() || it->isNull()) return std::nullopt;
  if (!isMapValue(*it)) wrongType(key, "a question selection");
  const QVariantMap fields = asMap(*it);
  // The parsed selection is discarded, as the call serves only as a check and the caller gets the
  // map form. Only std::invalid_argument becomes a RouteBuildError; other exceptions pass through.
  try {
    (void)QuestionSelection::fromVariantMap(fields);
  } catch (const std::invalid_argument&) {
    wrongType(key, "a question selection");
  }
  return fields;
}

std::optional<QStringList> ExtraReader::anyList(const QString& key) const {
  requireMap();
  auto it = map_.find(key);
  if (it == map_.end() || it->isNull()) return std::nullopt;
  if (!isList(*it)) wrongType(key, "a list");
  QStringList out;
  for (const QVariant& v : it->toList()) out << textForm(v);
  return out;
}

// Unlike the other readers it does not call requireMap(), so an `extra` of the wrong type gives
// none instead of throwing.
std::optional<QVariantMap> ExtraReader::headers() const {
  if (!isMap_) return std::nullopt;
  auto it = map_.find(QStringLiteral("headers"));
  if (it == map_.end() || !isMapValue(*it)) return std::nullopt;
  QVariantMap out;
  const QVariantMap source = asMap(*it);
  for (auto h = source.begin(); h != source.end(); ++h) out.insert(h.key(), textForm(h.value()));
  return out;
}

std::optional<QString> stringValue(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  const QString text = textForm(value).trimmed();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

std::optional<QStringList> stringListValue(const QVariant& value) {
  if (!isList(value)) return std::nullopt;
  QStringList out;
  for (const QVariant& v : value.toList()) {
    const QString text = textForm(v).trimmed();
    // Blank elements are dropped after trimming: ["", " a "] gives ["a"], and a list of blanks
    // alone ends as none.
    if (!text.isEmpty()) out << text;
  }
  if (out.isEmpty()) return std::nullopt;
  return out;
}

std::optional<int> parseQueryInt(const QString& text) {
  QString t = text.trimmed();
  bool negative = false;
  // The sign is taken off before the prefix is looked for, so "-0x10" becomes "0x10", parses as 16
  // and returns -16.
  if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
    negative = t.startsWith(QLatin1Char('-'));
    t = t.mid(1);
  }
  bool ok = false;
  int value = 0;
  if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    value = t.mid(2).toInt(&ok, 16);
  } else {
    // Checking each character rejects what toInt() would accept by itself, such as the second sign
    // in "+-5". Empty text passes the loop, but toInt() then fails, as it does on overflow, and
    // the result is none.
    for (QChar c : t) {
      if (!c.isDigit()) return std::nullopt;
    }
    value = t.toInt(&ok, 10);
  }
  if (!ok) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace pellbrook::nav
