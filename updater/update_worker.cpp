/*
 * Carries out the elevated installation as a chain of stages: each step returns the next stage,
 * and run() loops until one returns finished. check() collects the options, the lock, the app's
 * process and the broker's two events, on which the later steps depend. The installer is then
 * copied and verified, the broker is told, and only after its go-ahead and the app's exit is the
 * program backed up and replaced. Errors before the installation stage leave by exception after a
 * clean-up; during it, runWithRollback() supplies the exit code.
 */
#include "update_worker.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "command_line.h"
#include "executable_version.h"
#include "file_hash.h"
#include "file_operations.h"
#include "guid.h"
#include "number_reading.h"
#include "processes.h"
#include "program_files.h"
#include "rollback.h"
#include "status_file.h"
#include "text_encoding.h"
#include "update_broker.h"
#include "updater_main.h"

namespace pellbrook::updater {
namespace {

namespace fs = std::filesystem;

// With pauses of 100 this allows 51 attempts: at 0, 100 and so on up to 5000, where the last
// failure gives up.
constexpr std::uint32_t kStagingRemovalLimitMilliseconds = 5000;
constexpr std::uint32_t kStagingRemovalPauseMilliseconds = 100;

// Needs an existing folder. Links and relative parts are resolved, so that the comparison with the
// running app's image path starts from one settled spelling.
std::u16string canonicalFolder(const std::u16string& folder) {
  std::error_code error;
  const fs::path resolved = fs::canonical(fs::path(folder), error);
  if (error) throw FileSystemError("resolve path", error, folder);
  return resolved.u16string();
}

// Serves a single run. The install lock is a member, so it stays held through rollback and
// clean-up until the object is destroyed.
class UpdateWorker {
 public:
  UpdateWorker(const UpdaterOptions& options, UpdatePlatform& platform) : options_(options), platform_(platform) {}

  int run() {
    Stage stage = Stage::checking;
    try {
      while (stage != Stage::finished) stage = advance(stage);
    } catch (...) {
      // Before the installer runs nothing but the staged copy and the backup
      // are in the staging folder, and neither is of use any more. After a
      // rollback that failed, the backup is what is left to recover from.
      if (!installationTouched_) removeStagingQuietly();
      // updaterMain() turns the error into the `failed` record and exit code 1.
      throw;
    }
    return exitCode_;
  }

 private:
  // The normal path follows this order from checking to installing and then finishes; cancelling
  // is entered from awaitCommit() alone.
  enum class Stage { checking, staging, authorized, committed, installing, cancelling, finished };

  Stage advance(Stage stage) {
    switch (stage) {
      case Stage::checking: return check();
      case Stage::staging: return stageInstaller();
      case Stage::authorized: return awaitCommit();
      case Stage::committed: return prepareRollback();
      case Stage::installing: return install();
      case Stage::cancelling: return cancel();
      case Stage::finished: break;
    }
    return Stage::finished;
  }

  void record(std::string_view state, const std::string& message, std::int32_t exitCode) {
    writeUpdateStatus(jobDir_, state, message, exitCode);
  }

  Stage check() {
    if (!platform_.isElevated()) throw std::runtime_error("Administrator authorization is required");
    installer_ = requireOption(options_, u"--installer");
    installDir_ = canonicalFolder(requireOption(options_, u"--install-dir"));
    jobDir_ = requireOption(options_, kJobDirOption);
    version_ = requireOption(options_, u"--version");
    sha256_ = toUtf8(requireOption(options_, u"--sha256"));
    size_ = readUnsigned64(requireOption(options_, u"--size"));
    const std::uint32_t appId = readUnsigned32(requireOption(options_, u"--parent-pid"));
    appExecutable_ = underFolder(installDir_, kAppExecutableName).u16string();

    // The name is machine-wide, so a second worker stops here before it stages anything or touches
    // the same installation.
    lock_ = platform_.createInstallLock(std::u16string(kInstallLockName));
    if (!lock_) throw std::runtime_error("Another update installation is running");

    // awaitCommit() later waits on this same object, so the process whose exit counts is the one
    // checked here and not whichever holds the id by then.
    app_ = platform_.openProcess(appId);
    if (!app_) throw std::runtime_error("Installation directory does not match the running application");
    const auto image = app_->imagePath();
    if (!image) throw std::runtime_error("Cannot inspect application process");
    // Without this match, the exit of an unrelated process could be taken for the app's own.
    if (!isSamePath(*image, appExecutable_)) {
      throw std::runtime_error("Installation directory does not match the running application");
    }
    // The app that asked for the update is still running and is excepted; prepareRollback()
    // repeats the check with no exception.
    platform_.ensureNoOtherAppInstance(appExecutable_, appId);

    const std::u16string eventBase = requireOption(options_, kEventOption);
    // The broker must have created both events under this base name before starting the worker.
    // The worker sets `ready` and waits on `commit`.
    ready_ = platform_.openEvent(handshakeEventName(eventBase, kReadyEventSuffix), EventAccess::signal);
    commit_ = platform_.openEvent(handshakeEventName(eventBase, kCommitEventSuffix), EventAccess::wait);
    if (!ready_ || !commit_) throw std::runtime_error("Update broker is missing");
    return Stage::staging;
  }

