/*
 * Checks which files of an installation count as the program's, how those are backed up and put
 * back after a failed installation, and how an installed inventory is compared with the files on
 * disk. Tests write file tables into a temporary folder, call the function and read the whole
 * folder back, so a lost or extra file fails as surely as changed content. The set returned by the
 * backup goes on to the restore, which removes program files missing from it and leaves user files
 * alone. Refusals are compared as text, with "no error" for a passing inventory.
 */
#include "program_files.h"

#include <gtest/gtest.h>

#include <vector>

#include "file_hash.h"
#include "program_folder.h"

namespace pellbrook::updater {
namespace {

using testing::below;
using testing::errorText;
using testing::FileTable;
using testing::readFiles;
using testing::TempFolder;
using testing::writeFiles;

// An installation with program files and the user's own files beside them.
const FileTable kInstalled = {
    {"pellbrook.exe", "old application"},
    {"core.dll", "old core"},
    {"ui.dll", "old ui"},
    {"unins000.dat", "uninstall data"},
    {"program-files.tsv", "inventory"},
    {"data/app.so", "old assets"},
    {"data/fonts/中文 字体.ttf", "old font"},
    {"account.db", "account retained"},
    {"logs/today.log", "log line"},
    {"readme.txt", "read me"},
};

// Seven of the ten files: account.db, logs/today.log and readme.txt belong to the user. Paths in a
// set use backslashes, while the file tables use forward slashes.
const ProgramFileSet kInstalledProgram = {u"core.dll",          u"data\\app.so",  u"data\\fonts\\中文 字体.ttf",
                                          u"pellbrook.exe",     u"program-files.tsv", u"ui.dll",
                                          u"unins000.dat"};

std::vector<std::u16string> inOrder(const ProgramFileSet& files) { return {files.begin(), files.end()}; }

TEST(ProgramPathOrder, ComparesComponentByComponentByCodeUnits) {
  // Code units put capitals first, so "Data" comes before "a.dll", and a path comes before the
  // longer paths below it, as data\a before data\a\z.
  const ProgramFileSet files = {u"data\\b", u"data-x", u"data\\a\\z", u"Data", u"data", u"a.dll", u"data\\a"};
  // "data" sorts before "data-x" as a component although '\' sorts after '-'.
  const std::vector<std::u16string> expected = {u"Data",      u"a.dll",   u"data",  u"data\\a",
                                                u"data\\a\\z", u"data\\b", u"data-x"};
  EXPECT_EQ(inOrder(files), expected);
}

TEST(ProgramFiles, TopLevelNamesFollowExactRules) {
  // Extensions are matched in lower case only and need something before them: ".exe" is refused,
  // while "..dll" passes with "." as its stem. unins000.dat has to match whole, so unins001.dat
  // does not count.
  const struct {
    std::u16string_view name;
    bool program;
  } cases[] = {
      {u"pellbrook.exe", true},       {u"libssl-3-x64.dll", true}, {u"native_assets.json", true},
      {u"windows-version.json", true}, {u"program-files.json", true}, {u"program-files.tsv", true},
      {u"unins000.dat", true},        {u"Tool.EXE", false},        {u"tools.Dll", false},
      {u".exe", false},               {u"x.exe.bak", false},       {u"account.db", false},
      {u"Program-files.tsv", false},  {u"unins001.dat", false},    {u"..dll", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isTopLevelProgramFile(c.name), c.program) << std::string(c.name.begin(), c.name.end());
  }
}

TEST(ProgramFiles, CollectsProgramFilesAndLeavesUserFilesOut) {
  TempFolder folder;
  writeFiles(folder.path(), kInstalled);
  // An empty folder below data adds no entry, since the set holds files only.
  std::filesystem::create_directories(folder.path() / "data" / "empty");
  EXPECT_EQ(inOrder(collectProgramFiles(folder.text())), inOrder(kInstalledProgram));
}

TEST(ProgramFiles, WithoutADataFolderOnlyTopLevelFilesCount) {
  TempFolder folder;
  writeFiles(folder.path(), {{"pellbrook.exe", "x"}, {"account.db", "y"}});
  EXPECT_EQ(inOrder(collectProgramFiles(folder.text())), std::vector<std::u16string>{u"pellbrook.exe"});
}

TEST(ProgramFiles, BackupCopiesExactlyTheProgramFiles) {
  TempFolder folder;
  const auto install = folder.path() / u"中文 install";
  const auto backup = folder.path() / "backup";
  writeFiles(install, kInstalled);
  // The backup folder is not emptied first: stale.txt stays, and the older pellbrook.exe is
  // overwritten.
  writeFiles(backup, {{"stale.txt", "from before"}, {"pellbrook.exe", "older copy"}});

  EXPECT_EQ(backupProgramFiles(install.u16string(), backup.u16string()), kInstalledProgram);
  FileTable expected = {{"stale.txt", "from before"}};
  for (const auto& [path, content] : kInstalled) {
    if (path != "account.db" && path != "readme.txt" && !path.starts_with("logs/")) expected[path] = content;
  }
  EXPECT_EQ(readFiles(backup), expected);
  EXPECT_EQ(readFiles(install), kInstalled);
}

TEST(ProgramFiles, BackupOfAFolderWithoutProgramFilesCreatesNothing) {
  TempFolder folder;
  writeFiles(folder.path() / "install", {{"account.db", "x"}});
  const auto backup = folder.path() / "backup";
  // With nothing to copy, the set is empty and the backup folder is not even created, so its
  // absence alone does not mean that a backup failed.
  EXPECT_TRUE(backupProgramFiles((folder.path() / "install").u16string(), backup.u16string()).empty());
  EXPECT_FALSE(std::filesystem::exists(backup));
}

TEST(ProgramFiles, RestoreUndoesAFailedInstallationAndKeepsUserFiles) {
  TempFolder folder;
  const auto install = folder.path() / "install";
  const auto backup = folder.path() / "backup";
  writeFiles(install, kInstalled);
  const ProgramFileSet backedUp = backupProgramFiles(install.u16string(), backup.u16string());

  // The failed installation: a changed executable, added files, a deleted
  // data file, and changes to files that are not the program's.
  writeFiles(install, {{"pellbrook.exe", "partial failed install"},
                       {"extra.dll", "new library"},
                       {"data/new/x.bin", "new data"},
                       {"account.db", "changed by the user"},
                       {"notes.txt", "new user file"}});
  std::filesystem::remove(install / "data" / "app.so");

  // extra.dll and data/new/x.bin count as program files but are not in backedUp, so they are
  // removed; notes.txt fits no program rule and stays.
  restoreProgramFiles(install.u16string(), backup.u16string(), backedUp);
  FileTable expected = kInstalled;
  expected["account.db"] = "changed by the user";
  expected["notes.txt"] = "new user file";
  EXPECT_EQ(readFiles(install), expected);
  // Only the added file goes; the folder made for it stays behind empty.
  EXPECT_TRUE(std::filesystem::is_directory(install / "data" / "new"));
}

TEST(ProgramFiles, RestoreOfAnEmptySetOnlyRemovesAddedProgramFiles) {
  TempFolder folder;
  const auto install = folder.path() / "install";
  writeFiles(install, {{"added.dll", "new"}, {"account.db", "kept"}});
  // The backup folder does not exist here, which is no error because an empty set needs no copies
  // from it.
  restoreProgramFiles(install.u16string(), (folder.path() / "backup").u16string(), {});
  EXPECT_EQ(readFiles(install), (FileTable{{"account.db", "kept"}}));
}

TEST(ProgramFiles, RestoreFailsWhenABackupCopyIsMissing) {
  TempFolder folder;
  const auto install = folder.path() / "install";
  writeFiles(install, {{"pellbrook.exe", "new"}, {"added.dll", "new"}});
  // The set names a file for which no backup was made, so the restore fails while it gathers the
  // copies, before it removes added.dll.
  const std::string error = errorText(
      [&] { restoreProgramFiles(install.u16string(), (folder.path() / "backup").u16string(), {u"pellbrook.exe"}); });
  EXPECT_TRUE(error.starts_with("Cannot copy file: ")) << error;
  // Nothing is replaced until every copy is there, and the copies made go.
  EXPECT_EQ(readFiles(install), (FileTable{{"pellbrook.exe", "new"}, {"added.dll", "new"}}));
  EXPECT_FALSE(std::filesystem::exists(install / "pellbrook-update.staging"));
}

class Inventory : public ::testing::Test {
 protected:
  Inventory() {
    writeFiles(folder_.path(), {{"pellbrook.exe", "application"}, {"data/app.so", "assets"}});
    exeDigest_ = computeFileSha256((folder_.path() / "pellbrook.exe").u16string());
    assetsDigest_ = computeFileSha256((folder_.path() / "data" / "app.so").u16string());
  }

