// Backup and restore stopped at each of their file steps, as by a crash or a
// power cut, and then run again.
#include <gtest/gtest.h>

#include "file_operations.h"
#include "program_files.h"
#include "program_folder.h"

namespace pellbrook::updater {
namespace {

using testing::FileTable;
using testing::readFiles;
using testing::TempFolder;
using testing::writeFiles;

const FileTable kOldProgram = {
    {"pellbrook.exe", "old application"}, {"core.dll", "old core"},   {"data/app.so", "old assets"},
    {"data/deep/x/y.bin", "old deep"},    {"account.db", "user data"},
};

// What a failed installation leaves: some files changed, some added, one gone.
const FileTable kFailedInstallChanges = {
    {"pellbrook.exe", "partial failed install"}, {"extra.dll", "new library"}, {"data/new/x.bin", "new data"},
    {"data/deep/x/y.bin", "new deep"},
};

class CrashPointReset {
 public:
  explicit CrashPointReset(int step) { simulateCrashAtStep(step); }
  ~CrashPointReset() { simulateCrashAtStep(std::nullopt); }
  CrashPointReset(const CrashPointReset&) = delete;
  CrashPointReset& operator=(const CrashPointReset&) = delete;
};

// Runs `action` stopped at each step in turn until it runs through; `check`
// looks at each stopped state. Returns how many steps it has.
template <typename Setup, typename Action, typename Check>
int crashAtEveryStep(Setup setup, Action action, Check check) {
  for (int step = 1; step < 1000; ++step) {
    TempFolder folder;
    setup(folder.path());
    bool crashed = false;
    {
      CrashPointReset crashAt(step);
      try {
        action(folder.path());
      } catch (const SimulatedCrash&) {
        crashed = true;
      }
    }
    if (!crashed) return step - 1;
    SCOPED_TRACE("stopped at step " + std::to_string(step));
    check(folder.path());
  }
  ADD_FAILURE() << "the work never ran through";
  return 0;
}

std::u16string installDir(const std::filesystem::path& folder) { return (folder / u"安装 folder").u16string(); }
std::u16string backupDir(const std::filesystem::path& folder) { return (folder / "backup").u16string(); }

FileTable programPart(const FileTable& files) {
  FileTable program = files;
  program.erase("account.db");
  return program;
}

TEST(ProgramFilesCrash, AStoppedBackupLeavesTheInstallationAloneAndARerunCompletes) {
  const auto backup = [](const std::filesystem::path& folder) {
    return backupProgramFiles(installDir(folder), backupDir(folder));
  };
  const int steps = crashAtEveryStep(
      [](const std::filesystem::path& folder) { writeFiles(installDir(folder), kOldProgram); }, backup,
      [&](const std::filesystem::path& folder) {
        EXPECT_EQ(readFiles(installDir(folder)), kOldProgram);
        EXPECT_EQ(backup(folder).size(), 4u);
        EXPECT_EQ(readFiles(backupDir(folder)), programPart(kOldProgram));
        EXPECT_EQ(readFiles(installDir(folder)), kOldProgram);
      });
  // Per file: its folder, the copy and the move into place.
  EXPECT_EQ(steps, 12);
}

TEST(ProgramFilesCrash, AStoppedRestoreLeavesWholeFilesAndARerunRestoresTheOldProgram) {
  ProgramFileSet backedUp;
  const auto setup = [&](const std::filesystem::path& folder) {
    writeFiles(installDir(folder), kOldProgram);
    backedUp = backupProgramFiles(installDir(folder), backupDir(folder));
    writeFiles(installDir(folder), kFailedInstallChanges);
    std::filesystem::remove(std::filesystem::path(installDir(folder)) / "core.dll");
  };
  const auto restore = [&](const std::filesystem::path& folder) {
    restoreProgramFiles(installDir(folder), backupDir(folder), backedUp);
  };
  const int steps = crashAtEveryStep(setup, restore, [&](const std::filesystem::path& folder) {
    // Each program file holds its old content, the failed installation's, or
    // is not there yet; a file cut short never stands in for one.
    for (const auto& [path, content] : readFiles(installDir(folder))) {
      if (path.ends_with(".partial")) continue;
      const auto oldContent = kOldProgram.find(path);
      const auto newContent = kFailedInstallChanges.find(path);
      const bool whole = (oldContent != kOldProgram.end() && oldContent->second == content) ||
                         (newContent != kFailedInstallChanges.end() && newContent->second == content);
      EXPECT_TRUE(whole) << path << " holds " << content;
    }
    EXPECT_EQ(testing::readFile(std::filesystem::path(installDir(folder)) / "account.db"), "user data");
    restore(folder);
    EXPECT_EQ(readFiles(installDir(folder)), kOldProgram);
  });
  // Two removals, then per backed-up file its folder, the copy and the move.
  EXPECT_EQ(steps, 14);
}

}  // namespace
}  // namespace pellbrook::updater
