// The shipped program end to end: its own command line, the entry and the status file.
#include <gtest/gtest.h>

#include "quoted_arguments.h"
#include "self_test.h"
#include "processes.h"
#include "status_file.h"
#include "temp_folder.h"
#include "test_programs.h"

namespace pellbrook::updater {
namespace {

using testing::readFile;
using testing::TempFolder;
using testing::testProgram;

// Waits for the program to end, so that the status file can be read as soon as this returns.
int runUpdater(const std::u16string& arguments) {
  return runProcessAndWait(testProgram(u"pellbrook_updater.exe").u16string(), arguments, u"", true);
}

TEST(UpdaterExe, WithoutAModeRecordsTheFailureInTheJobFolder) {
  TempFolder folder;
  const auto job = folder.path() / u"中文 job folder";
  std::filesystem::create_directories(job);
  // The path has spaces and ends in a backslash, so the backslash lands right before the closing
  // quote on the command line. Finding the record in the intended folder shows that the path was
  // read back correctly.
  EXPECT_EQ(runUpdater(testing::quoteArguments({u"--job-dir", job.u16string() + u"\\"})), 1);
  EXPECT_EQ(readFile(job / "status.json"), formatStatusRecord("failed", "Unknown updater mode", 1));
}

TEST(UpdaterExe, SelfTestPassesInAChinesePathWithSpaces) {
  TempFolder folder;
  const auto job = folder.path() / u"中文 path with spaces" / u"job 任务";
  const auto fixture = job / u"中文 path with spaces";
  const std::u16string arguments = testing::quoteArguments({u"--self-test", u"--job-dir", job.u16string()});
  // The test creates neither the job folder nor the fixture inside it, so the self-test has to
  // make both.
  EXPECT_EQ(runUpdater(arguments), 0);
  EXPECT_EQ(readFile(job / "status.json"), formatStatusRecord("succeeded", kSelfTestPassMessage, 0));
  EXPECT_EQ(readFile(fixture / "pellbrook.exe"), "old application");
  EXPECT_EQ(readFile(job / "backup" / "data" / "app.so"), "old assets");
  EXPECT_FALSE(std::filesystem::exists(fixture / "added.dll"));

  // What a run stopped between the failed installation and the restore leaves.
  testing::writeFile(fixture / "added.dll", "new library");
  testing::writeFile(fixture / "pellbrook.exe", "partial failed install");
  // The second run meets the first run's backup together with a damaged program and an extra
  // library. It must still pass and reach the same end state as a run in a new folder.
  EXPECT_EQ(runUpdater(arguments), 0);
  EXPECT_EQ(readFile(job / "status.json"), formatStatusRecord("succeeded", kSelfTestPassMessage, 0));
  EXPECT_EQ(readFile(fixture / "pellbrook.exe"), "old application");
  EXPECT_FALSE(std::filesystem::exists(fixture / "added.dll"));
}

TEST(UpdaterExe, SelfTestWithoutAJobFolderFailsWithoutARecord) {
  // The option comes last and has no value, so there is no folder to write a record into and the
  // exit code alone reports the failure.
  EXPECT_EQ(runUpdater(u"--self-test --job-dir"), 1);
  EXPECT_EQ(runUpdater(u""), 1);
}

}  // namespace
}  // namespace pellbrook::updater
