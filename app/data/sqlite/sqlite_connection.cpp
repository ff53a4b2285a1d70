/*
 * Wraps SQLite connections and prepared statements, throwing DatabaseError for the failures it
 * reports. prepare hands out an SqlStatement, usually from a per-connection cache; the caller
 * binds values, steps through the rows, and the destructor gives the statement back or finalizes
 * it. An SqlStatement holds a raw pointer to its connection, so it must be gone before the
 * connection is. Utf8Texts and jsonArrayOf pack many strings into one buffer each.
 */
#include "data/sqlite/sqlite_connection.h"

#include <sqlite3.h>

#include <QStringEncoder>

#include "core/errors/app_error.h"
#include "data/sqlite/question_text_function.h"

namespace pellbrook {
namespace {
// Id lists make statements of many shapes; past this many the cache starts over.
constexpr size_t kStatementCacheLimit = 64;

std::shared_ptr<const SqlColumns> columnsOf(sqlite3_stmt* stmt) {
  const int n = sqlite3_column_count(stmt);
  std::vector<QString> names;
  names.reserve(static_cast<size_t>(n));
  // The names are copied because SQLite's pointers to them last no longer than the prepared
  // statement.
  for (int i = 0; i < n; ++i) names.push_back(QString::fromUtf8(sqlite3_column_name(stmt, i)));
  return std::make_shared<const SqlColumns>(std::move(names));
}
}  // namespace

// --- SqlStatement -------------------------------------------------------------

SqlStatement::SqlStatement(SqliteConnection* owner, sqlite3_stmt* stmt,
                           std::shared_ptr<const SqlColumns> columns, bool cached)
    : owner_(owner), stmt_(stmt), columns_(std::move(columns)), cached_(cached) {}

SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : owner_(other.owner_), stmt_(other.stmt_), columns_(std::move(other.columns_)), cached_(other.cached_) {
  // A null stmt_ tells the moved-from object's destructor that it owns nothing; otherwise the
  // statement would be released twice.
  other.stmt_ = nullptr;
}

SqlStatement::~SqlStatement() {
  if (!stmt_) return;
  // A cached statement stays prepared for the next use of the same SQL; an uncached one belongs to
  // this object alone.
  if (cached_) {
    owner_->giveBack(stmt_, columns_);
  } else {
    sqlite3_finalize(stmt_);
  }
}

void SqlStatement::fail(int code) const { owner_->fail(code, QString::fromUtf8(sqlite3_sql(stmt_))); }

SqlStatement& SqlStatement::bind(int index, const SqlValue& value) {
  int rc = SQLITE_OK;
  if (const auto* s = std::get_if<QString>(&value)) {
    const QByteArray utf8 = s->toUtf8();
    // utf8 lives only in this branch, so SQLITE_TRANSIENT has SQLite copy the bytes during the
    // call.
    rc = sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  } else if (const auto* i = std::get_if<qint64>(&value)) {
    rc = sqlite3_bind_int64(stmt_, index, *i);
  } else if (const auto* d = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(stmt_, index, *d);
  } else if (const auto* b = std::get_if<QByteArray>(&value)) {
    rc = sqlite3_bind_blob(stmt_, index, b->constData(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
  } else {
    rc = sqlite3_bind_null(stmt_, index);
  }
  if (rc != SQLITE_OK) fail(rc);
  return *this;
}

SqlStatement& SqlStatement::bindAll(const std::vector<SqlValue>& values) {
  // SQLite treats a placeholder without a value as NULL, so too short a list would run and give
  // wrong results without an error; the count is checked first.
  const int expected = sqlite3_bind_parameter_count(stmt_);
  if (expected != static_cast<int>(values.size())) {
    throw DatabaseError(QStringLiteral("%1 values for %2 placeholders in: %3")
                            .arg(values.size())
                            .arg(expected)
                            .arg(QString::fromUtf8(sqlite3_sql(stmt_))),
                        SQLITE_RANGE);
  }
  // SQLite numbers placeholders from 1, so values[0] goes to index 1.
  for (size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i) + 1, values[i]);
  return *this;
}

SqlStatement& SqlStatement::bindUtf8(int index, QByteArrayView utf8) {
  // An empty view may have no data pointer, which SQLite would bind as NULL.
  const char* data = utf8.data() ? utf8.data() : "";
  // SQLITE_STATIC makes SQLite keep the pointer without copying. The bytes must stay alive and
  // unchanged until the index is bound again or the statement is released.
  const int rc = sqlite3_bind_text(stmt_, index, data, static_cast<int>(utf8.size()), SQLITE_STATIC);
  if (rc != SQLITE_OK) fail(rc);
  return *this;
}

SqlStatement& SqlStatement::bindUtf8All(int first, const Utf8Texts& texts) {
  for (size_t i = 0; i < texts.size(); ++i) bindUtf8(first + static_cast<int>(i), texts[i]);
  return *this;
}

// Encodes all texts back to back and notes where each one ends: "ab" and "é" take 4 bytes, with
// ends 2 and 4.
Utf8Texts::Utf8Texts(const QStringList& texts) {
  qsizetype space = 0;
  for (const QString& text : texts) space += text.size();
  // Stateless: each text ends where it ends, as toUtf8 would make it.
  QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
  // Sized for the worst case, so the buffer does not move while the encoder writes through raw
  // pointers; the truncate at the end cuts it to the bytes really written.
  bytes_.resize(encoder.requiredSpace(space));
  ends_.reserve(static_cast<size_t>(texts.size()));
  char* const start = bytes_.data();
  char* out = start;
  for (const QString& text : texts) {
    out = encoder.appendToBuffer(out, text);
    ends_.push_back(out - start);
  }
  bytes_.truncate(out - start);
}

namespace {

// How many bytes a byte of text takes inside a JSON string: control characters
// become \u00XX, '"' and '\\' get a backslash. UTF-8 continuation and lead bytes
// are all above 0x7f, so escaping byte by byte never splits a character.
qsizetype jsonStringBytes(unsigned char c) { return c < 0x20 ? 6 : c == '"' || c == '\\' ? 2 : 1; }

char* writeJsonStringBody(char* out, QByteArrayView text) {
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (c < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      *out++ = '\\';
      *out++ = 'u';
      *out++ = '0';
      *out++ = '0';
      *out++ = kHex[c >> 4];
      *out++ = kHex[c & 0xf];
    } else {
      if (c == '"' || c == '\\') *out++ = '\\';
      *out++ = byte;
    }
  }
  return out;
}

}  // namespace

QByteArray jsonArrayOf(const Utf8Texts& texts) {
  // Sized exactly first (brackets, quotes, commas and the escaped bytes), then
  // written in place: thousands of ids cost one allocation and no appends.
  const auto count = static_cast<qsizetype>(texts.size());
  // Two brackets, two quotes per text and a comma between texts: three texts need 2 + 3 * 3 - 1 =
  // 10 bytes besides their content, and an empty list needs 2 for "[]".
  qsizetype size = 2 + (count ? 3 * count - 1 : 0);
  for (const char byte : texts.allBytes()) size += jsonStringBytes(static_cast<unsigned char>(byte));
  QByteArray json(size, Qt::Uninitialized);
  char* out = json.data();
  *out++ = '[';
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) *out++ = ',';
    *out++ = '"';
    out = writeJsonStringBody(out, texts[i]);
    *out++ = '"';
  }
  *out++ = ']';
  Q_ASSERT(out == json.constData() + size);
  return json;
}

