/*
 * Decides which installed files are the program's, copies them out and back, and checks an
 * installation against its inventory. Backup and restore take the same path: finish an interrupted
 * change, collect the files, stage checked copies beside the target, then switch them in with
 * applyStagedChange. The set that backupProgramFiles returns is what restoreProgramFiles later
 * needs to tell old files from added ones. verifyProgramInventory works alone and reads its list
 * from the installation folder.
 */
#include "program_files.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "file_hash.h"
#include "file_operations.h"
#include "platform.h"
#include "staged_change.h"
#include "text_encoding.h"

namespace pellbrook::updater {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::u16string_view, 5> kNamedProgramFiles = {
    u"native_assets.json", u"windows-version.json", u"program-files.json", u"program-files.tsv", u"unins000.dat"};

constexpr std::u16string_view kInventoryName = u"program-files.tsv";

// The extension includes its dot: "app.exe" gives ".exe". A name that only starts with a dot, such
// as ".exe", has none and so is not taken for an executable.
std::u16string_view extensionOf(std::u16string_view name) {
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0) return {};
  return name.substr(dot);
}

// What the entry is; a link or an entry that cannot be inspected fails with `text`.
platform::EntryKind inspectRefusingLinks(const fs::path& entry, const char* text) {
  const platform::EntryKind kind = platform::inspectEntry(entry);
  if (kind == platform::EntryKind::linkOrReparsePoint || kind == platform::EntryKind::unreadable) {
    throw std::runtime_error(text);
  }
  return kind;
}

// Parents before their contents, never into a link (which is refused).
void collectDataTree(const fs::path& folder, const std::u16string& relativeFolder, ProgramFileSet& files) {
  for (const FolderEntry& entry : listFolder(folder)) {
    const std::u16string relative = relativeFolder + u"\\" + entry.name;
    switch (inspectRefusingLinks(entry.path, "Reparse points are not supported in program assets")) {
      case platform::EntryKind::regularFile:
        files.insert(relative);
        break;
      case platform::EntryKind::folder:
        collectDataTree(entry.path, relative, files);
        break;
      // Devices and other special files are left out without an error.
      default:
        break;
    }
  }
}

void requireSameDigest(const fs::path& a, const fs::path& b, const char* text) {
  if (computeFileSha256(a.u16string()) != computeFileSha256(b.u16string())) throw std::runtime_error(text);
}

// Both files are read again after the copy, so the digests compare what the copy really holds with
// its source.
void copyChecked(const fs::path& from, const fs::path& to, const char* mismatchText) {
  createFolders(to.parent_path());
  copyFileOver(from, to);
  requireSameDigest(to, from, mismatchText);
}

}  // namespace

// Comparing whole components keeps a folder's files together: "data\x" sorts before "data.bak"
// because "data" is a leading part of "data.bak", while a plain string comparison would put the
// dot before the backslash.
bool ProgramPathOrder::operator()(std::u16string_view a, std::u16string_view b) const {
  std::size_t inA = 0;
  std::size_t inB = 0;
  while (inA <= a.size() && inB <= b.size()) {
    const std::u16string_view left = pathComponentAt(a, inA);
    const std::u16string_view right = pathComponentAt(b, inB);
    if (left != right) return left < right;
  }
  // The path with components left is the greater one; when both have ended they are equal and
  // neither sorts first, as std::set requires.
  return inA <= a.size() ? false : inB <= b.size();
}

bool isTopLevelProgramFile(std::u16string_view name) {
  const std::u16string_view extension = extensionOf(name);
  if (extension == u".exe" || extension == u".dll") return true;
  return std::find(kNamedProgramFiles.begin(), kNamedProgramFiles.end(), name) != kNamedProgramFiles.end();
}

