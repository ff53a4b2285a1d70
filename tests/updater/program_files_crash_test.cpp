// Backup and restore stopped at each of their file steps, as by a crash or a
// power cut, then finished and run again.
#include <gtest/gtest.h>

#include "crash_points.h"
#include "program_files.h"
#include "program_folder.h"
#include "staged_change.h"

namespace pellbrook::updater {
namespace {

using testing::crashAtEveryStep;
using testing::FileTable;
using testing::readFiles;
using testing::writeFiles;

namespace fs = std::filesystem;

const FileTable kOldProgram = {
    {"pellbrook.exe", "old application"}, {"core.dll", "old core"},   {"data/app.so", "old assets"},
    {"data/deep/x/y.bin", "old deep"},    {"account.db", "user data"},
};

// What a failed installation leaves: some files changed, some added, one gone.
const FileTable kFailedInstallChanges = {
    {"pellbrook.exe", "partial failed install"}, {"extra.dll", "new library"}, {"data/new/x.bin", "new data"},
    {"data/deep/x/y.bin", "new deep"},
};

// A backup folder that already holds copies of an earlier program.
const FileTable kEarlierBackup = {
    {"pellbrook.exe", "older application"}, {"data/app.so", "older assets"}, {"stale.txt", "from before"}};

fs::path installDir(const fs::path& folder) { return folder / u"安装 folder"; }
fs::path backupDir(const fs::path& folder) { return folder / u"backup 备份"; }

FileTable overlay(FileTable files, const FileTable& changes) {
  for (const auto& [path, content] : changes) files[path] = content;
  return files;
}

FileTable programPart(const FileTable& files) {
  FileTable program = files;
  program.erase("account.db");
  return program;
}

const FileTable kFailedInstallation = [] {
  FileTable files = overlay(kOldProgram, kFailedInstallChanges);
  files.erase("core.dll");
  return files;
}();

const std::string kStagingPrefix = [] {
  const std::u16string name(kStagingFolderName);
  return std::string(name.begin(), name.end()) + "/";
}();

// The folder's files without the staging folder and the journal of a change.
FileTable withoutChangeFiles(FileTable files) {
  std::erase_if(files, [](const auto& file) {
    const std::string& path = file.first;
    return path.starts_with(kStagingPrefix) || path.starts_with("pellbrook-update.journal");
  });
  return files;
}

bool journalWritten(const fs::path& folder) { return fs::exists(folder / std::u16string(kChangeJournalName)); }

void expectNoChangeLeftOver(const fs::path& folder) {
  EXPECT_FALSE(fs::exists(stagingFolderOf(folder)));
  EXPECT_FALSE(journalWritten(folder));
}

// Finishes what a stopped change left: with its journal written the change
// is carried out, else the folder's files stay as they were, and either way
// they are the whole set from before or the whole set after.
void expectFinishedWhole(const fs::path& folder, const FileTable& before, const FileTable& after) {
  const bool committed = journalWritten(folder);
  const FileTable found = withoutChangeFiles(readFiles(folder));
  finishInterruptedChange(folder);
  const FileTable finished = readFiles(folder);
  if (committed) {
    EXPECT_EQ(finished, after);
  } else {
    EXPECT_EQ(finished, found);
    EXPECT_TRUE(finished == before || finished == after) << ::testing::PrintToString(finished);
  }
  expectNoChangeLeftOver(folder);
}

void installFailedOverBackedUpProgram(const fs::path& folder, ProgramFileSet& backedUp) {
  writeFiles(installDir(folder), kOldProgram);
  backedUp = backupProgramFiles(installDir(folder).u16string(), backupDir(folder).u16string());
  writeFiles(installDir(folder), kFailedInstallChanges);
  fs::remove(installDir(folder) / "core.dll");
}

TEST(ProgramFilesCrash, AStoppedBackupLeavesTheEarlierOrTheNewBackupAndARerunCompletes) {
  const FileTable newBackup = overlay(kEarlierBackup, programPart(kOldProgram));
  const auto backup = [](const fs::path& folder) {
    return backupProgramFiles(installDir(folder).u16string(), backupDir(folder).u16string());
  };
  const int steps = crashAtEveryStep(
      [](const fs::path& folder) {
        writeFiles(installDir(folder), kOldProgram);
        writeFiles(backupDir(folder), kEarlierBackup);
      },
      backup,
      [&](const fs::path& folder) {
        EXPECT_EQ(readFiles(installDir(folder)), kOldProgram);
        expectFinishedWhole(backupDir(folder), kEarlierBackup, newBackup);

        EXPECT_EQ(backup(folder).size(), 4u);
        EXPECT_EQ(readFiles(backupDir(folder)), newBackup);
        EXPECT_EQ(readFiles(installDir(folder)), kOldProgram);
      });
  // Staging per file (its folder, the copy, the move into the staging
  // folder), the journal (written, moved into place), per file its folder and
  // the move into the backup, then the journal and the staging folder go.
  EXPECT_EQ(steps, 4 * 3 + 2 + 4 * 2 + 2);
}

TEST(ProgramFilesCrash, AStoppedRestoreLeavesTheFailedOrTheOldProgramAndARerunRestoresTheOldOne) {
  ProgramFileSet backedUp;
  const auto restore = [&](const fs::path& folder) {
    restoreProgramFiles(installDir(folder).u16string(), backupDir(folder).u16string(), backedUp);
  };
  const int steps = crashAtEveryStep(
      [&](const fs::path& folder) { installFailedOverBackedUpProgram(folder, backedUp); }, restore,
      [&](const fs::path& folder) {
        const fs::path install = installDir(folder);
        expectFinishedWhole(install, kFailedInstallation, kOldProgram);

        restore(folder);
        EXPECT_EQ(readFiles(install), kOldProgram);
        expectNoChangeLeftOver(install);
      });
  // Staging per backed-up file (folder, copy, move), the journal (written,
  // moved into place), the two added files removed, per backed-up file its
  // folder and the move into place, then the journal and the staging folder go.
  EXPECT_EQ(steps, 4 * 3 + 2 + 2 + 4 * 2 + 2);
}

TEST(ProgramFilesCrash, ARerunAloneFinishesAStoppedRestoreAndTheNextBackupNeverRecordsAMix) {
  ProgramFileSet backedUp;
  const auto restore = [&](const fs::path& folder) {
    restoreProgramFiles(installDir(folder).u16string(), backupDir(folder).u16string(), backedUp);
  };
  crashAtEveryStep([&](const fs::path& folder) { installFailedOverBackedUpProgram(folder, backedUp); }, restore,
                   [&](const fs::path& folder) {
                     const fs::path install = installDir(folder);
                     const FileTable found = withoutChangeFiles(readFiles(install));
                     const FileTable expected =
                         journalWritten(install) || found == kOldProgram ? kOldProgram : kFailedInstallation;
                     const fs::path nextBackup = folder / "next backup";
                     backupProgramFiles(install.u16string(), nextBackup.u16string());
                     EXPECT_EQ(readFiles(nextBackup), programPart(expected));
                     EXPECT_EQ(readFiles(install), expected);

                     restore(folder);
                     EXPECT_EQ(readFiles(install), kOldProgram);
                   });
}

TEST(ProgramFilesCrash, AJournalThatCannotBeReadStopsTheWorkAndChangesNothing) {
  testing::TempFolder folder;
  const fs::path install = installDir(folder.path());
  writeFiles(install, kFailedInstallation);
  writeFiles(install, {{"pellbrook-update.journal", "pellbrook staged change 1\nremove\textra.dll\n"},
                       {kStagingPrefix + "pellbrook.exe", "old application"}});
  const std::string error = testing::errorText([&] { finishInterruptedChange(install); });
  EXPECT_TRUE(error.starts_with("Unfinished file change cannot be read: ")) << error;
  EXPECT_EQ(withoutChangeFiles(readFiles(install)), kFailedInstallation);
}

}  // namespace
}  // namespace pellbrook::updater