bool SqlStatement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Busy, constraint and damage codes all land here; fail throws, so the function does not run off
  // its end without a value.
  fail(rc);
}

void SqlStatement::execute() {
  // Rows are discarded; stepping on until SQLITE_DONE lets a statement that returns rows run to
  // completion.
  while (step()) {
  }
}

int SqlStatement::columnCount() const { return sqlite3_column_count(stmt_); }

SqlValue SqlStatement::column(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER: return static_cast<qint64>(sqlite3_column_int64(stmt_, i));
    case SQLITE_FLOAT: return sqlite3_column_double(stmt_, i);
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
      // The size is asked for after the text, because fetching the text may convert the value.
      // Passing it explicitly also keeps embedded NUL characters.
      return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, i));
    }
    case SQLITE_BLOB: {
      // SQLite gives a null pointer for a zero-length blob; it becomes an empty QByteArray, which
      // stays distinct from SQL NULL.
      const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
      return QByteArray(data, sqlite3_column_bytes(stmt_, i));
    }
    default: return std::monostate{};
  }
}

// Returns a view into SQLite's own memory, valid only until the next step, a reset or a conversion
// of this column. SQL NULL gives an empty view, so call columnIsNull beforehand where that differs
// from empty text.
QByteArrayView SqlStatement::columnUtf8(int i) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  return text ? QByteArrayView(text, sqlite3_column_bytes(stmt_, i)) : QByteArrayView();
}

