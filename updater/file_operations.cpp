#include "file_operations.h"

#include "text_encoding.h"

namespace pellbrook::updater {
namespace {

namespace fs = std::filesystem;

struct CrashPoint {
  std::optional<int> step;
  int stepsTaken = 0;
};

CrashPoint& crashPoint() {
  static CrashPoint point;
  return point;
}

void beginStep() {
  CrashPoint& point = crashPoint();
  ++point.stepsTaken;
  if (point.step && point.stepsTaken == *point.step) throw SimulatedCrash{point.stepsTaken};
}

std::string describe(std::string_view operation, const std::error_code& error, const fs::path& path,
                     const fs::path& secondPath) {
  std::string text = "Cannot ";
  text += operation;
  text += ": ";
  text += error.message();
  text += " [" + toUtf8(path.u16string()) + "]";
  if (!secondPath.empty()) text += " [" + toUtf8(secondPath.u16string()) + "]";
  return text;
}

}  // namespace

FileSystemError::FileSystemError(std::string_view operation, const std::error_code& error, const fs::path& path,
                                 const fs::path& secondPath)
    : std::runtime_error(describe(operation, error, path, secondPath)) {}

std::vector<FolderEntry> listFolder(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) throw FileSystemError("list folder", error, folder);
  std::vector<FolderEntry> listed;
  for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
    if (error) break;
    listed.push_back({entries->path(), entries->path().filename().u16string()});
  }
  if (error) throw FileSystemError("list folder", error, folder);
  return listed;
}

fs::path underFolder(const fs::path& root, std::u16string_view relative) {
  fs::path joined = root;
  std::size_t start = 0;
  while (start <= relative.size()) {
    const std::size_t end = relative.find_first_of(u"\\/", start);
    const std::u16string_view component = relative.substr(start, end == std::u16string_view::npos ? end : end - start);
    if (!component.empty()) joined /= fs::path(std::u16string(component));
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return joined;
}

void createFolders(const fs::path& folder) {
  beginStep();
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw FileSystemError("create folder", error, folder);
}

void copyFileOver(const fs::path& from, const fs::path& to) {
  fs::path temporary = to;
  temporary += u".partial";
  beginStep();
  if (const std::error_code error = platform::copyFile(from, temporary)) {
    throw FileSystemError("copy file", error, from, temporary);
  }
  beginStep();
  if (!platform::replaceFile(temporary, to)) {
    throw FileSystemError("replace file", platform::lastSystemError(), temporary, to);
  }
}

void removeFile(const fs::path& file) {
  beginStep();
  std::error_code error;
  fs::remove(file, error);
  if (error) throw FileSystemError("remove file", error, file);
}

void simulateCrashAtStep(std::optional<int> step) { crashPoint() = CrashPoint{step, 0}; }

}  // namespace pellbrook::updater
