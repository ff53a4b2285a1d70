/*
 * Takes and gives up an exclusive operating-system lock on a lock file, with LockFileEx on Windows
 * and flock elsewhere. The constructor either ends holding the lock or closes what it opened and
 * throws. release() unlocks, closes and resets the handle to -1, so a second call, such as the
 * destructor's, does nothing. The lock file itself stays on disk.
 */
#include "data/storage/database/database_preparation_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/errors/app_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace pellbrook {

#ifdef _WIN32
DatabasePreparationLock::Held::Held(const QString& lockPath) : path_(lockPath) {
  QDir().mkpath(QFileInfo(lockPath).absolutePath());
  // Full sharing lets another process open the file too and wait in LockFileEx; without it, that
  // open would fail at once.
  HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(lockPath.utf16()), FILE_APPEND_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    throw FileSystemError(QStringLiteral("Cannot open lock file (%1)").arg(GetLastError()), lockPath);
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  OVERLAPPED overlapped{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &overlapped)) {
    const DWORD error = GetLastError();
    // The destructor does not run when a constructor throws, so the handle is closed here, after
    // its error code has been saved.
    CloseHandle(h);
    handle_ = -1;
    throw FileSystemError(QStringLiteral("Cannot lock file (%1)").arg(error), lockPath);
  }
  locked_ = true;
}

void DatabasePreparationLock::Held::release() {
  if (handle_ == -1) return;
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  OVERLAPPED overlapped{};
  const bool unlocked = !locked_ || UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &overlapped);
  const DWORD error = unlocked ? 0 : GetLastError();
  // Closed and reset before the throw below, so a failed unlock neither leaks the handle nor is
  // tried again by the destructor.
  CloseHandle(h);
  handle_ = -1;
  locked_ = false;
  if (!unlocked) throw FileSystemError(QStringLiteral("Cannot unlock file (%1)").arg(error), path_);
}
#else
DatabasePreparationLock::Held::Held(const QString& lockPath) : path_(lockPath) {
  QDir().mkpath(QFileInfo(lockPath).absolutePath());
  const QByteArray native = QFile::encodeName(lockPath);
  // O_CLOEXEC matters because a flock belongs to the open file: a started program that inherited
  // the descriptor could keep the lock after this process ends.
  const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    throw FileSystemError(QStringLiteral("Cannot open lock file: %1").arg(QString::fromLocal8Bit(std::strerror(errno))),
                          lockPath);
  }
  handle_ = fd;
  int rc;
  do {
    // A signal can interrupt the wait with EINTR; the lock is then simply requested again.
    rc = ::flock(fd, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Saved first, since close() may change errno.
    const int error = errno;
    ::close(fd);
    handle_ = -1;
    throw FileSystemError(QStringLiteral("Cannot lock file: %1").arg(QString::fromLocal8Bit(std::strerror(error))),
                          lockPath);
  }
  locked_ = true;
}

void DatabasePreparationLock::Held::release() {
  if (handle_ == -1) return;
  const int fd = static_cast<int>(handle_);
  const bool unlocked = !locked_ || ::flock(fd, LOCK_UN) == 0;
  const int error = unlocked ? 0 : errno;
  ::close(fd);
  handle_ = -1;
  locked_ = false;
  if (!unlocked) {
    throw FileSystemError(QStringLiteral("Cannot unlock file: %1").arg(QString::fromLocal8Bit(std::strerror(error))),
                          path_);
  }
}
#endif

// For the destructor and for callers already handling an exception, which an unlock error must not
// replace.
void DatabasePreparationLock::Held::releaseQuietly() noexcept {
  try {
    release();
  } catch (...) {
  }
}

}  // namespace pellbrook