bool SqlStatement::columnIsNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

// Ask for the type before reading the value: once SQLite has converted a column, the type it
// reports is undefined.
SqlStatement::Type SqlStatement::columnType(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER: return Type::Integer;
    case SQLITE_FLOAT: return Type::Float;
    case SQLITE_TEXT: return Type::Text;
    case SQLITE_BLOB: return Type::Blob;
    default: return Type::Null;
  }
}

// SQL NULL and text that does not start with a number read as 0.
qint64 SqlStatement::columnInt64(int i) const { return sqlite3_column_int64(stmt_, i); }

// Copies the values but shares the column names, so a row stays valid after the next step and
// after the statement is released.
SqlRow SqlStatement::row() const {
  const int n = columns_->size();
  std::vector<SqlValue> values;
  values.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) values.push_back(column(i));
  return SqlRow(columns_, std::move(values));
}

SqlRows SqlStatement::readAll() {
  SqlRows rows;
  while (step()) rows.push_back(row());
  return rows;
}

// Has to run before SQLite is initialized, since sqlite3_config is refused afterwards. With no
// buffer and zero sizes, page caches take their memory as they need it.
void growSqlitePageCachesOnDemand() { sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0); }

// --- SqliteConnection ------------------------------------------------------------

SqliteConnection::SqliteConnection(const QString& path, Mode mode) : path_(path) {
  // SQLITE_OPEN_NOMUTEX drops the connection's own lock, so only one thread at a time may use the
  // connection and its statements.
  int flags = SQLITE_OPEN_NOMUTEX;
  switch (mode) {
    case Mode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    case Mode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case Mode::ReadWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
  }
  const QByteArray utf8 = path.toUtf8();
  const int rc = sqlite3_open_v2(utf8.constData(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle, which carries the message and has to be closed.
    // The text is copied first because closing frees it.
    const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw DatabaseError(QStringLiteral("open failed: %1, path = '%2'").arg(message, path), rc);
  }
  // Extended codes keep the primary code in the low byte, so comparisons need a mask: the
  // unique-constraint code 2067 & 0xff is 19, SQLITE_CONSTRAINT.
  sqlite3_extended_result_codes(db_, 1);
  // Another handle (the update check) may write briefly; wait instead of failing.
  sqlite3_busy_timeout(db_, 5000);
  // Practice sets read rows scattered over the whole file: map it and keep a
  // larger page cache instead of a pread per page.
  sqlite3_exec(db_, "PRAGMA mmap_size = 268435456; PRAGMA cache_size = -16384;", nullptr, nullptr, nullptr);
  addQuestionTextFunction(db_);
}

SqliteConnection::~SqliteConnection() {
  // Statements go first: sqlite3_close_v2 keeps a connection open behind the scenes while
  // unfinalized statements remain.
  for (auto& [sql, cached] : cache_) sqlite3_finalize(cached.stmt);
  cache_.clear();
  if (db_) sqlite3_close_v2(db_);
}

void SqliteConnection::fail(int code, const QString& what) const {
  // sqlite3_errmsg describes the latest call on the connection, so fail must come straight after
  // the call that failed.
  const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
  throw DatabaseError(QStringLiteral("%1, sql = '%2'").arg(message, what), code);
}

SqlStatement SqliteConnection::prepare(const QString& sql) {
  auto it = cache_.find(sql);
  // A prepared statement has one cursor and one set of bindings, so an entry in use cannot serve a
  // second caller; that caller gets a statement of its own below.
  if (it != cache_.end() && !it->second.inUse) {
    it->second.inUse = true;
    return SqlStatement(this, it->second.stmt, it->second.columns, true);
  }
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db_, utf8.constData(), static_cast<int>(utf8.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) fail(rc, sql);
  // Blank or comment-only SQL prepares without an error but yields no statement.
  if (!stmt) throw DatabaseError(QStringLiteral("empty statement: '%1'").arg(sql), SQLITE_MISUSE);
  auto columns = columnsOf(stmt);
  // The cache slot for this SQL is taken, so this copy stays outside it and is finalized when its
  // SqlStatement goes.
  if (it != cache_.end()) return SqlStatement(this, stmt, std::move(columns), false);  // nested use
  if (cache_.size() >= kStatementCacheLimit) {
    for (auto c = cache_.begin(); c != cache_.end();) {
      // An SqlStatement still points at an entry in use, so it is spared; with all 64 in use the
      // cache grows past its limit.
      if (c->second.inUse) {
        ++c;
      } else {
        sqlite3_finalize(c->second.stmt);
        c = cache_.erase(c);
      }
    }
  }
  cache_.emplace(sql, CachedStatement{stmt, columns, true});
  return SqlStatement(this, stmt, std::move(columns), true);
}

void SqliteConnection::giveBack(sqlite3_stmt* stmt, const std::shared_ptr<const SqlColumns>&) {
  // The reset ends the statement's hold on the database, and clearing the bindings drops pointers
  // bindUtf8 left there, whose bytes may soon be gone.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  for (auto& [sql, cached] : cache_) {
    if (cached.stmt == stmt) {
      cached.inUse = false;
      return;
    }
  }
  sqlite3_finalize(stmt);
}