  Stage stageInstaller() {
    const auto programData = platform_.programDataFolder();
    if (!programData) throw std::runtime_error("Cannot locate machine staging directory");
    // A new id for each run, because createProtectedFolder() refuses a folder that exists.
    staging_ = underFolder(*programData, u"PellbrookUpdate-" + createUpdateJobId()).u16string();
    switch (platform_.createProtectedFolder(staging_)) {
      case ProtectedFolderResult::created: break;
      case ProtectedFolderResult::noAccessRule: throw std::runtime_error("Cannot create protected staging directory");
      case ProtectedFolderResult::notCreated:
        throw std::runtime_error("Protected staging directory already exists or is inaccessible");
    }
    // Set only when the folder is this run's own. While it is false, removeStagingQuietly() does
    // nothing, so a folder that was there before is not deleted.
    stagingCreated_ = true;

    stagedInstaller_ = inStaging(u"installer.exe");
    // Size and hash are taken from the copy, not the source: only the system and administrators
    // can write to this folder, so the bytes checked are the bytes runInstaller() starts.
    platform_.copyToNewFile(installer_, stagedInstaller_);
    // The size is cheap and rules out most wrong files before hashing.
    if (platform_.fileSize(stagedInstaller_) != size_ || computeFileSha256(stagedInstaller_) != sha256_) {
      throw std::runtime_error("Protected installer size or SHA256 mismatch");
    }
    return Stage::authorized;
  }

  Stage awaitCommit() {
    // Written before the event is set, so that a broker woken by `ready` already finds the record.
    record("authorized", "Administrator authorization accepted", 0);
    ready_->signal();
    // A timeout and a failed wait both give nothing and both cancel. The limits add up: 180
    // seconds for the go-ahead, then 10 for the app to be gone, so about 190 at most.
    if (!platform_.waitForAny({commit_.get()}, kCommitLimitMilliseconds)) return Stage::cancelling;
    if (!platform_.waitForAny({app_.get()}, kAppGoneLimitMilliseconds)) return Stage::cancelling;
    return Stage::committed;
  }

  Stage prepareRollback() {
    // Here 0 excepts nobody: a copy started in the meantime would be using the files about to be
    // backed up and replaced.
    platform_.ensureNoOtherAppInstance(appExecutable_, 0);
    rollback_.installDir = installDir_;
    rollback_.backupDir = inStaging(u"backup");
    rollback_.jobDir = jobDir_;
    // Both versions are read before the installer runs, while they still describe the previous
    // program.
    rollback_.executableVersion = readExecutableVersion(appExecutable_);
    rollback_.registeredVersion = platform_.readRegisteredVersion();
    rollback_.backedUp = backupProgramFiles(installDir_, rollback_.backupDir);
    return Stage::installing;
  }

  Stage install() {
    // Must precede the installer's start: from here on, the handler in run() leaves the staging
    // folder alone, because the backup lies in it.
    installationTouched_ = true;
    // installAndVerify() signals failure by throwing. Should an error come out of
    // runWithRollback() itself, the clean-up below is skipped and the backup stays.
    exitCode_ = runWithRollback(rollback_, [this] { return installAndVerify(); });
    // Installed, or the previous program is back: the staged copy, the log
    // and the backup have served their purpose.
    removeStagingQuietly();
    return Stage::finished;
  }

