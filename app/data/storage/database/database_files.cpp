#include "data/storage/database/database_files.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include "data/sqlite/database_failures.h"
#include "data/sqlite/sqlite_connection.h"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace pellbrook::database_files {
namespace {

struct CrashPoint {
  std::optional<int> step;
  int taken = 0;
};

CrashPoint& crashPoint() {
  static CrashPoint point;
  return point;
}

// Every step that changes the disk begins here, so a test can stop the work
// at each of them in turn.
void beginStep() {
  CrashPoint& point = crashPoint();
  ++point.taken;
  if (point.step && point.taken == *point.step) throw SimulatedCrash{point.taken};
}

const char* const kSideSuffixes[] = {"-journal", "-wal", "-shm"};

void rename(const QString& from, const QString& to) {
  beginStep();
  QFile file(from);
  if (!file.rename(to)) {
    throw FileSystemError(QStringLiteral("Cannot rename file to '%1': %2").arg(to, file.errorString()), from);
  }
}

void syncDescriptor(int fd) {
#ifdef _WIN32
  _commit(fd);
#else
  ::fsync(fd);
#endif
}

// The contents of `path` reach the disk before any name points at them.
void flushFile(const QString& path) {
  beginStep();
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) {
    throw FileSystemError(QStringLiteral("Cannot open file to flush it: ") + file.errorString(), path);
  }
  syncDescriptor(file.handle());
}

// The new name itself reaches the disk (POSIX keeps it in the folder's entry).
void flushFolderOf(const QString& path) {
#ifndef _WIN32
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  const int fd = ::open(folder.constData(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
#else
  Q_UNUSED(path);
#endif
}

// Puts a checked temporary file in place. A journal or WAL file left under
// the runtime name (its own database is gone) would be played into the new
// file by SQLite: it goes first.
void promote(const QString& temporary, const QString& target) {
  for (const char* suffix : kSideSuffixes) removeIfExists(target + QLatin1String(suffix));
  rename(temporary, target);
  flushFolderOf(target);
}

// Runs `steps`; on failure removes `temporary` and passes the failure on. A
// simulated crash leaves everything as it is, as a real one would.
template <class F>
void withTemporary(const QString& temporary, F&& steps) {
  try {
    steps();
  } catch (const SimulatedCrash&) {
    throw;
  } catch (...) {
    QFile::remove(temporary);
    throw;
  }
}

}  // namespace

void simulateCrashAtStep(std::optional<int> step) { crashPoint() = CrashPoint{step, 0}; }

void removeIfExists(const QString& path) {
  QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return;
  beginStep();
  QFile file(path);
  if (!file.remove()) throw FileSystemError(QStringLiteral("Cannot delete file: ") + file.errorString(), path);
}

void validateDatabase(const QString& path) {
  SqliteConnection connection(path, SqliteConnection::Mode::ReadOnly);
  const SqlRows rows = connection.query(QStringLiteral("PRAGMA quick_check"));
  bool ok = false;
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
  removeIfExists(temporary);
  withTemporary(temporary, [&] {
    beginStep();
    QFile in(source);
    errno = 0;
    if (!in.copy(temporary)) {
      const int systemError = errno;
      std::rethrow_exception(failedWrite(
          QStringLiteral("Cannot copy file to '%1': %2").arg(temporary, in.errorString()), temporary, systemError));
    }
    flushFile(temporary);
    validateDatabase(temporary);
    promote(temporary, target);
  });
}

void writeValidateAndPromote(const QByteArray& bytes, const QString& target,
                             const std::function<void()>& beforeCheck) {
  const QString temporary = target + QStringLiteral(".seeding");
  removeIfExists(temporary);
  withTemporary(temporary, [&] {
    beginStep();
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
      std::rethrow_exception(failedWrite(QStringLiteral("Cannot open file for writing: ") + out.errorString(),
                                         temporary, errno));
    }
    errno = 0;
    if (out.write(bytes) != bytes.size() || !out.flush()) {
      const int systemError = errno;
      std::rethrow_exception(
          failedWrite(QStringLiteral("Cannot write file: ") + out.errorString(), temporary, systemError));
    }
    beginStep();
    syncDescriptor(out.handle());
    out.close();
    if (beforeCheck) beforeCheck();
    validateDatabase(temporary);
    promote(temporary, target);
  });
}

QString moveAside(const QString& path) {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = path + QStringLiteral(".damaged-") + stamp;
  for (int n = 2; QFileInfo::exists(aside); ++n) {
    aside = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
  }
  // SQLite side files belong to the damaged file and go with it, first: a
  // crash between the moves must never leave them beside a fresh file.
  for (const char* suffix : kSideSuffixes) {
    const QString side = path + QLatin1String(suffix);
    if (QFileInfo::exists(side)) rename(side, aside + QLatin1String(suffix));
  }
  rename(path, aside);
  flushFolderOf(path);
  return aside;
}

}  // namespace pellbrook::database_files
