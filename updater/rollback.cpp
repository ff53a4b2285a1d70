/*
 * Runs the steps that follow a backup and, when they throw, puts the previous program back.
 * runWithRollback hands the failure text to rollbackInstallation, which restores the files and the
 * registered version and then writes the status file. The RollbackRecord must therefore describe a
 * finished backup before those steps start.
 */
#include "rollback.h"

#include <exception>
#include <stdexcept>

#include "executable_version.h"
#include "file_operations.h"
#include "platform.h"
#include "processes.h"
#include "status_file.h"
#include "updater_main.h"

namespace pellbrook::updater {
namespace {

std::u16string installedExecutable(const RollbackRecord& record) {
  return underFolder(record.installDir, kAppExecutableName).u16string();
}

// Returns the status message's suffix.
std::string_view restorePreviousProgram(const RollbackRecord& record) {
  const std::u16string executable = installedExecutable(record);
  // Running copies are ruled out before a file is replaced; 0 excepts no process.
  ensureNoOtherAppInstance(executable, 0);
  restoreProgramFiles(record.installDir, record.backupDir, record.backedUp);
  restoreRegisteredVersion(record.registeredVersion, record.registeredVersionValue);
  // A wrong version after the restore is reported in the status message, not thrown.
  return readExecutableVersion(executable) == record.executableVersion ? "; previous program restored"
                                                                       : "; restore version mismatch";
}

}  // namespace

RegisteredVersionValue installedRegisteredVersion() {
  return {platform::RegistryHive::localMachine,
          u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\A8F3C2E1-5B4D-4A9C-8E7F-1D2C3B4A5E6F_is1",
          u"DisplayVersion"};
}

void restoreRegisteredVersion(const std::u16string& version, const RegisteredVersionValue& value) {
  // With no version to put back, the registry is left alone.
  if (version.empty()) return;
  if (!platform::writeRegistryString(value.hive, value.key, value.valueName, version)) {
    throw std::runtime_error("Cannot restore registered version");
  }
}

int rollbackInstallation(const RollbackRecord& record, std::string_view failure) {
  try {
    const std::string_view outcome = restorePreviousProgram(record);
    // The status is "failed" even after a complete restore, because the installation itself did
    // not succeed.
    writeUpdateStatus(record.jobDir, "failed", platform::localTextToUtf8(failure) + std::string(outcome), kExitFailed);
  } catch (const std::exception& error) {
    // The installation's failure is what the user needs to know first.
    throw std::runtime_error(std::string(failure) + "; rollback failed: " + error.what());
  }
  return kExitFailed;
}

int runWithRollback(const RollbackRecord& record, const std::function<int()>& stepsAfterBackup) {
  std::string failure;
  try {
    // Only an exception starts the rollback; a non-zero code returned by the steps goes to the
    // caller as it is.
    return stepsAfterBackup();
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "Unexpected updater failure";
  }
  return rollbackInstallation(record, failure);
}

}  // namespace pellbrook::updater