SqlRows SqliteConnection::query(const QString& sql, const std::vector<SqlValue>& values) {
  auto stmt = prepare(sql);
  stmt.bindAll(values);
  return stmt.readAll();
}

int SqliteConnection::execute(const QString& sql, const std::vector<SqlValue>& values) {
  auto stmt = prepare(sql);
  stmt.bindAll(values);
  stmt.execute();
  // SQLite counts the rows of the latest INSERT, UPDATE or DELETE, so after another kind of
  // statement this is still the earlier number.
  return sqlite3_changes(db_);
}

void SqliteConnection::executeScript(const QString& sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
    // SQLite allocated the message, so it is released here once copied; sqlite3_free accepts null.
    sqlite3_free(error);
    throw DatabaseError(QStringLiteral("%1, sql = '%2'").arg(message, sql.left(200)), rc);
  }
}

bool SqliteConnection::tableExists(const QString& name) {
  return !query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?"), {name}).empty();
}

int SqliteConnection::userVersion() {
  auto rows = query(QStringLiteral("PRAGMA user_version"));
  if (rows.empty()) return 0;
  const auto* v = std::get_if<qint64>(&rows.front().value(0));
  return v ? static_cast<int>(*v) : 0;
}

void SqliteConnection::setUserVersion(int version) {
  executeScript(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

void SqliteConnection::rollbackQuietly() {
  char* error = nullptr;
  // The result is ignored because ROLLBACK fails when no transaction is open, for instance after
  // SQLite has already rolled back on an error of its own.
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, &error);
  sqlite3_free(error);
}

}  // namespace pellbrook
