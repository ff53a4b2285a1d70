/*
 * Renders SQL values and rows as log text, resolves column names to positions and builds
 * placeholder lists. SqlColumns keeps the names in order beside a hash of their positions; indexOf
 * picks one by column count, and both yield the first of equal names.
 */
#include "data/sqlite/sql_row.h"

namespace pellbrook {

QString sqlValueText(const SqlValue& value) {
  struct Visitor {
    QString operator()(std::monostate) const { return QStringLiteral("null"); }
    QString operator()(qint64 v) const { return QString::number(v); }
    QString operator()(double v) const { return QString::number(v); }
    QString operator()(const QString& v) const { return v; }
    QString operator()(const QByteArray& v) const {
      return QStringLiteral("<blob %1 bytes>").arg(v.size());
    }
  };
  return std::visit(Visitor{}, value);
}

SqlColumns::SqlColumns(std::vector<QString> names) : names_(std::move(names)) {
  index_.reserve(static_cast<qsizetype>(names_.size()));
  for (int i = 0; i < static_cast<int>(names_.size()); ++i) {
    // The first of two equal names wins, as with a map built from the row.
    if (!index_.contains(names_[static_cast<size_t>(i)])) index_.insert(names_[static_cast<size_t>(i)], i);
  }
}

int SqlColumns::indexOf(QStringView name) const {
  // Small results: a scan beats hashing a view into a QString.
  if (names_.size() <= 24) {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (names_[i] == name) return static_cast<int>(i);
    }
    return -1;
  }
  // As in the scan, -1 means no such column, which SqlRow::find turns into nullptr.
  return index_.value(name.toString(), -1);
}

QString sqlPlaceholders(qsizetype count) {
  if (count <= 0) return QString();
  QString s(count * 2 - 1, QLatin1Char('?'));
  for (qsizetype i = 1; i < s.size(); i += 2) s[i] = QLatin1Char(',');
  return s;
}

QString SqlRow::toString() const {
  QStringList parts;
  // A default-constructed row has no values, so its null column pointer is not touched here.
  for (int i = 0; i < size(); ++i) parts << name(i) + QStringLiteral(": ") + sqlValueText(value(i));
  return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

}  // namespace pellbrook
