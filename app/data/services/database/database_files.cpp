/*
 * Puts database files in place so that the final name appears only after the content has been
 * checked. Both promote functions build a temporary file beside the target, run validateDatabase
 * on it and rename it as the last step; a failure on the way removes the temporary file. moveAside
 * does the opposite for a damaged file, freeing its path while keeping its data.
 */
#include "data/services/database/database_files.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "data/sqlite/sqlite_connection.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace pellbrook::database_files {
namespace {

// QFile::rename refuses to overwrite, so an existing target makes this throw and stays untouched.
void rename(const QString& from, const QString& to) {
  QFile file(from);
  if (!file.rename(to)) {
    throw FileSystemError(QStringLiteral("Cannot rename file to '%1': %2").arg(to, file.errorString()), from);
  }
}

// Runs `steps`; on failure removes `temporary` and passes the failure on.
template <class F>
void withTemporary(const QString& temporary, F&& steps) {
  try {
    steps();
  } catch (...) {
    QFile::remove(temporary);
    throw;
  }
}

}  // namespace

void removeIfExists(const QString& path) {
  QFileInfo info(path);
  // exists() follows links and is false for a dangling one, so the link itself is tested too;
  // otherwise it would keep blocking the path.
  if (!info.exists() && !info.isSymLink()) return;
  QFile file(path);
  if (!file.remove()) throw FileSystemError(QStringLiteral("Cannot delete file: ") + file.errorString(), path);
}

void validateDatabase(const QString& path) {
  SqliteConnection connection(path, SqliteConnection::Mode::ReadOnly);
  const SqlRows rows = connection.query(QStringLiteral("PRAGMA quick_check"));
  bool ok = false;
  // quick_check answers a sound file with a single row "ok"; otherwise its rows describe the
  // problems and go into the error text.
  if (rows.size() == 1 && rows.front().size() >= 1) {
    const SqlValue& first = rows.front().value(0);
    ok = sqlValueText(first).toLower() == QStringLiteral("ok");
  }
  if (!ok) {
    QStringList texts;
    for (const auto& row : rows) texts << row.toString();
    throw DatabaseStateError(QStringLiteral("SQLite quick_check 未通过: ") + texts.join(QStringLiteral(", ")));
  }
}

void copyValidateAndPromote(const QString& source, const QString& target) {
  const QString temporary = target + QStringLiteral(".migrating");
  // QFile::copy does not overwrite, so a leftover from an interrupted run would make each later
  // attempt fail.
  removeIfExists(temporary);
  withTemporary(temporary, [&] {
    QFile in(source);
    if (!in.copy(temporary)) {
      throw FileSystemError(QStringLiteral("Cannot copy file to '%1': %2").arg(temporary, in.errorString()), source);
    }
    validateDatabase(temporary);
    rename(temporary, target);
  });
}

void writeValidateAndPromote(const QByteArray& bytes, const QString& target,
                             const std::function<void()>& beforeCheck) {
  const QString temporary = target + QStringLiteral(".seeding");
  removeIfExists(temporary);
  withTemporary(temporary, [&] {
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      throw FileSystemError(QStringLiteral("Cannot open file for writing: ") + out.errorString(), temporary);
    }
    // A short write, for instance on a full disk, counts as a failure even when write() reports no
    // error.
    if (out.write(bytes) != bytes.size() || !out.flush()) {
      throw FileSystemError(QStringLiteral("Cannot write file: ") + out.errorString(), temporary);
    }
#ifdef _WIN32
    // The bytes are pushed to disk before the rename, so a power loss cannot leave the final name
    // on unwritten content. This needs the handle, hence it comes before close().
    _commit(out.handle());
#else
    ::fsync(out.handle());
#endif
    // Closed before the callback and the check open the file by name, and because Windows does not
    // rename a file that is still open.
    out.close();
    if (beforeCheck) beforeCheck();
    validateDatabase(temporary);
    rename(temporary, target);
  });
}

QString moveAside(const QString& path) {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = path + QStringLiteral(".damaged-") + stamp;
  // The stamp has a resolution of one second, so a second damaged file within the same second gets
  // "-2", a third "-3".
  for (int n = 2; QFileInfo::exists(aside); ++n) {
    aside = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
  }
  rename(path, aside);
  // SQLite side files belong to the damaged file; a fresh database must not pick them up.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const QString side = path + QLatin1String(suffix);
    // SQLite finds side files by database name plus suffix, so they take the new name and still
    // match the moved file.
    if (QFileInfo::exists(side)) QFile::rename(side, aside + QLatin1String(suffix));
  }
  return aside;
}

}  // namespace pellbrook::database_files
