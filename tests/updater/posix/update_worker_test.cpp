// The worker's timeline against a simulated broker, app and installer, on a
// clock that moves only while the worker waits. The installation, the staging
// folder and the job folder are real folders.
#include "update_worker.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "file_hash.h"
#include "fake_update_platform.h"
#include "posix/fake_registry.h"
#include "program_folder.h"
#include "rollback.h"
#include "status_file.h"
#include "text_encoding.h"
#include "update_broker.h"

namespace pellbrook::updater {
namespace {

namespace fs = std::filesystem;
namespace fake_registry = platform::fake_registry;
using testing::errorText;
using testing::executableOfVersion;
using testing::FakeProcessState;
using testing::FakeUpdatePlatform;
using testing::FileTable;
using testing::readFile;
using testing::readFiles;
using testing::StartedProgram;
using testing::TempFolder;
using testing::writeFiles;

constexpr std::uint32_t kAppProcessId = 4242;
// The worker gets this base through --event, and the events themselves carry the suffixes -ready
// and -commit. A base without matching events makes the worker stop with "Update broker is
// missing".
const std::u16string kEventBase = u"Local\\PellbrookUpdate-{00000000-0000-0000-0000-000000000001}";

// What the scripted installer does to the installation folder, and how it ends.
struct InstallerRun {
  // Written into the installation the moment the installer starts, not when it ends, so even an
  // installer that never ends has already changed files that a rollback must undo.
  FileTable writes;
  std::optional<std::uint32_t> exitCode;  // nothing: it never ends by itself
  // Simulated milliseconds from start to end. With the go-ahead at 5000 the installer starts then
  // and ends at 50000.
  std::uint64_t duration = 45000;
};

// The helpers are public: the timeline table scripts through them.
class Worker : public ::testing::Test {
 public:
  // Sets up a state in which the worker's checks pass, so a test changes just what it is about.
  // The download has to be written before options_ is filled, because its digest is computed from
  // the file; its text "installer bytes" is 15 characters long, which is the --size value.
  Worker() {
    fake_registry::clear();
    // The key exists without a value, so registered() is empty until a rollback writes the
    // previous version. That is how the path tests tell a rollback from an untouched installation.
    fake_registry::createKey(registered_.hive, registered_.key);
    writeFiles(install(), oldProgram_);
    fs::create_directories(job());
    fs::create_directories(programData());
    fs::create_directories(downloaded().parent_path());
    testing::writeFile(downloaded(), "installer bytes");
    app_ = platform_.addProcess(kAppProcessId, install() / "pellbrook.exe");
    platform_.elevated = true;
    platform_.programData = programData().u16string();
    platform_.registeredVersion = u"1.2.3";
    platform_.createEvent(kEventBase + u"-ready");
    platform_.createEvent(kEventBase + u"-commit");
    options_ = {{u"--worker", u"1"},
                {u"--event", kEventBase},
                {u"--installer", downloaded().u16string()},
                {u"--install-dir", install().u16string()},
                {u"--job-dir", job().u16string()},
                {u"--parent-pid", fromUtf8(std::to_string(kAppProcessId))},
                {u"--version", u"2025.3.7.12"},
                {u"--sha256", fromAscii(computeFileSha256(downloaded().u16string()))},
                {u"--size", u"15"}};
    // installer_ is read only when the worker starts a program, so a test may set it at any point
    // before run().
    platform_.onStart = [this](const StartedProgram& start) { return startInstaller(start); };
  }
  ~Worker() override { fake_registry::clear(); }

