/*
 * Performs the disk changes of backup and restore and checks the relative paths they work with.
 * Each function that changes the disk calls beginStep first, which counts the step in process-wide
 * state and may throw in its place. Copying and writing go to a temporary file and finish through
 * moveFileOver, so each takes two steps. System failures become FileSystemError.
 */
#include "file_operations.h"

#include <cerrno>
#include <fstream>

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

// Throws before the step's work is done. With step 2 chosen, copyFileOver completes its copy and
// stops before the move, leaving the ".partial" file and the old target. SimulatedCrash does not
// derive from std::exception, so handlers for that type let it through.
void beginStep() {
  CrashPoint& point = crashPoint();
  ++point.stepsTaken;
  if (point.step && point.stepsTaken == *point.step) throw SimulatedCrash{point.stepsTaken};
}

// Appends to the whole name, "app.dll" to "app.dll.partial", and stays in the same folder, so the
// final rename does not cross volumes.
fs::path temporaryBeside(const fs::path& file) {
  fs::path temporary = file;
  temporary += u".partial";
  return temporary;
}

std::string describe(std::string_view operation, const std::error_code& error, const fs::path& path,
                     const fs::path& secondPath) {
  std::string text = "Cannot ";
  text += operation;
  text += ": ";
  text += platform::systemErrorText(error);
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
  // A failed increment turns the iterator into the end iterator, so the loop can finish without
  // seeing the error. This check keeps a partial list from being returned.
  if (error) throw FileSystemError("list folder", error, folder);
  return listed;
}

fs::path underFolder(const fs::path& root, std::u16string_view relative) {
  fs::path joined = root;
  std::size_t start = 0;
  while (start <= relative.size()) {
    const std::size_t end = relative.find_first_of(u"\\/", start);
    const std::u16string_view component = relative.substr(start, end == std::u16string_view::npos ? end : end - start);
    // Empty components from leading or doubled separators are skipped. ".." is joined as written;
    // checkRelativePath is what detects it.
    if (!component.empty()) joined /= fs::path(std::u16string(component));
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return joined;
}

bool isPathSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

// `position` must not exceed the path's size. After the last component it becomes size + 1, which
// is how a caller's loop ends.
std::u16string_view pathComponentAt(std::u16string_view path, std::size_t& position) {
  std::size_t end = position;
  while (end < path.size() && !isPathSeparator(path[end])) ++end;
  const std::u16string_view component = path.substr(position, end - position);
  position = end + 1;
  return component;
}

RelativePathCheck checkRelativePath(std::u16string_view path) {
  const bool driveLetter = path.size() >= 2 && path[1] == u':' &&
                           ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
  // Two leading separators begin a UNC or device path; one alone names the
  // root of the folder's drive, which is outside it too.
  if (driveLetter || (!path.empty() && isPathSeparator(path[0]))) return RelativePathCheck::rooted;
  std::size_t position = 0;
  // With `<=`, the empty component after a trailing separator is visited too. Only a component
  // that is exactly ".." counts, so "a..b" passes, while "a\..\b" is refused although it would end
  // up inside.
  while (position <= path.size()) {
    if (pathComponentAt(path, position) == u"..") return RelativePathCheck::traversal;
  }
  return RelativePathCheck::inside;
}

void createFolders(const fs::path& folder) {
  beginStep();
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw FileSystemError("create folder", error, folder);
}

void copyFileOver(const fs::path& from, const fs::path& to) {
  const fs::path temporary = temporaryBeside(to);
  beginStep();
  if (const std::error_code error = platform::copyFile(from, temporary)) {
    throw FileSystemError("copy file", error, from, temporary);
  }
  moveFileOver(temporary, to);
}

void writeFileOver(const fs::path& to, std::string_view bytes) {
  const fs::path temporary = temporaryBeside(to);
  beginStep();
  // Streams carry no error code, so errno is cleared first and read after a failure; EIO stands in
  // if it is still 0.
  errno = 0;
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a full disk may show up only here. It must come before both the
  // check and the move.
  out.close();
  if (out.fail()) {
    throw FileSystemError("write file", std::error_code(errno != 0 ? errno : EIO, std::generic_category()),
                          temporary);
  }
  moveFileOver(temporary, to);
}

void moveFileOver(const fs::path& from, const fs::path& to) {
  beginStep();
  if (!platform::replaceFile(from, to)) {
    throw FileSystemError("replace file", platform::lastSystemError(), from, to);
  }
}

void removeFile(const fs::path& file) {
  beginStep();
  std::error_code error;
  fs::remove(file, error);
  if (error) throw FileSystemError("remove file", error, file);
}

void removeFolderTree(const fs::path& folder) {
  beginStep();
  std::error_code error;
  // remove_all removes a link itself, not what it points to.
  fs::remove_all(folder, error);
  if (error) throw FileSystemError("remove folder", error, folder);
}

// Replacing the whole state also restarts the count, so step numbers are relative to this call.
void simulateCrashAtStep(std::optional<int> step) { crashPoint() = CrashPoint{step, 0}; }

}  // namespace pellbrook::updater
