/*
 * Runs the rollback self-test in real temporary folders and compares the whole resulting tree,
 * paths and contents, with one table. The tests differ in what the run finds: no folder at all,
 * its own earlier result, remains of an interrupted run, or a file in the way. Since both sides
 * are maps, a leftover extra file fails the comparison just as a missing one does.
 */
#include "self_test.h"

#include <gtest/gtest.h>

#include "crash_points.h"
#include "program_folder.h"
#include "status_file.h"

namespace pellbrook::updater {
namespace {

using testing::FileTable;
using testing::readFile;
using testing::readFiles;
using testing::TempFolder;

// readFiles lists regular files only, so an empty folder left behind would not show in a
// comparison with this table.
const FileTable kFixtureAfterRun = {
    {"中文 path with spaces/pellbrook.exe", "old application"},
    {"中文 path with spaces/data/app.so", "old assets"},
    {"中文 path with spaces/account.db", "account retained"},
    {"backup/pellbrook.exe", "old application"},
    {"backup/data/app.so", "old assets"},
    {"status.json", formatStatusRecord("succeeded", kSelfTestPassMessage, 0)},
};

TEST(RollbackSelfTest, PassesAndLeavesTheRestoredFixture) {
  TempFolder folder;
  // Neither level exists yet, so the run has to create the whole path itself.
  const auto job = folder.path() / u"任务 job folder" / u"nested";
  EXPECT_EQ(runRollbackSelfTest(job.u16string()), 0);
  EXPECT_EQ(readFiles(job), kFixtureAfterRun);
  // A second run over the first gives the same result.
  EXPECT_EQ(runRollbackSelfTest(job.u16string()), 0);
  EXPECT_EQ(readFiles(job), kFixtureAfterRun);
}

TEST(RollbackSelfTest, ALibraryLeftByAnInterruptedRunDoesNotFailLaterRuns) {
  TempFolder folder;
  const auto root = folder.path() / u"中文 path with spaces";
  std::filesystem::create_directories(root);
  // This name is absent from kFixtureAfterRun, so the next run must remove the file, not merely
  // write over the others.
  testing::writeFile(root / "added.dll", "new library");
  testing::writeFile(root / "pellbrook.exe", "partial failed install");
  EXPECT_EQ(runRollbackSelfTest(folder.text()), 0);
  EXPECT_EQ(readFiles(folder.path()), kFixtureAfterRun);
}

TEST(RollbackSelfTest, ARunStoppedAtAnyStepDoesNotFailTheNextRun) {
  const int steps = testing::crashAtEveryStep(
      [](const std::filesystem::path&) {},
      [](const std::filesystem::path& folder) { runRollbackSelfTest(folder.u16string()); },
      [](const std::filesystem::path& folder) {
        EXPECT_EQ(runRollbackSelfTest(folder.u16string()), 0);
        EXPECT_EQ(readFiles(folder), kFixtureAfterRun);
      });
  // Without this, a run that offered no step to stop at would pass with nothing checked.
  EXPECT_GT(steps, 0);
}

TEST(RollbackSelfTest, AFixtureThatCannotBeBuiltEndsWithAnError) {
  TempFolder folder;
  // The fixture root's place is taken by a file.
  testing::writeFile(folder.path() / u"中文 path with spaces", "in the way");
  EXPECT_THROW(runRollbackSelfTest(folder.text()), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "status.json"));
}

}  // namespace
}  // namespace pellbrook::updater