  static std::u16string fromAscii(const std::string& text) { return {text.begin(), text.end()}; }
  // The space and the non-ASCII characters make the tests cover the quoting of /DIR and paths that
  // do not fit a narrow ASCII string.
  fs::path install() const { return folder_.path() / u"安装 dir"; }
  fs::path job() const { return folder_.path() / "job"; }
  fs::path programData() const { return folder_.path() / "ProgramData"; }
  fs::path downloaded() const { return folder_.path() / "downloads" / "setup.exe"; }
  std::string status() const { return readFile(job() / "status.json"); }
  std::optional<std::u16string> registered() const {
    return fake_registry::value(registered_.hive, registered_.key, registered_.valueName);
  }
  // Lists everything in the machine-wide data folder. The fixture puts nothing into it, so an
  // empty result means that no staging folder is left. The folder itself must exist or the
  // iterator throws.
  std::vector<fs::path> stagingFolders() const {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(programData())) folders.push_back(entry.path());
    return folders;
  }

  // The broker's go-ahead `commitAt` ms in, the app gone `appGoneAt` ms in.
  void brokerCommits(std::uint64_t commitAt = 5000, std::uint64_t appGoneAt = 4000) {
    // By default the app ends at 4000 and the go-ahead follows at 5000. Both are only scheduled
    // here; they happen once the worker's waits move the clock.
    platform_.at(appGoneAt, [this] { platform_.endProcess(app_, 0); });
    platform_.at(commitAt, [this] { platform_.setEvent(kEventBase + u"-commit"); });
  }

  // The new version with its inventory, as a good installer leaves it.
  FileTable newProgram(std::uint16_t revision = 12) const {
    FileTable files{{"pellbrook.exe", executableOfVersion(2025, 3, 7, revision, "new")},
                    {"data/app.so", "new assets"},
                    {"added.dll", "new library"}};
    std::string inventory;
    for (const auto& [path, content] : files) {
      // The hash function takes a path, so each content goes through a scratch file. It lies
      // outside install(), where it would show up in the comparison of the installed files.
      const fs::path scratch = folder_.path() / "scratch";
      testing::writeFile(scratch, content);
      std::string windowsPath = path;
      std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
      inventory += windowsPath + "\t" + computeFileSha256(scratch.u16string()) + "\n";
    }
    // Added after the loop so that the inventory has no line for itself; its own digest could not
    // be part of its text.
    files["program-files.tsv"] = inventory;
    return files;
  }

  // Plays the installer process: it records how the worker started it, changes the installation at
  // once and schedules its own end if there is an exit code. The process gets id 900, which the
  // test of a hung installer looks for.
  std::shared_ptr<FakeProcessState> startInstaller(const StartedProgram& start) {
    installerStart_ = start;
    auto process = platform_.addProcess(900, fs::path(start.program));
    writeFiles(install(), installer_.writes);
    if (installer_.exitCode) {
      const std::uint32_t code = *installer_.exitCode;
      // The callback runs after this method has returned, so it holds its own copies of the
      // process pointer and the code.
      platform_.at(platform_.now() + installer_.duration, [this, process, code] { platform_.endProcess(process, code); });
    }
    return process;
  }

  int run() { return runUpdateWorker(options_, platform_); }

