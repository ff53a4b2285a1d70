// The whole hand-off under wine: a running app, the broker started from the
// job folder, the worker, the installer, the app's exit and its restart. The
// elevation prompt is replaced by a direct start (updater_elevation_seam).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "executable_version.h"
#include "file_hash.h"
#include "processes.h"
#include "quoted_arguments.h"
#include "scoped_handle.h"
#include "status_file.h"
#include "temp_folder.h"
#include "test_programs.h"
#include "text_encoding.h"
#include "wide_text.h"

namespace pellbrook::updater {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempFolder;
using testing::testProgram;

// Gives an empty handle when the launch fails, which runUpdate turns into a negative result. The
// thread handle is closed at once because only the process is waited for.
ScopedHandle start(const fs::path& program, const std::u16string& arguments) {
  const std::u16string commandLine = buildProcessCommandLine(program.u16string(), arguments);
  std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &started)) {
    return {};
  }
  ::CloseHandle(started.hThread);
  return ScopedHandle(started.hProcess);
}

// Tests the condition about every 50 milliseconds. One more test follows the deadline, so a change
// during the last sleep still counts, and a limit of zero still tests once.
template <typename Condition>
bool waitUntil(Condition&& condition, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// Counts line ends, so a last line without one is not included.
int lineCount(const fs::path& file) {
  const std::string text = readFile(file);
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Lists the entries directly under ProgramData whose names start with the staging prefix. The
// tests compare only the number before and after an update, so leftovers of earlier runs do no
// harm.
std::vector<fs::path> stagingFolders() {
  wchar_t programData[MAX_PATH] = {};
  ::GetEnvironmentVariableW(L"ProgramData", programData, MAX_PATH);
  std::vector<fs::path> folders;
  std::error_code error;
  // With the error code, a ProgramData folder that cannot be opened gives an empty list instead of
  // an exception.
  for (const auto& entry : fs::directory_iterator(fs::path(programData), error)) {
    if (entry.path().filename().wstring().rfind(L"PellbrookUpdate-", 0) == 0) folders.push_back(entry.path());
  }
  return folders;
}

// Lays out a whole update in a temporary folder: the installed old version with user data, the
// updater in the job folder, the new version as the source for the fake installer, and the
// installer itself. The environment variables reach the programs by inheritance, so they must be
// set before runUpdate starts the first process. A test then calls runUpdate once and checks the
// status records and the files left behind.
class EndToEnd : public ::testing::Test {
 protected:
  EndToEnd() {
    fs::create_directories(install());
    fs::create_directories(job());
    fs::create_directories(newProgram());
    fs::create_directories(folder_.path() / "downloads");
    fs::copy_file(testProgram(u"update_fake_app_1_2_3_4.exe"), install() / "pellbrook.exe");
    testing::writeFile(install() / "account.db", "user data");
    fs::copy_file(testProgram(u"updater_elevation_seam.exe"), job() / "pellbrook_updater.exe");
    fs::copy_file(testProgram(u"update_fake_app_2025_12_1_7.exe"), newProgram() / "pellbrook.exe");
    // The list holds one line: file name, tab, SHA-256, line end. The hash is taken from the new
    // program, so that file must be copied first. Being in the source folder, the list is
    // installed along with it.
    testing::writeFile(newProgram() / "program-files.tsv",
                       "pellbrook.exe\t" + computeFileSha256((newProgram() / "pellbrook.exe").u16string()) + "\n");
    fs::copy_file(testProgram(u"update_fake_installer.exe"), installer());
    // The file does not exist yet, so the app keeps running until runUpdate writes it. It then
    // stays in place, and the relaunched app ends at its first look.
    setEnvironment(L"PELLBROOK_FAKE_APP_QUIT", (folder_.path() / "quit").wstring());
    setEnvironment(L"PELLBROOK_FAKE_INSTALL_FROM", newProgram().wstring());
    setEnvironment(L"PELLBROOK_FAKE_INSTALL_RELEASE", (folder_.path() / "release installer").wstring());
    stagingBefore_ = stagingFolders().size();
  }
  ~EndToEnd() override {
    // The variables belong to the test process, not to the fixture, and would carry over into the
    // next test. The exit code is removed too, although only one test sets it.
    for (const wchar_t* name : {L"PELLBROOK_FAKE_APP_QUIT", L"PELLBROOK_FAKE_INSTALL_FROM", L"PELLBROOK_FAKE_INSTALL_RELEASE",
                            L"PELLBROOK_FAKE_INSTALL_EXIT"}) {
      ::SetEnvironmentVariableW(name, nullptr);
    }
  }

  static void setEnvironment(const wchar_t* name, const std::wstring& value) {
    ::SetEnvironmentVariableW(name, value.c_str());
  }

  fs::path install() const { return folder_.path() / u"安装 dir"; }
  fs::path job() const { return folder_.path() / "updates" / "jobs" / u"1765700000000000-42"; }
  fs::path newProgram() const { return folder_.path() / "new version"; }
  fs::path installer() const { return folder_.path() / "downloads" / "setup 2025.12.1.7.exe"; }
  std::string state() const { return readUpdateState(job().u16string()); }

  // Starts the app and its broker, lets the app exit once the broker is
  // ready, and returns the broker's exit code.
  int runUpdate() {
    const ScopedHandle app = start(install() / "pellbrook.exe", u"");
    // Negative results mean that the test's own steps failed: -1 when the app did not start, -2
    // when the broker did not, -3 when the broker was still running after two minutes.
    if (!app) return -1;
    // The hash and size are computed from the very file that is handed over, so the package
    // matches what the broker is told to expect.
    const std::u16string arguments = testing::quoteArguments(
        {u"--broker", u"--installer", installer().u16string(), u"--install-dir", install().u16string(),
         u"--parent-pid", fromUtf8(std::to_string(::GetProcessId(app.get()))), u"--version", u"2025.12.1.7", u"--sha256",
         fromUtf8(computeFileSha256(installer().u16string())), u"--size",
         fromUtf8(std::to_string(fs::file_size(installer()))), u"--job-dir", job().u16string()});
    const ScopedHandle broker = start(job() / "pellbrook_updater.exe", arguments);
    if (!broker) return -2;
    // A timeout is recorded but does not stop the run, so the quit and release files are still
    // written and the waiting programs can end.
    EXPECT_TRUE(waitUntil([&] { return state() == "ready"; }, std::chrono::seconds(60))) << state();
    // Must be read before the quit file appears: once the app exits, the update moves on and the
    // record is replaced.
    statusAtReady_ = readFile(job() / "status.json");
    testing::writeFile(folder_.path() / "quit", "quit");
    // The installer holds on until the test has seen it at work.
    EXPECT_TRUE(waitUntil([&] { return state() == "installing"; }, std::chrono::seconds(60))) << state();
    // Read while the installer is still held, for the same reason. The fake installer waits a
    // minute at most, so the release must not come much later.
    statusWhileInstalling_ = readFile(job() / "status.json");
    testing::writeFile(folder_.path() / "release installer", "go");
    if (::WaitForSingleObject(broker.get(), 120000) != WAIT_OBJECT_0) return -3;
    DWORD exitCode = 0;
    ::GetExitCodeProcess(broker.get(), &exitCode);
    return static_cast<int>(exitCode);
  }

  // The fake app adds a line at each start, so two lines mean the first start in runUpdate and the
  // restart. It polls because the broker may end before the new process has written its line.
  bool appRelaunched() const {
    return waitUntil([&] { return lineCount(install() / "launches.txt") == 2; }, std::chrono::seconds(30));
  }

  TempFolder folder_;
  std::size_t stagingBefore_ = 0;
  std::string statusAtReady_;
  std::string statusWhileInstalling_;
};

TEST_F(EndToEnd, InstallsTheUpdateAndStartsTheNewVersion) {
  EXPECT_EQ(runUpdate(), 0);
  EXPECT_EQ(statusAtReady_, formatStatusRecord("ready", "Authorized helper is waiting for application exit", 0));
  EXPECT_EQ(statusWhileInstalling_, formatStatusRecord("installing", "Installing verified package", 0));
  EXPECT_EQ(readFile(job() / "status.json"), formatStatusRecord("succeeded", "Installed version 2025.12.1.7", 0));
  EXPECT_TRUE(appRelaunched());
  EXPECT_EQ(readExecutableVersion((install() / "pellbrook.exe").u16string()), u"2025.12.1.7");
  // The database is not among the installer's files, so the update must leave it as it was.
  EXPECT_EQ(readFile(install() / "account.db"), "user data");
  EXPECT_FALSE(fs::exists(job() / "message-box.txt"));
  EXPECT_EQ(stagingFolders().size(), stagingBefore_);
}

TEST_F(EndToEnd, AFailedInstallerIsRolledBackAndReported) {
  // The fake installer copies its files before it ends with this code, so the rollback has an
  // already overwritten program folder to undo.
  setEnvironment(L"PELLBROOK_FAKE_INSTALL_EXIT", L"1");
  EXPECT_EQ(runUpdate(), 1);
  const std::string record =
      formatStatusRecord("failed", "Inno Setup did not complete; exit code=1; previous program restored", 1);
  EXPECT_EQ(readFile(job() / "status.json"), record);
  EXPECT_TRUE(appRelaunched());
  EXPECT_EQ(readExecutableVersion((install() / "pellbrook.exe").u16string()), u"1.2.3.4");
  // This file came only with the new version. The rollback must therefore delete what was added as
  // well as put back what was replaced.
  EXPECT_FALSE(fs::exists(install() / "program-files.tsv"));
  EXPECT_EQ(readFile(install() / "account.db"), "user data");
  // The file holds the title, a line end and the text, so its first line is the title and the rest
  // must equal the status message. It lies in the job folder because the updater was started from
  // there.
  EXPECT_EQ(readFile(job() / "message-box.txt"),
            toUtf8(u"青岚题库更新\n") + toUtf8(readUpdateStatus(job().u16string())));
  EXPECT_EQ(stagingFolders().size(), stagingBefore_);
}

}  // namespace
}  // namespace pellbrook::updater
