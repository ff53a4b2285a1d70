#pragma once

#include <QString>

#include <memory>

namespace pellbrook {

// Lower-case hex SHA-256 of a whole file, read as a stream in 1 MiB pieces.
// Blocking: call it through runOffUiThread. Throws FileSystemError.
QString sha256OfFile(const QString& path);

// An exclusive whole-file lock taken without waiting; held until destroyed
// (or the process ends). Works across processes.
class ExclusiveFileLock {
 public:
  ~ExclusiveFileLock();
  ExclusiveFileLock(const ExclusiveFileLock&) = delete;
  ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

  // Opens `path` for appending (creating it) and locks it. Null when another
  // process (or another open of the file) holds the lock; throws
  // FileSystemError when the file cannot be opened.
  static std::unique_ptr<ExclusiveFileLock> tryAcquire(const QString& path);

 private:
  ExclusiveFileLock() = default;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace pellbrook