  TempFolder folder_;
  FakeUpdatePlatform platform_;
  std::shared_ptr<FakeProcessState> app_;
  UpdaterOptions options_;
  const RegisteredVersionValue registered_ = installedRegisteredVersion();
  const FileTable oldProgram_ = {{"pellbrook.exe", executableOfVersion(1, 2, 3, 0, "old")},
                                 {"data/app.so", "old assets"},
                                 {"account.db", "user data"}};
  InstallerRun installer_;
  std::optional<StartedProgram> installerStart_;
};

TEST_F(Worker, InstallsTheVerifiedCopyAfterTheGoAhead) {
  brokerCommits();
  installer_ = {newProgram(), 0};
  std::string statusAtReady;
  std::vector<fs::path> stagedAtReady;
  // The worker's checks and staging take no simulated time, so 1 ms falls into its first wait: the
  // staging folder exists and "authorized" is written, but the installer has not started.
  platform_.at(1, [&] {
    statusAtReady = status();
    stagedAtReady = stagingFolders();
  });

  EXPECT_EQ(run(), 0);
  EXPECT_EQ(statusAtReady, formatStatusRecord("authorized", "Administrator authorization accepted", 0));
  EXPECT_TRUE(platform_.eventIsSet(u"-ready"));
  EXPECT_EQ(status(), formatStatusRecord("succeeded", "Installed version 2025.3.7.12", 0));

  ASSERT_EQ(stagedAtReady.size(), 1u);
  const fs::path staging = stagedAtReady[0];
  EXPECT_EQ(staging.filename().u16string().rfind(u"PellbrookUpdate-{", 0), 0u);
  // The fixed part "PellbrookUpdate-" has 16 characters and a GUID in braces has 38.
  EXPECT_EQ(staging.filename().u16string().size(), 16u + 38u);
  ASSERT_TRUE(installerStart_);
  EXPECT_EQ(installerStart_->program, (staging / "installer.exe").u16string());
  EXPECT_EQ(installerStart_->workingFolder, staging.u16string());
  EXPECT_TRUE(installerStart_->contained);
  EXPECT_EQ(installerStart_->arguments,
            u"/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /SP- /NOCLOSEAPPLICATIONS /NOFORCECLOSEAPPLICATIONS "
            u"/NORESTARTAPPLICATIONS /DIR=\"" + install().u16string() + u"\" /LOG=\"" +
                (staging / "install.log").u16string() + u"\"");

  FileTable expected = newProgram();
  expected["account.db"] = "user data";
  EXPECT_EQ(readFiles(install()), expected);
  EXPECT_TRUE(stagingFolders().empty());
  EXPECT_FALSE(platform_.lockHeld());
}

// One row of the table: the script arranges the fixture before the run, and the expectations are
// compared afterwards. rolledBack and untouched both expect the old files; they differ in the
// registered version, which a rollback writes back.
struct WorkerTimeline {
  const char* name;
  std::function<void(Worker&)> script;
  std::string expectedStatus;
  int expectedExitCode;
  enum Outcome { installed, rolledBack, untouched } outcome;
};

class WorkerPaths : public Worker, public ::testing::WithParamInterface<WorkerTimeline> {};

TEST_P(WorkerPaths, EndsWithTheRecordAndTheProgramItShould) {
  GetParam().script(*this);
  EXPECT_EQ(run(), GetParam().expectedExitCode);
  EXPECT_EQ(status(), GetParam().expectedStatus);
  const auto outcome = GetParam().outcome;
  FileTable expected = outcome == WorkerTimeline::installed ? newProgram() : oldProgram_;
  expected["account.db"] = "user data";
  EXPECT_EQ(readFiles(install()), expected);
  // The version that the uninstall entry shows is the previous one again
  // after a rollback; the lock is gone and so is the staging folder.
  EXPECT_EQ(registered(), outcome == WorkerTimeline::rolledBack ? std::optional<std::u16string>(u"1.2.3") : std::nullopt);
  EXPECT_TRUE(stagingFolders().empty());
  EXPECT_FALSE(platform_.lockHeld());
  EXPECT_LE(platform_.longestWaitHoldingLock(), kInstallerLimitMilliseconds);
}

// The exit code is 0 for an installed version, 1 after a rollback and 2 for a cancelled run, whose
// record still carries 0. In the last row the go-ahead comes at 5000 but the app would end only at
// 60000, later than the worker waits for it. The row names become part of the test names, so they
// must be unique and valid there.
INSTANTIATE_TEST_SUITE_P(
    Paths, WorkerPaths,
    ::testing::Values(
        WorkerTimeline{"Succeeds", [](Worker& test) {
                         test.brokerCommits();
                         test.installer_ = {test.newProgram(), 0};
                       },
                       formatStatusRecord("succeeded", "Installed version 2025.3.7.12", 0), 0, WorkerTimeline::installed},
        WorkerTimeline{"InstallerExitsWithOne", [](Worker& test) {
                         test.brokerCommits();
                         test.installer_ = {test.newProgram(), 1};
                       },
                       formatStatusRecord("failed", "Inno Setup did not complete; exit code=1; previous program restored", 1),
                       1, WorkerTimeline::rolledBack},
        WorkerTimeline{"InstallerLeavesAnotherVersion", [](Worker& test) {
                         // The executable says 2025.3.7.13 while --version asks for 2025.3.7.12.
                         // The inventory is computed from that same executable and matches, so
                         // only the version check can fail.
                         test.brokerCommits();
                         test.installer_ = {test.newProgram(13), 0};
                       },
                       formatStatusRecord("failed", "Installed executable version mismatch; previous program restored", 1),
                       1, WorkerTimeline::rolledBack},
        WorkerTimeline{"InstallerNeverFinishes", [](Worker& test) {
                         test.brokerCommits();
                         test.installer_ = {test.newProgram(), std::nullopt};
                       },
                       formatStatusRecord("failed", "Inno Setup did not finish within 30 minutes; previous program restored", 1),
                       1, WorkerTimeline::rolledBack},
        WorkerTimeline{"InventoryDoesNotMatch", [](Worker& test) {
                         test.brokerCommits();
                         test.installer_ = {test.newProgram(), 0};
                         // Changed after the inventory was computed, so the version is right and
                         // only this file's digest is wrong. The message names the path with the
                         // inventory's backslash.
                         test.installer_.writes["data/app.so"] = "tampered";
                       },
                       formatStatusRecord("failed", "Installed program checksum mismatch: data\\app.so; previous program restored", 1),
                       1, WorkerTimeline::rolledBack},
        WorkerTimeline{"NoGoAhead", [](Worker&) {},
                       formatStatusRecord("cancelled", "Application remained open; installation cancelled", 0), 2,
                       WorkerTimeline::untouched},
        WorkerTimeline{"AppStillOpenAfterTheGoAhead", [](Worker& test) { test.brokerCommits(5000, 60000); },
                       formatStatusRecord("cancelled", "Application remained open; installation cancelled", 0), 2,
                       WorkerTimeline::untouched}),
    [](const ::testing::TestParamInfo<WorkerTimeline>& info) { return std::string(info.param.name); });

TEST_F(Worker, AHungInstallerIsEndedAfterItsLimit) {
  brokerCommits();
  installer_ = {newProgram(), std::nullopt};
  bool terminated = false;
  platform_.onTerminate = [&](FakeProcessState& process) { terminated = process.id == 900; };
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(terminated);
  // Go-ahead at 5 s, then the installer's limit.
  EXPECT_EQ(platform_.now(), 5000u + kInstallerLimitMilliseconds);
}

TEST_F(Worker, RemovesTheStagingFolderOnceTheEndedInstallerLetsGoOfIt) {
  brokerCommits();
  installer_ = {newProgram(), 0};
  // Trouble in removing the staging folder must not turn a finished installation into a failure:
  // the run still returns 0, and the folder is gone in the end.
  platform_.failingRemovals = 3;
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(stagingFolders().empty());
}

TEST_F(Worker, GivesUpWhenTheGoAheadDoesNotCome) {
  // Without brokerCommits() the app does not end and the commit event is not set, so the clock
  // runs from 0 up to the limit.
  EXPECT_EQ(run(), 2);
  EXPECT_EQ(platform_.now(), kCommitLimitMilliseconds);
  EXPECT_FALSE(installerStart_);
}

TEST_F(Worker, AStagedCopyOfAnotherSizeOrContentIsRefused) {
  // Each case spoils one option of an otherwise valid set. The download is 15 bytes, so 16 is off
  // by one; the last digest differs from the real one in its final digit alone, as digests are
  // written in lower case and F is not. The cases share one platform, so a lock or staging folder
  // left by one would show in the checks below.
  for (const auto& [option, value] : std::vector<std::pair<std::u16string, std::u16string>>{
           {u"--size", u"16"},
           {u"--sha256", std::u16string(64, u'0')},
           {u"--sha256", fromAscii(computeFileSha256(downloaded().u16string())).substr(0, 63) + u"F"}}) {
    SCOPED_TRACE(std::string(value.begin(), value.end()));
    UpdaterOptions options = options_;
    options[option] = value;
    EXPECT_EQ(errorText([&] { runUpdateWorker(options, platform_); }), "Protected installer size or SHA256 mismatch");
    EXPECT_FALSE(platform_.eventIsSet(u"-ready"));
    // No record is expected, because the refusal comes before the worker reports "authorized".
    EXPECT_FALSE(fs::exists(job() / "status.json"));
    EXPECT_TRUE(stagingFolders().empty());
    EXPECT_FALSE(platform_.lockHeld());
  }
}

TEST_F(Worker, ChecksComeBeforeAnythingIsStaged) {
  struct Case {
    const char* expected;
    std::function<void(Worker&, UpdaterOptions&)> arrange;
  };
  const std::vector<Case> cases{
      {"Administrator authorization is required", [](Worker& test, UpdaterOptions&) { test.platform_.elevated = false; }},
      {"Another update installation is running",
       [](Worker& test, UpdaterOptions&) { test.platform_.lockHeldElsewhere = true; }},
      {"Installation directory does not match the running application",
       [](Worker& test, UpdaterOptions&) { test.platform_.addProcess(kAppProcessId, test.folder_.path() / "pellbrook.exe"); }},
      {"Another application instance is running; close it first",
       [](Worker& test, UpdaterOptions&) { test.platform_.addProcess(5, test.install() / "pellbrook.exe"); }},
      {"Update broker is missing",
       [](Worker&, UpdaterOptions& options) { options[u"--event"] = u"Local\\PellbrookUpdate-{gone}"; }},
      {"Cannot locate machine staging directory",
       [](Worker& test, UpdaterOptions&) { test.platform_.programData.reset(); }},
      {"Missing update argument", [](Worker&, UpdaterOptions& options) { options.erase(u"--version"); }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.expected);
    // A case may change the platform, so each starts from a new one, put in place before arrange()
    // reaches it through the fixture. It has no registered version and no installer script, since
    // no case is meant to get that far.
    FakeUpdatePlatform fresh;
    fresh.elevated = true;
    fresh.programData = programData().u16string();
    fresh.createEvent(kEventBase + u"-ready");
    fresh.createEvent(kEventBase + u"-commit");
    fresh.addProcess(kAppProcessId, install() / "pellbrook.exe");
    platform_ = std::move(fresh);
    UpdaterOptions options = options_;
    each.arrange(*this, options);
    EXPECT_EQ(errorText([&] { runUpdateWorker(options, platform_); }), each.expected);
    EXPECT_TRUE(stagingFolders().empty());
    EXPECT_FALSE(platform_.eventIsSet(u"-ready"));
  }
}

TEST_F(Worker, AMissingInstallationFolderIsAFileSystemError) {
  options_[u"--install-dir"] = (folder_.path() / "missing").u16string();
  EXPECT_EQ(errorText([&] { run(); }).rfind("Cannot resolve path: ", 0), 0u);
}

TEST_F(Worker, AFailedRollbackKeepsTheBackupInItsStagingFolder) {
  brokerCommits();
  installer_ = {newProgram(), 1};
  // The files can still be restored, but the version cannot be written back, so the rollback as a
  // whole fails. The run then throws with both reasons in one message instead of returning 1.
  fake_registry::denyWrites(registered_.hive, registered_.key);
  EXPECT_EQ(errorText([&] { run(); }),
            "Inno Setup did not complete; exit code=1; rollback failed: Cannot restore registered version");
  // Unlike the other endings, this one has to leave the staging folder in place, because the
  // backup of the previous program lies in it.
  const auto staging = stagingFolders();
  ASSERT_EQ(staging.size(), 1u);
  EXPECT_EQ(readFile(staging[0] / "backup" / "pellbrook.exe"), oldProgram_.at("pellbrook.exe"));
}

}  // namespace
}  // namespace pellbrook::updater
