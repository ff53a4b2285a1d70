/*
 * Checks the process helpers against real Linux processes: shells that exit with chosen codes, and
 * copies of the sleep program placed at chosen paths. Failures are compared as text through
 * errorText, so a call that succeeds and one that throws can be checked in the same form. Each
 * file test works in its own TempFolder, while the elevation override outlives a single call and
 * has to be cleared by the test that set it.
 */
#include "processes.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "quoted_arguments.h"
#include "sleeping_copy.h"
#include "temp_folder.h"

extern char** environ;

namespace pellbrook::updater {
namespace {

using testing::readFile;
using testing::SleepingCopy;
using testing::TempFolder;

// A std::runtime_error becomes its message and a normal return becomes "no error". Any other
// exception type passes through and fails the test.
std::string errorText(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no error";
}

// sh -c <script> <$0> <$1>...
std::u16string shellArguments(std::vector<std::u16string> arguments) {
  // The caller's first element becomes the script and the next one its $0, so {"exit 7"} turns
  // into -c "exit 7".
  arguments.insert(arguments.begin(), u"-c");
  return testing::quoteArguments(arguments);
}

TEST(RunProcessAndWait, ReturnsTheExitCodeOnlyWhenWaiting) {
  EXPECT_EQ(runProcessAndWait(u"/bin/sh", shellArguments({u"exit 7"}), u"", true), 7);
  EXPECT_EQ(runProcessAndWait(u"/bin/sh", shellArguments({u"exit 7"}), u"", false), 0);
  // A shell killed by a signal has no exit code of its own; the wait must then give 1, not 0.
  EXPECT_EQ(runProcessAndWait(u"/bin/sh", shellArguments({u"kill -9 $$"}), u"", true), 1);
}

TEST(RunProcessAndWait, PassesQuotedArgumentsAndTheWorkingFolder) {
  TempFolder folder;
  const auto output = (folder.path() / "out.txt").u16string();
  // $0 carries the output path, so "$@" holds just the last three arguments. The empty one must
  // still arrive: printf then writes a bare newline, the last one in the expected text.
  const int code = runProcessAndWait(
      u"/bin/sh", shellArguments({u"pwd > \"$0\"; printf '%s\\n' \"$@\" >> \"$0\"", output, u"a b", u"中\"文\\", u""}),
      folder.text(), true);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readFile(output), folder.path().string() + "\na b\n中\"文\\\n\n");
}

TEST(RunProcessAndWait, ReportsALaunchFailureWithTheSystemCode) {
  TempFolder folder;
  // The 2 is ENOENT, the system's code for a missing file.
  EXPECT_EQ(errorText([&] { runProcessAndWait((folder.path() / "missing").u16string(), u"", u"", true); }),
            "Process launch failed: 2");
}

TEST(IsProcessElevated, FollowsTheOverrideThenTheSystem) {
  overrideProcessElevation(true);
  EXPECT_TRUE(isProcessElevated());
  overrideProcessElevation(false);
  EXPECT_FALSE(isProcessElevated());
  // Clearing the override also keeps it from leaking into later tests in the same program.
  overrideProcessElevation(std::nullopt);
  EXPECT_EQ(isProcessElevated(), ::geteuid() == 0);
}

TEST(EnsureNoOtherAppInstance, ReportsOnlyRunningCopiesFromTheSamePath) {
  TempFolder folder;
  // SleepingCopy waits until /proc shows exactly the path it was given, and /proc shows it with
  // links resolved. Without canonical, a linked temporary folder would make it wait out all its
  // rounds.
  const auto installed = std::filesystem::canonical(folder.path()) / u"安装 dir" / "pellbrook.exe";
  const auto elsewhere = std::filesystem::canonical(folder.path()) / "other" / "PellBrook.EXE";
  const auto running = "Another application instance is running; close it first";

  EXPECT_EQ(errorText([&] { ensureNoOtherAppInstance(installed.u16string(), 0); }), "no error");

  SleepingCopy otherFolder(elsewhere);
  EXPECT_EQ(errorText([&] { ensureNoOtherAppInstance(installed.u16string(), 0); }), "no error");
  EXPECT_EQ(errorText([&] { ensureNoOtherAppInstance(elsewhere.u16string(), 0); }), running);
  // The path compares ignoring case, as Windows paths do.
  const auto upperCase = elsewhere.parent_path() / "PELLBROOK.exe";
  EXPECT_EQ(errorText([&] { ensureNoOtherAppInstance(upperCase.u16string(), 0); }), running);

  SleepingCopy copy(installed);
  EXPECT_EQ(errorText([&] { ensureNoOtherAppInstance(installed.u16string(), 0); }), running);
  // The second argument exempts one process id; with 0 in its place, the same running copy is an
  // error on the line before.
  EXPECT_EQ(errorText([&] { ensureNoOtherAppInstance(installed.u16string(), copy.id()); }), "no error");

  // The ended process keeps its id until it is reaped, so finding the id alone must not count as
  // running.
  copy.killWithoutReaping();
  EXPECT_EQ(errorText([&] { ensureNoOtherAppInstance(installed.u16string(), 0); }), "no error");
}

}  // namespace
}  // namespace pellbrook::updater