ProgramFileSet collectProgramFiles(const std::u16string& installDir) {
  const fs::path root(installDir);
  ProgramFileSet files;
  for (const FolderEntry& entry : listFolder(root)) {
    // The kind is checked before the name, so a link that has nothing to do with the program fails
    // the collection too.
    const platform::EntryKind kind =
        inspectRefusingLinks(entry.path, "Reparse points are not supported in installation directory");
    if (kind == platform::EntryKind::regularFile && isTopLevelProgramFile(entry.name)) {
      files.insert(entry.name);
    }
  }
  const fs::path data = root / fs::path(std::u16string(kDataFolderName));
  // A missing data folder is no error: its kind is not `folder`, so the set holds just the
  // top-level files.
  if (platform::inspectEntry(data) == platform::EntryKind::folder) {
    collectDataTree(data, std::u16string(kDataFolderName), files);
  }
  return files;
}

ProgramFileSet backupProgramFiles(const std::u16string& installDir, const std::u16string& backupDir) {
  // A restore cut short comes first: a backup never records a mix of two programs.
  finishInterruptedChange(installDir);
  finishInterruptedChange(backupDir);
  ProgramFileSet files = collectProgramFiles(installDir);
  if (files.empty()) return files;
  const fs::path staging = stagingFolderOf(backupDir);
  StagedChange change;
  try {
    for (const std::u16string& file : files) {
      copyChecked(underFolder(installDir, file), underFolder(staging, file), "Program backup checksum mismatch");
      change.staged.push_back(file);
    }
  } catch (const std::exception&) {
    discardStaging(backupDir);
    throw;
  }
  // The switch runs outside the try block, so a failure in the middle of it does not discard the
  // staged copies here.
  applyStagedChange(backupDir, change);
  return files;
}

void restoreProgramFiles(const std::u16string& installDir, const std::u16string& backupDir,
                         const ProgramFileSet& backedUp) {
  finishInterruptedChange(installDir);
  StagedChange change;
  // The program files that the failed installation added.
  for (const std::u16string& file : collectProgramFiles(installDir)) {
    // With a.exe backed up and both a.exe and b.dll now installed, b.dll is marked for removal and
    // a.exe is staged from the backup.
    if (!backedUp.contains(file)) change.removed.push_back(file);
  }
  const fs::path staging = stagingFolderOf(installDir);
  try {
    for (const std::u16string& file : backedUp) {
      copyChecked(underFolder(backupDir, file), underFolder(staging, file), "Restored program checksum mismatch");
      change.staged.push_back(file);
    }
  } catch (const std::exception&) {
    discardStaging(installDir);
    throw;
  }
  applyStagedChange(installDir, change);
}

std::string_view checkInventoryPath(std::u16string_view path) {
  switch (checkRelativePath(path)) {
    case RelativePathCheck::rooted: return "Invalid program inventory path";
    case RelativePathCheck::traversal: return "Invalid program inventory traversal";
    case RelativePathCheck::inside: break;
  }
  return {};
}

void verifyProgramInventory(const std::u16string& installDir) {
  std::ifstream inventory(underFolder(installDir, kInventoryName), std::ios::binary);
  if (!inventory) throw std::runtime_error("Installed program inventory is missing");
  std::string line;
  if (!std::getline(inventory, line)) throw std::runtime_error("Installed program inventory is empty");
  // Editors on Windows like to start UTF-8 files with a byte-order mark.
  if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
  do {
    // The file is read in binary mode, so a Windows line ending leaves a carriage return that
    // would otherwise count as part of the digest.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) throw std::runtime_error("Invalid program inventory");
    const std::u16string path = fromUtf8(std::string_view(line).substr(0, tab));
    // The path is checked before it is joined, so a line with ".." is refused before a file is
    // opened for it.
    if (const std::string_view refusal = checkInventoryPath(path); !refusal.empty()) {
      throw std::runtime_error(std::string(refusal));
    }
    if (computeFileSha256(underFolder(installDir, path).u16string()) != std::string_view(line).substr(tab + 1)) {
      throw std::runtime_error("Installed program checksum mismatch: " + toUtf8(path));
    }
  } while (std::getline(inventory, line));
}

}  // namespace pellbrook::updater
