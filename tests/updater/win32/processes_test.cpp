/*
 * Runs the process functions against real programs instead of substitutes. The helper program is
 * launched to show exit codes, argument quoting and the working folder, and copies of it left
 * asleep play the running application. Failures are compared as text through errorText, which
 * turns a thrown message and a normal return into strings of the same kind.
 */
#include "processes.h"

#include <gtest/gtest.h>

#include "quoted_arguments.h"
#include "scoped_handle.h"
#include "temp_folder.h"
#include "test_programs.h"
#include "text_encoding.h"

namespace pellbrook::updater {
namespace {

using testing::helperProgram;
using testing::quoteArguments;
using testing::readFile;
using testing::TempFolder;

// Catches std::runtime_error and types derived from it; another exception type escapes and fails
// the test. A return without a throw gives "no error".
std::string errorText(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no error";
}

TEST(RunProcessAndWait, ReturnsTheExitCodeOnlyWhenWaiting) {
  EXPECT_EQ(runProcessAndWait(helperProgram(), u"exit 7", u"", true), 7);
  // Without waiting there is no exit code to report yet, so the result is 0 although the helper is
  // told to exit with 7.
  EXPECT_EQ(runProcessAndWait(helperProgram(), u"exit 7", u"", false), 0);
}

TEST(RunProcessAndWait, PassesQuotedArgumentsAndTheWorkingFolder) {
  TempFolder folder;
  const auto work = folder.path() / u"工作 folder";
  std::filesystem::create_directories(work);
  const auto arguments = folder.path() / "arguments.txt";
  const auto current = folder.path() / "folder.txt";

  // The arguments after the file name are the hard cases of Windows quoting: a space, an embedded
  // quote with a final backslash, an empty argument, and a path with a space that ends in a
  // backslash. A final backslash must be doubled before a closing quote, or it would escape that
  // quote.
  EXPECT_EQ(runProcessAndWait(helperProgram(),
                              quoteArguments({u"write-arguments", arguments.u16string(), u"a b", u"中\"文\\", u"",
                                               u"C:\\中文 path\\"}),
                              work.u16string(), true),
            0);
  // One line per argument, in UTF-8. The empty argument is the blank line between the second and
  // the fourth.
  EXPECT_EQ(readFile(arguments), "a b\n中\"文\\\n\nC:\\中文 path\\\n");

  EXPECT_EQ(runProcessAndWait(helperProgram(), quoteArguments({u"write-folder", current.u16string()}),
                              work.u16string(), true),
            0);
  std::string folderLine = readFile(current);
  ASSERT_FALSE(folderLine.empty());
  // Drops the line end that follows the path. Calling pop_back on an empty string is undefined,
  // hence the assertion before it.
  folderLine.pop_back();
  EXPECT_TRUE(isSamePath(fromUtf8(folderLine), work.u16string()));
}

TEST(RunProcessAndWait, ReportsALaunchFailureWithTheSystemCode) {
  TempFolder folder;
  // Windows error 2 is ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(errorText([&] { runProcessAndWait((folder.path() / "missing.exe").u16string(), u"", u"", true); }),
            "Process launch failed: 2");
}

TEST(IsProcessElevated, FollowsTheOverrideThenTheSystem) {
  overrideProcessElevation(false);
  EXPECT_FALSE(isProcessElevated());
  overrideProcessElevation(true);
  EXPECT_TRUE(isProcessElevated());
  // Clears the override, so that it does not outlast this test.
  overrideProcessElevation(std::nullopt);
  // Wine runs every process elevated; the real test only has to answer.
  EXPECT_NO_THROW(isProcessElevated());
}

TEST(QueryProcessImagePath, GivesTheFullPathOfTheExecutable) {
  const auto self = platform::openProcessForQuery(::GetCurrentProcessId());
  ASSERT_TRUE(self.has_value());
  EXPECT_TRUE(isSamePath(queryProcessImagePath(*self), testing::testProgram(u"updater_win32_tests.exe").u16string()));
}

// The helper, copied to the given path and sleeping there.
class SleepingCopy {
 public:
  // The copy gets its own path because the check under test tells instances apart by path. It
  // sleeps for a minute, which leaves time for the checks while it runs.
  explicit SleepingCopy(const std::filesystem::path& executable) {
    std::filesystem::create_directories(executable.parent_path());
    std::filesystem::copy_file(helperProgram(), executable);
    const std::u16string commandLine = buildProcessCommandLine(executable.u16string(), u"sleep 60000");
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    // A fatal ASSERT cannot be used in a constructor, so a failed launch is recorded and
    // construction goes on with a null handle.
    EXPECT_TRUE(::CreateProcessW(executable.c_str(), buffer.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                 nullptr, nullptr, &startup, &started));
    process_.reset(started.hProcess);
    ScopedHandle thread(started.hThread);
    id_ = started.dwProcessId;
  }
  // Windows does not delete the file of a running program, so the copy must end before its folder
  // is removed. Declaring the TempFolder first gives that order, as locals are destroyed in
  // reverse.
  ~SleepingCopy() { end(); }

  std::uint32_t id() const { return id_; }
  // May run twice, once from the test and once from the destructor. The handle stays held, so the
  // second wait returns at once. The wait is needed because TerminateProcess returns before the
  // process is gone.
  void end() {
    if (!process_) return;
    ::TerminateProcess(process_.get(), 0);
    ::WaitForSingleObject(process_.get(), 10000);
  }

 private:
  ScopedHandle process_;
  std::uint32_t id_ = 0;
};

TEST(EnsureNoOtherAppInstance, ReportsOnlyRunningCopiesFromTheSamePath) {
  TempFolder folder;
  const auto installed = folder.path() / u"安装 dir" / "pellbrook.exe";
  const auto elsewhere = folder.path() / "other" / "PellBrook.EXE";
  const auto running = "Another application instance is running; close it first";

  SleepingCopy otherFolder(elsewhere);
  // Only the copy in the other folder runs here, so a matching file name alone must not count as a
  // running instance.
  EXPECT_EQ(errorText([&] { ensureNoOtherAppInstance(installed.u16string(), 0); }), "no error");
  EXPECT_EQ(errorText([&] { ensureNoOtherAppInstance(elsewhere.u16string(), 0); }), running);

  SleepingCopy copy(installed);
  const auto upperCase = installed.parent_path() / "PELLBROOK.exe";
  // The file name differs from the running copy only in letter case, which must still match.
  EXPECT_EQ(errorText([&] { ensureNoOtherAppInstance(upperCase.u16string(), 0); }), running);
  // The second argument is the process id to leave out, so the only copy at this path no longer
  // counts.
  EXPECT_EQ(errorText([&] { ensureNoOtherAppInstance(installed.u16string(), copy.id()); }), "no error");

  copy.end();
  otherFolder.end();
  EXPECT_EQ(errorText([&] { ensureNoOtherAppInstance(installed.u16string(), 0); }), "no error");
}

}  // namespace
}  // namespace pellbrook::updater
