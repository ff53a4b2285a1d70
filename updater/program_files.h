#pragma once
// Which files of the installation folder make up the program, their backup
// before an installation and their restore after a failed one, and the check
// of an installation against the inventory that it ships.
#include <set>
#include <string>
#include <string_view>

namespace pellbrook::updater {

// Component by component, each compared by its UTF-16 code units; a path
// that is a leading part of another sorts first.
struct ProgramPathOrder {
  bool operator()(std::u16string_view a, std::u16string_view b) const;
};

// Paths relative to the installation folder, with backslashes.
using ProgramFileSet = std::set<std::u16string, ProgramPathOrder>;

inline constexpr std::u16string_view kDataFolderName = u"data";

// Whether a regular file directly in the installation folder belongs to the program.
bool isTopLevelProgramFile(std::u16string_view name);

// Fails on a link or reparse point (or an entry whose attributes cannot be
// read) in the installation folder or anywhere in its data tree.
ProgramFileSet collectProgramFiles(const std::u16string& installDir);

// Copies every program file into the backup folder and checks each copy.
// Returns the set copied; an empty set creates nothing. The backup folder
// and the installation folder each hold a whole set of files after a crash
// at any point; a change to either that a crash cut short is finished first.
ProgramFileSet backupProgramFiles(const std::u16string& installDir, const std::u16string& backupDir);

// Removes program files that are not in `backedUp`, then copies each backed-up
// file back and checks it. Nothing outside the program files is touched. The
// copies are checked beside the program before any file is replaced, and the
// switch is journalled: after a crash the folder holds the failed
// installation's files or the restored ones once the next backup or restore
// has finished what the journal records.
void restoreProgramFiles(const std::u16string& installDir, const std::u16string& backupDir,
                         const ProgramFileSet& backedUp);

// Empty when the inventory path may be joined to the installation folder,
// else the failure text. Windows rules, whatever the system: drive letters,
// UNC and device prefixes, a leading separator and ".." components are refused.
std::string_view checkInventoryPath(std::u16string_view path);

// Checks every line of program-files.tsv against the installed files.
void verifyProgramInventory(const std::u16string& installDir);

}  // namespace pellbrook::updater
