#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <variant>
#include <vector>

namespace pellbrook {

// One SQLite value as the C API gives it: NULL, INTEGER, REAL, TEXT or BLOB.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;

inline bool isNull(const SqlValue& v) { return std::holds_alternative<std::monostate>(v); }
// The value as a log or error text ("null" for NULL).
QString sqlValueText(const SqlValue& value);

// The column names of a result, shared by all of its rows.
class SqlColumns {
 public:
  explicit SqlColumns(std::vector<QString> names);
  int indexOf(QStringView name) const;
  const std::vector<QString>& names() const { return names_; }
  int size() const { return static_cast<int>(names_.size()); }

 private:
  std::vector<QString> names_;
  QHash<QString, int> index_;
};

// One result row: a map from column name to value, in column order. Readers
// look values up by name; a name that is not a column is absent.
class SqlRow {
 public:
  SqlRow() = default;
  SqlRow(std::shared_ptr<const SqlColumns> columns, std::vector<SqlValue> values)
      : columns_(std::move(columns)), values_(std::move(values)) {}

  // nullptr when the row has no such column.
  const SqlValue* find(QStringView name) const {
    if (!columns_) return nullptr;
    const int i = columns_->indexOf(name);
    return i < 0 ? nullptr : &values_[static_cast<size_t>(i)];
  }
  int size() const { return static_cast<int>(values_.size()); }
  const QString& name(int i) const { return columns_->names()[static_cast<size_t>(i)]; }
  const SqlValue& value(int i) const { return values_[static_cast<size_t>(i)]; }
  // "{id: q1, type: 0}" for log lines.
  QString toString() const;

 private:
  std::shared_ptr<const SqlColumns> columns_;
  std::vector<SqlValue> values_;
};

using SqlRows = std::vector<SqlRow>;

// "?,?,?": one placeholder per value of a list.
QString sqlPlaceholders(qsizetype count);

}  // namespace pellbrook
