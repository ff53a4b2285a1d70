#pragma once
// Folders of files described as tables: relative path (with '/') to content.
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "temp_folder.h"

namespace pellbrook::updater::testing {

using FileTable = std::map<std::string, std::string>;

inline std::filesystem::path below(const std::filesystem::path& root, const std::string& relative) {
  return root / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
}

inline void writeFiles(const std::filesystem::path& root, const FileTable& files) {
  for (const auto& [relative, content] : files) {
    const auto file = below(root, relative);
    std::filesystem::create_directories(file.parent_path());
    writeFile(file, content);
  }
}

// Every regular file below `root`, by its relative path with '/'.
inline FileTable readFiles(const std::filesystem::path& root) {
  FileTable files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::u8string relative = entry.path().lexically_relative(root).generic_u8string();
    files[std::string(relative.begin(), relative.end())] = readFile(entry.path());
  }
  return files;
}

// The text of the error that `action` raises, or "no error".
template <typename Action>
std::string errorText(Action&& action) {
  try {
    action();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no error";
}

}  // namespace pellbrook::updater::testing