  // Overwrites the inventory of the previous call, so table rows do not affect each other, and
  // returns the text of the refusal or "no error".
  std::string verify(const std::string& inventory) {
    writeFiles(folder_.path(), {{"program-files.tsv", inventory}});
    return errorText([&] { verifyProgramInventory(folder_.text()); });
  }

  TempFolder folder_;
  std::string exeDigest_;
  std::string assetsDigest_;
};

TEST_F(Inventory, AcceptsMatchingLinesInAnyLineEndForm) {
  // The last form starts with a UTF-8 byte order mark and lists just one of the two files: a file
  // that is on disk but not in the inventory is no error.
  const std::string cases[] = {
      "pellbrook.exe\t" + exeDigest_ + "\ndata\\app.so\t" + assetsDigest_ + "\n",
      "pellbrook.exe\t" + exeDigest_ + "\r\ndata\\app.so\t" + assetsDigest_ + "\r\n",
      "pellbrook.exe\t" + exeDigest_ + "\ndata\\app.so\t" + assetsDigest_,
      ".\\pellbrook.exe\t" + exeDigest_ + "\ndata/app.so\t" + assetsDigest_,
      "\xEF\xBB\xBFpellbrook.exe\t" + exeDigest_ + "\n",
  };
  for (const std::string& inventory : cases) EXPECT_EQ(verify(inventory), "no error") << inventory;
}

TEST_F(Inventory, RefusesBadInventories) {
  // An empty file and a file with one empty line are different errors, and an empty line between
  // entries is refused although a final line end is not. Text after the first tab counts as the
  // digest as a whole, so a trailing space or a second tab gives a mismatch, not an invalid line.
  const struct {
    std::string inventory;
    std::string error;
  } cases[] = {
      {"", "Installed program inventory is empty"},
      {"\n", "Invalid program inventory"},
      {"pellbrook.exe\t" + exeDigest_ + "\n\ndata\\app.so\t" + assetsDigest_, "Invalid program inventory"},
      {"pellbrook.exe " + exeDigest_, "Invalid program inventory"},
      {"C:\\x.dll\t" + exeDigest_, "Invalid program inventory path"},
      {"C:x.dll\t" + exeDigest_, "Invalid program inventory path"},
      {"\\\\server\\share\\x.dll\t" + exeDigest_, "Invalid program inventory path"},
      {"//server/share/x.dll\t" + exeDigest_, "Invalid program inventory path"},
      {"\\\\?\\C:\\x.dll\t" + exeDigest_, "Invalid program inventory path"},
      {"\\pellbrook.exe\t" + exeDigest_, "Invalid program inventory path"},
      {"/pellbrook.exe\t" + exeDigest_, "Invalid program inventory path"},
      {"data\\..\\pellbrook.exe\t" + exeDigest_, "Invalid program inventory traversal"},
      {"..\t" + exeDigest_, "Invalid program inventory traversal"},
      {"pellbrook.exe\t" + exeDigest_ + " ", "Installed program checksum mismatch: pellbrook.exe"},
      {"pellbrook.exe\t" + exeDigest_ + "\tx", "Installed program checksum mismatch: pellbrook.exe"},
      {"data\\app.so\t" + exeDigest_, "Installed program checksum mismatch: data\\app.so"},
      {"missing.dll\t" + exeDigest_, "SHA256 verification failed"},
      // The first failing line decides.
      {"data\\..\\x\t1\nC:\\x\t2", "Invalid program inventory traversal"},
  };
  for (const auto& c : cases) EXPECT_EQ(verify(c.inventory), c.error) << c.inventory;

  // Digests are compared exactly, so the right digest in capitals is refused.
  std::string upper = exeDigest_;
  // toupper needs a value in the range of unsigned char, hence the inner cast; the digits 0 to 9
  // come back unchanged.
  for (char& digit : upper) digit = static_cast<char>(std::toupper(static_cast<unsigned char>(digit)));
  EXPECT_EQ(verify("pellbrook.exe\t" + upper), "Installed program checksum mismatch: pellbrook.exe");
}

TEST_F(Inventory, AMissingInventoryIsReported) {
  // Called directly instead of through verify(), which would write the file that has to be
  // missing.
  EXPECT_EQ(errorText([&] { verifyProgramInventory(folder_.text()); }), "Installed program inventory is missing");
}

TEST(InventoryPath, OnlyPlainRelativePathsPass) {
  // An empty refusal means that the path passes. Only a component that is exactly ".." counts as
  // traversal, so "a..b" and "..c" are plain names, and a "." component is accepted.
  const struct {
    std::u16string_view path;
    std::string_view refusal;
  } cases[] = {
      {u"data\\a\\b.so", ""},         {u".\\x.dll", ""},    {u"data\\.\\x", ""},
      {u"a..b\\..c", ""},             {u"中文\\名字.dll", ""}, {u"z:", "Invalid program inventory path"},
      {u"\\", "Invalid program inventory path"}, {u"data\\..", "Invalid program inventory traversal"},
      {u"data/../x", "Invalid program inventory traversal"},
  };
  for (const auto& c : cases) EXPECT_EQ(checkInventoryPath(c.path), c.refusal);
}

}  // namespace
}  // namespace pellbrook::updater
