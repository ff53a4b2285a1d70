// The broker's and worker's Windows objects, one at a time.
#include "win32_update_platform.h"

#include <gtest/gtest.h>

#include "guid.h"
#include "quoted_arguments.h"
#include "temp_folder.h"
#include "test_programs.h"

namespace pellbrook::updater {
namespace {

using testing::helperProgram;
using testing::quoteArguments;
using testing::TempFolder;

TEST(Win32UpdatePlatform, AContainedProgramThatRunsTooLongIsEnded) {
  Win32UpdatePlatform platform;
  const auto sleeper = platform.startProcess(helperProgram(), quoteArguments({u"sleep", u"60000"}), u"", true);
  // No value means that the time ran out: the helper sleeps for 60 seconds and the wait lasts 200
  // milliseconds.
  EXPECT_EQ(platform.waitForAny({sleeper.get()}, 200), std::nullopt);
  sleeper->terminate();
  // Ending a process takes effect with a delay, so the exit code is read only after this wait has
  // seen the process end.
  EXPECT_EQ(platform.waitForAny({sleeper.get()}, 10000), 0u);
  // The helper was stopped in its sleep, so the 1 comes from terminate() and not from the helper.
  EXPECT_EQ(sleeper->exitCode(), 1u);
}

TEST(Win32UpdatePlatform, AFailedStartNamesTheSystemError) {
  Win32UpdatePlatform platform;
  TempFolder folder;
  try {
    platform.startProcess((folder.path() / "missing.exe").u16string(), u"", u"", false);
    // Without this line a start that did not throw would let the test pass unnoticed.
    ADD_FAILURE() << "started";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Process launch failed: 2");
  }
}

TEST(Win32UpdatePlatform, AWaitEndsOnTheFirstSignalledObjectInOrder) {
  Win32UpdatePlatform platform;
  const std::u16string base = u"Local\\PellbrookUpdate-" + createUpdateJobId();
  const auto ready = platform.createEvent(base + u"-ready");
  const auto commit = platform.createEvent(base + u"-commit");
  ASSERT_TRUE(ready && commit);
  EXPECT_EQ(platform.waitForAny({ready.get(), commit.get()}, 0), std::nullopt);
  // Signals through a second object opened by name, so the wait on the first one shows that both
  // refer to the same event.
  const auto opened = platform.openEvent(base + u"-commit", EventAccess::signal);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->signal());
  // The result is the position in the list: commit stands second, so 1.
  EXPECT_EQ(platform.waitForAny({ready.get(), commit.get()}, 0), 1u);
  EXPECT_TRUE(ready->signal());
  // Ready stands first in the list, so its position 0 is expected although commit was signalled
  // earlier.
  EXPECT_EQ(platform.waitForAny({ready.get(), commit.get()}, 0), 0u);
  EXPECT_EQ(platform.openEvent(base + u"-missing", EventAccess::wait), nullptr);
}

TEST(Win32UpdatePlatform, TheInstallationLockIsHeldOnceUntilReleased) {
  Win32UpdatePlatform platform;
  const std::u16string name = u"Global\\PellbrookUpdateInstall-test-" + createUpdateJobId();
  auto first = platform.createInstallLock(name);
  ASSERT_TRUE(first);
  // The second request comes from the same thread. A Windows mutex lets its owner in again, so a
  // lock that rested on a wait alone would not give the null expected here.
  EXPECT_EQ(platform.createInstallLock(name), nullptr);
  // Destroying the object is what releases the lock, after which the same name can be locked
  // again.
  first.reset();
  EXPECT_TRUE(platform.createInstallLock(name));
}

TEST(Win32UpdatePlatform, TheProtectedFolderMustBeNew) {
  Win32UpdatePlatform platform;
  const auto programData = platform.programDataFolder();
  // The folder is optional, so it must be checked before it is dereferenced below.
  ASSERT_TRUE(programData);
  EXPECT_TRUE(std::filesystem::is_directory(*programData));
  TempFolder folder;
  const std::u16string staging = (folder.path() / u"PellbrookUpdate-测试").u16string();
  EXPECT_EQ(platform.createProtectedFolder(staging), ProtectedFolderResult::created);
  EXPECT_TRUE(std::filesystem::is_directory(staging));
  // A folder that exists already is refused, even though the same object has just made it. The
  // path lies in the temporary folder, so ProgramData gains no entry.
  EXPECT_EQ(platform.createProtectedFolder(staging), ProtectedFolderResult::notCreated);
}

}  // namespace
}  // namespace pellbrook::updater
