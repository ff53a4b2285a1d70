#pragma once

#include <QString>

#include <optional>

#include "core/errors/app_error.h"
#include "data/sqlite/sql_row.h"

namespace pellbrook {

// A stored value has another type than its field: the record cannot be read.
class RowTypeError : public AppError {
 public:
  RowTypeError(const QString& key, const QString& expected, const QString& actual)
      : AppError(QStringLiteral("type '%1' is not a subtype of type '%2' of '%3'").arg(actual, expected, key)) {}
  QString text() const override { return QStringLiteral("TypeError: ") + message(); }
};

// Strict field readers for database rows: an absent or NULL value gives the
// default; a present value of another type throws RowTypeError.
namespace row_reader {

QString typeName(const SqlValue& value);

QString text(const SqlRow& row, QStringView key, const QString& fallback = {});
std::optional<QString> optionalText(const SqlRow& row, QStringView key);
qint64 integer(const SqlRow& row, QStringView key, qint64 fallback = 0);
std::optional<qint64> optionalInteger(const SqlRow& row, QStringView key);
// Columns that no field keeps but whose type is still checked.
void checkText(const SqlRow& row, QStringView key);
void checkInteger(const SqlRow& row, QStringView key);

}  // namespace row_reader
}  // namespace pellbrook
