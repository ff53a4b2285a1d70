#pragma once
// The file steps of backup and restore. Each step that changes the disk is
// numbered, so a test can stop the work at any of them as a crash would and
// then look at what is left.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

namespace pellbrook::updater {

// A file-system failure; the text names the operation, the system's message
// and the path or paths.
class FileSystemError : public std::runtime_error {
 public:
  FileSystemError(std::string_view operation, const std::error_code& error, const std::filesystem::path& path,
                  const std::filesystem::path& secondPath = {});
};

struct FolderEntry {
  std::filesystem::path path;
  std::u16string name;
};

// The entries of a folder, not recursively, in the order the system gives them.
std::vector<FolderEntry> listFolder(const std::filesystem::path& folder);

// A relative path with backslashes (or slashes) under `root`.
std::filesystem::path underFolder(const std::filesystem::path& root, std::u16string_view relative);

bool isPathSeparator(char16_t unit);

// The component of `path` that starts at `position`; `position` moves past
// its separator.
std::u16string_view pathComponentAt(std::u16string_view path, std::size_t& position);

// Whether a relative path read from a file stays inside the folder it is
// joined to, by Windows rules whatever the system.
enum class RelativePathCheck {
  inside,
  rooted,     // a drive letter, a UNC or device prefix, or a leading separator
  traversal,  // a ".." component
};
RelativePathCheck checkRelativePath(std::u16string_view path);

void createFolders(const std::filesystem::path& folder);

// Copies to a temporary file beside `to`, then moves it over `to`: a copy
// that is cut short never takes the place of a whole file.
void copyFileOver(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes `bytes` to a temporary file beside `to`, then moves it over `to`.
void writeFileOver(const std::filesystem::path& to, std::string_view bytes);

// Renames `from` over `to` in one step; both lie on one volume.
void moveFileOver(const std::filesystem::path& from, const std::filesystem::path& to);

// Removing a file that is already gone succeeds.
void removeFile(const std::filesystem::path& file);

// Removes a folder with everything in it, never following a link; a folder
// that is already gone succeeds.
void removeFolderTree(const std::filesystem::path& folder);

// Thrown instead of performing the numbered step that a test chose.
struct SimulatedCrash {
  int step = 0;
};

// Steps are counted from 1 after each call; nothing stops the work after
// std::nullopt.
void simulateCrashAtStep(std::optional<int> step);

}  // namespace pellbrook::updater
