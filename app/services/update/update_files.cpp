/*
 * Hashes a file with OpenSSL, and locks a file through the system's own calls, LockFileEx on
 * Windows and flock elsewhere. The two parts share no state. Failures to open or read surface as
 * FileSystemError, while a lock held elsewhere is an ordinary null result.
 */
#include "services/update/update_files.h"

#include <QFile>

#include <openssl/evp.h>

#include <array>
#include <vector>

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

QString sha256OfFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw FileSystemError(file.errorString(), path, FileSystemError::Kind::PathNotFound);
  }
  // The unique_ptr frees the digest context on every way out, including the throw on a read error.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    throw FileSystemError(QStringLiteral("SHA-256 unavailable"), path);
  }
  constexpr qint64 kPiece = 1 << 20;
  std::vector<char> buffer(kPiece);
  for (;;) {
    // read gives -1 on an error and 0 at the end; keeping them apart stops a failed read from
    // yielding the digest of a partial file.
    const qint64 n = file.read(buffer.data(), kPiece);
    if (n < 0) throw FileSystemError(file.errorString(), path);
    if (n == 0) break;
    EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(n));
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context.get(), digest.data(), &length);
  // Only the first `length` bytes are the digest: 32 for SHA-256, hence 64 hex characters.
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest.data()), int(length)).toHex());
}

ExclusiveFileLock::~ExclusiveFileLock() {
#ifdef _WIN32
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
#else
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
#endif
}

std::unique_ptr<ExclusiveFileLock> ExclusiveFileLock::tryAcquire(const QString& path) {
  // Owns the handle as soon as it is stored, so the null return and the throws after that close it
  // through the destructor.
  std::unique_ptr<ExclusiveFileLock> lock(new ExclusiveFileLock);
#ifdef _WIN32
  // The share flags let a second opener that asks for the same access get past the open, so
  // contention shows at the lock call as null and not as an open error.
  HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), FILE_APPEND_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw FileSystemError(QStringLiteral("无法打开文件"), path);
  lock->handle_ = h;
  OVERLAPPED overlapped{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &overlapped)) {
    return nullptr;
  }
#else
  const QByteArray native = QFile::encodeName(path);
  // A flock belongs to the open file description, so a started program that inherited the
  // descriptor could keep the lock alive after this object closed its own; O_CLOEXEC prevents
  // that.
  lock->fd_ = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (lock->fd_ < 0) throw FileSystemError(QString::fromLocal8Bit(std::strerror(errno)), path);
  if (::flock(lock->fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return nullptr;
    throw FileSystemError(QString::fromLocal8Bit(std::strerror(errno)), path);
  }
#endif
  return lock;
}

}  // namespace pellbrook