  int installAndVerify() {
    record("installing", "Installing verified package", 0);
    runInstaller();
    // The installer's exit code of 0 is not enough: `succeeded` is recorded only once the version
    // and the file inventory have been checked too.
    if (readExecutableVersion(appExecutable_) != version_) {
      throw std::runtime_error("Installed executable version mismatch");
    }
    verifyProgramInventory(installDir_);
    record("succeeded", "Installed version " + toUtf8(version_), 0);
    return kExitSucceeded;
  }

  void runInstaller() {
    // Started contained, since Inno Setup does its work in a child process; ending only the parent
    // would leave the child writing files during the rollback.
    const auto installer = platform_.startProcess(
        stagedInstaller_, buildInstallerArguments(installDir_, inStaging(u"install.log")), staging_, true);
    if (!platform_.waitForAny({installer.get()}, kInstallerLimitMilliseconds)) {
      // The machine-wide lock is held: end the installer rather than wait on.
      installer->terminate();
      // The result is ignored because the error follows either way; the wait gives the ended
      // installer up to 30 seconds to let go of its files.
      platform_.waitForAny({installer.get()}, kInstallerStopLimitMilliseconds);
      throw std::runtime_error("Inno Setup did not finish within " +
                               std::to_string(kInstallerLimitMilliseconds / 60000) + " minutes");
    }
    // Read only after the wait has seen the process end, as the code means nothing earlier.
    const std::uint32_t exitCode = installer->exitCode();
    if (exitCode != 0) throw std::runtime_error("Inno Setup did not complete; exit code=" + std::to_string(exitCode));
  }

  Stage cancel() {
    record("cancelled", "Application remained open; installation cancelled", 0);
    // If this throws, stagingCreated_ is still true and run() tries the removal again.
    platform_.removeFolderTree(staging_);
    stagingCreated_ = false;
    exitCode_ = kExitCancelled;
    return Stage::finished;
  }

  // A program that has just ended may hold its file or its working folder a
  // moment longer, so the removal is tried for a few seconds.
  void removeStagingQuietly() {
    // `waited` adds up the pauses only, not the time the removals take.
    for (std::uint32_t waited = 0; stagingCreated_; waited += kStagingRemovalPauseMilliseconds) {
      try {
        platform_.removeFolderTree(staging_);
        stagingCreated_ = false;
      } catch (const std::exception&) {
        // What had to be recorded is recorded; a leftover folder harms nothing.
        if (waited >= kStagingRemovalLimitMilliseconds) return;
        platform_.pause(kStagingRemovalPauseMilliseconds);
      }
    }
  }

  std::u16string inStaging(std::u16string_view name) const { return underFolder(staging_, name).u16string(); }

  const UpdaterOptions& options_;
  UpdatePlatform& platform_;
  std::u16string installer_;
  std::u16string installDir_;
  std::u16string jobDir_;
  std::u16string version_;
  std::string sha256_;
  std::uint64_t size_ = 0;
  std::u16string appExecutable_;
  std::unique_ptr<InstallLock> lock_;
  std::unique_ptr<UpdateProcess> app_;
  std::unique_ptr<UpdateEvent> ready_;
  std::unique_ptr<UpdateEvent> commit_;
  std::u16string staging_;
  std::u16string stagedInstaller_;
  bool stagingCreated_ = false;
  bool installationTouched_ = false;
  RollbackRecord rollback_;
  // Remains failed until install() or cancel() sets it.
  int exitCode_ = kExitFailed;
};

}  // namespace

// The switches keep the installer from asking questions, rebooting, or closing and restarting
// programs. Both paths are quoted so that one with spaces stays a single argument.
std::u16string buildInstallerArguments(const std::u16string& installDir, const std::u16string& logFile) {
  return u"/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /SP- /NOCLOSEAPPLICATIONS /NOFORCECLOSEAPPLICATIONS "
         u"/NORESTARTAPPLICATIONS /DIR=" +
         quoteCommandLineArgument(installDir) + u" /LOG=" + quoteCommandLineArgument(logFile);
}

int runUpdateWorker(const UpdaterOptions& options, UpdatePlatform& platform) {
  return UpdateWorker(options, platform).run();
}

}  // namespace pellbrook::updater
