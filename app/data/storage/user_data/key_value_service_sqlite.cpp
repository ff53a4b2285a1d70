/*
 * Reads and writes the key_value table, one parameterised statement per call. Each method gives
 * the database a job that holds its own copies of the arguments, then awaits the result. An
 * exception thrown in a job reaches the caller through that wait.
 */
#include "data/storage/user_data/key_value_service_sqlite.h"

#include "data/models/row_reader.h"
#include "data/sqlite/sqlite_database.h"

namespace pellbrook {

QString KeyValueServiceSqlite::databasePath() const { return db_ ? db_->path() : QString(); }

QCoro::Task<> KeyValueServiceSqlite::insertOrUpdate(QString key, QString value) {
  auto writing = db_->run([key, value](SqliteConnection& c) {
    // REPLACE acts on a uniqueness conflict, so updating in place depends on `key` being unique in
    // the table.
    c.execute(QStringLiteral("INSERT OR REPLACE INTO key_value (key, value) VALUES (?, ?)"), {key, value});
  });
  co_await writing;
}

QCoro::Task<std::optional<KeyValue>> KeyValueServiceSqlite::getById(QString key) {
  auto reading = db_->run([key](SqliteConnection& c) -> std::optional<KeyValue> {
    const SqlRows rows = c.query(QStringLiteral("SELECT * FROM key_value WHERE key = ?"), {key});
    if (rows.empty()) return std::nullopt;
    return KeyValue::fromMap(rows.front());
  });
  auto result = co_await reading;
  co_return result;
}

QCoro::Task<QString> KeyValueServiceSqlite::getValue(QString key, QString defaultValue) {
  // The optional keeps a missing row apart from an empty text: a stored "" is returned as it is
  // and not replaced by the default.
  auto reading = db_->run([key](SqliteConnection& c) -> std::optional<QString> {
    const SqlRows rows = c.query(QStringLiteral("SELECT value FROM key_value WHERE key = ?"), {key});
    if (rows.empty()) return std::nullopt;
    const SqlValue& v = rows.front().value(0);
    if (const auto* s = std::get_if<QString>(&v)) return *s;
    // A value that is not text, NULL included, is an error and does not fall back to the default.
    throw RowTypeError(QStringLiteral("value"), QStringLiteral("String"), row_reader::typeName(v));
  });
  auto value = co_await reading;
  co_return value ? *value : defaultValue;
}

QCoro::Task<QStringList> KeyValueServiceSqlite::keysWithPrefix(QString prefix) {
  // The prefix is bound twice, for its length and for the comparison: with "ab", the first two
  // characters of each key must equal "ab".
  auto reading = db_->run([prefix](SqliteConnection& c) {
    // substr instead of LIKE: no wildcard in the prefix can widen the match.
    const SqlRows rows = c.query(
        QStringLiteral("SELECT key FROM key_value WHERE substr(key, 1, length(?)) = ? ORDER BY key"), {prefix, prefix});
    QStringList keys;
    for (const auto& row : rows) {
      // Keys not stored as text are passed over here, whereas getValue() throws for such a value.
      if (const auto* s = std::get_if<QString>(&row.value(0))) keys.append(*s);
    }
    return keys;
  });
  auto keys = co_await reading;
  co_return keys;
}

QCoro::Task<> KeyValueServiceSqlite::remove(QString key) {
  auto writing = db_->run([key](SqliteConnection& c) {
    c.execute(QStringLiteral("DELETE FROM key_value WHERE key = ?"), {key});
  });
  co_await writing;
}

}  // namespace pellbrook
