#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "data/sqlite/sql_row.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pellbrook {

class SqliteConnection;

// Texts as UTF-8, back to back in one buffer (one allocation for a list of
// thousands of ids): bound without copies (bindUtf8All) and compared as the
// bytes SQLite holds.
class Utf8Texts {
 public:
  explicit Utf8Texts(const QStringList& texts);
  size_t size() const { return ends_.size(); }
  // The bytes of all texts, back to back.
  QByteArrayView allBytes() const { return bytes_; }
  QByteArrayView operator[](size_t i) const {
    const qsizetype begin = i ? ends_[i - 1] : 0;
    return QByteArrayView(bytes_.constData() + begin, ends_[i] - begin);
  }

 private:
  QByteArray bytes_;
  std::vector<qsizetype> ends_;
};

// Once per process, before the first connection opens: every connection's
// page cache grows a page at a time instead of starting with a block of 20
// pages, most of which stays unused for good, as the connections read the
// mapped file.
void growSqlitePageCachesOnDemand();

// The texts as one JSON array of strings, for `json_each(?)`: a list of any
// length bound as one value. Only '"', '\\' and control characters are escaped.
QByteArray jsonArrayOf(const Utf8Texts& texts);

// A prepared statement. Values are always bound, never written into the SQL.
// Statements from SqliteConnection::prepare are cached: releasing one resets it
// for the next use instead of finalising it.
class SqlStatement {
 public:
  SqlStatement(SqlStatement&& other) noexcept;
  SqlStatement& operator=(SqlStatement&&) = delete;
  SqlStatement(const SqlStatement&) = delete;
  ~SqlStatement();

  SqlStatement& bind(int index, const SqlValue& value);  // 1-based
  SqlStatement& bindAll(const std::vector<SqlValue>& values);
  // Binds UTF-8 text without copying it: the bytes must stay alive and
  // unchanged until the statement is released (which clears its bindings).
  // Long id lists bind this way, from bytes made once (Utf8Texts).
  SqlStatement& bindUtf8(int index, QByteArrayView utf8);
  // bindUtf8 for each text in turn, from placeholder `first` on.
  SqlStatement& bindUtf8All(int first, const Utf8Texts& texts);
  // Advances to the next row: true while there is one.
  bool step();
  // Runs to the end (statements without rows).
  void execute();
  int columnCount() const;
  SqlValue column(int index) const;
  // A TEXT column's UTF-8 bytes without conversion (empty for NULL); valid
  // until the next step. Readers of large JSON texts use it.
  QByteArrayView columnUtf8(int index) const;
  bool columnIsNull(int index) const;
  // The storage class of a column of the current row, and an INTEGER's value:
  // readers that fill records field by field use these instead of row().
  enum class Type { Null, Integer, Float, Text, Blob };
  Type columnType(int index) const;
  qint64 columnInt64(int index) const;
  const SqlColumns& columns() const { return *columns_; }
  // The statement itself, for a reader that takes thousands of rows column by
  // column and calls SQLite directly (the question reader).
  sqlite3_stmt* handle() const { return stmt_; }
  SqlRow row() const;
  SqlRows readAll();

 private:
  friend class SqliteConnection;
  SqlStatement(SqliteConnection* owner, sqlite3_stmt* stmt, std::shared_ptr<const SqlColumns> columns,
               bool cached);
  [[noreturn]] void fail(int code) const;
  SqliteConnection* owner_;
  sqlite3_stmt* stmt_;
  std::shared_ptr<const SqlColumns> columns_;
  bool cached_;
};

// An open SQLite handle. Not thread-safe: one SqliteDatabase worker thread uses it.
class SqliteConnection {
 public:
  enum class Mode { ReadOnly, ReadWrite, ReadWriteCreate };

  // Throws DatabaseError when the file cannot be opened.
  SqliteConnection(const QString& path, Mode mode);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  const QString& path() const { return path_; }
  sqlite3* handle() const { return db_; }

  // A cached prepared statement for SQL that the code writes (placeholders only).
  SqlStatement prepare(const QString& sql);
  // Convenience: prepare, bind, read every row.
  SqlRows query(const QString& sql, const std::vector<SqlValue>& values = {});
  // Prepare, bind, run to the end; returns the number of changed rows.
  int execute(const QString& sql, const std::vector<SqlValue>& values = {});
  // Runs statements without values (schema scripts, pragmas).
  void executeScript(const QString& sql);
  bool tableExists(const QString& name);
  int userVersion();
  void setUserVersion(int version);

  // Runs `work` inside BEGIN IMMEDIATE … COMMIT; rolls back when it throws.
  template <class F>
  auto transaction(F&& work) {
    executeScript(QStringLiteral("BEGIN IMMEDIATE"));
    try {
      if constexpr (std::is_void_v<decltype(work())>) {
        work();
        executeScript(QStringLiteral("COMMIT"));
      } else {
        auto result = work();
        executeScript(QStringLiteral("COMMIT"));
        return result;
      }
    } catch (...) {
      rollbackQuietly();
      throw;
    }
  }

  // Throws DatabaseError with the handle's message for a failed result code.
  [[noreturn]] void fail(int code, const QString& what) const;

 private:
  friend class SqlStatement;
  void giveBack(sqlite3_stmt* stmt, const std::shared_ptr<const SqlColumns>& columns);
  void rollbackQuietly();

  struct CachedStatement {
    sqlite3_stmt* stmt = nullptr;
    std::shared_ptr<const SqlColumns> columns;
    bool inUse = false;
  };
  QString path_;
  sqlite3* db_ = nullptr;
  std::unordered_map<QString, CachedStatement> cache_;
};

}  // namespace pellbrook
