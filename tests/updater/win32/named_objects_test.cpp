// Events and the mutex by which the updater's processes meet, across processes.
#include <gtest/gtest.h>

#include "quoted_arguments.h"
#include "guid.h"
#include "processes.h"
#include "scoped_handle.h"
#include "test_programs.h"
#include "wide_text.h"

namespace pellbrook::updater {
namespace {

using testing::helperProgram;
using testing::quoteArguments;

// A new job id ends each name, so that test runs side by side do not meet in the same kernel
// object.
std::u16string uniqueName(std::u16string_view prefix) { return std::u16string(prefix) + createUpdateJobId(); }

// The event is manual-reset and starts unsignalled. CreateEventW gives null on failure, so callers
// assert on the handles before they use them.
ScopedHandle createEvent(const std::u16string& name) {
  return ScopedHandle(::CreateEventW(nullptr, TRUE, FALSE, asWide(name)));
}

TEST(NamedObjects, AnotherProcessSignalsAManualResetEvent) {
  const std::u16string base = uniqueName(u"Local\\PellbrookUpdate-");
  const ScopedHandle ready = createEvent(base + u"-ready");
  const ScopedHandle commit = createEvent(base + u"-commit");
  ASSERT_TRUE(ready && commit);

  EXPECT_EQ(runProcessAndWait(helperProgram(), quoteArguments({u"signal-event", base + u"-ready"}), u"", true), 0);
  EXPECT_EQ(::WaitForSingleObject(ready.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(::WaitForSingleObject(ready.get(), 0), WAIT_OBJECT_0);  // manual reset: stays signalled
  // The commit event shares the base name but not the suffix, so signalling the first must leave
  // it alone. The zero timeout makes this a poll, not a wait.
  EXPECT_EQ(::WaitForSingleObject(commit.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

  // An event nobody created cannot be signalled.
  EXPECT_NE(runProcessAndWait(helperProgram(), quoteArguments({u"signal-event", base + u"-missing"}), u"", true), 0);
}

TEST(NamedObjects, AMutexOwnedByAnotherProcessAlreadyExists) {
  const std::u16string mutexName = uniqueName(u"Global\\PellbrookUpdateInstall-test-");
  const std::u16string readyName = uniqueName(u"Local\\PellbrookTest-ready-");
  const std::u16string releaseName = uniqueName(u"Local\\PellbrookTest-release-");
  const ScopedHandle ready = createEvent(readyName);
  const ScopedHandle release = createEvent(releaseName);
  ASSERT_TRUE(ready && release);

  const std::u16string commandLine =
      buildProcessCommandLine(helperProgram(), quoteArguments({u"hold-mutex", mutexName, readyName, releaseName}));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  // CreateProcessW may write into its command line buffer, so it gets a mutable copy with its own
  // terminating null instead of the const string.
  std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back(L'\0');
  ASSERT_TRUE(::CreateProcessW(asWide(helperProgram()), buffer.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                               nullptr, nullptr, &startup, &started));
  const ScopedHandle holder(started.hProcess);
  const ScopedHandle holderThread(started.hThread);
  // The mutex is touched only after the helper has reported ready. Without this wait the test
  // could create the mutex first and would not see ERROR_ALREADY_EXISTS.
  ASSERT_EQ(::WaitForSingleObject(ready.get(), 30000), WAIT_OBJECT_0);

  {
    // CreateMutexW also succeeds for a name that exists, and only the last error tells the two
    // cases apart. The braces close this handle early: a named object lives until its last handle
    // is closed, so an open one here would keep the name taken in the final check.
    const ScopedHandle second(::CreateMutexW(nullptr, TRUE, asWide(mutexName)));
    EXPECT_TRUE(second.valid());
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  }

  ::SetEvent(release.get());
  ASSERT_EQ(::WaitForSingleObject(holder.get(), 30000), WAIT_OBJECT_0);
  // Preset to a failing value, so that a failed query cannot pass for exit code 0.
  DWORD exitCode = 1;
  ::GetExitCodeProcess(holder.get(), &exitCode);
  EXPECT_EQ(exitCode, 0u);

  // Once the holder has ended, the name is free again.
  const ScopedHandle fresh(::CreateMutexW(nullptr, TRUE, asWide(mutexName)));
  EXPECT_TRUE(fresh.valid());
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
}

}  // namespace
}  // namespace pellbrook::updater
