/*
 * Default file operations of the platform, each using the standard library's error-code overload
 * and turning a reported error into a FileSystemError that names the action and the path.
 */
#include "update_platform.h"

#include <filesystem>

#include "file_operations.h"

namespace pellbrook::updater {

namespace fs = std::filesystem;

bool UpdatePlatform::fileExists(const std::u16string& path) {
  std::error_code error;
  const bool exists = fs::exists(fs::path(path), error);
  // A path that is merely absent clears the code and gives false.
  if (error) throw FileSystemError("test whether a path exists", error, path);
  return exists;
}

void UpdatePlatform::copyToNewFile(const std::u16string& from, const std::u16string& to) {
  std::error_code error;
  // Without an overwrite option, an existing target is an error.
  fs::copy_file(fs::path(from), fs::path(to), fs::copy_options::none, error);
  if (error) throw FileSystemError("copy file", error, from, to);
}

std::uint64_t UpdatePlatform::fileSize(const std::u16string& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(fs::path(path), error);
  if (error) throw FileSystemError("read file size", error, path);
  return size;
}

void UpdatePlatform::removeFolderTree(const std::u16string& path) {
  std::error_code error;
  // A missing folder is no error, so a repeated removal succeeds.
  fs::remove_all(fs::path(path), error);
  if (error) throw FileSystemError("remove folder tree", error, path);
}

}  // namespace pellbrook::updater
