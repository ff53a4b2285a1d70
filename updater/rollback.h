#pragma once
// Putting the previous program back after an installation failed part-way:
// its files, the version its uninstall entry shows, and the status record.
#include <functional>
#include <string>
#include <string_view>

#include "platform.h"
#include "program_files.h"

namespace pellbrook::updater {

// Where the installer's uninstall entry keeps the version it shows.
struct RegisteredVersionValue {
  platform::RegistryHive hive = platform::RegistryHive::localMachine;
  std::u16string key;
  std::u16string valueName;
};

// DisplayVersion of the installer's uninstall entry on this machine.
RegisteredVersionValue installedRegisteredVersion();

// Does nothing for empty text. Fails with "Cannot restore registered version".
void restoreRegisteredVersion(const std::u16string& version,
                              const RegisteredVersionValue& value = installedRegisteredVersion());

// What the worker knows from the backup on.
struct RollbackRecord {
  std::u16string installDir;
  std::u16string backupDir;
  std::u16string jobDir;
  ProgramFileSet backedUp;
  std::u16string executableVersion;  // of the installed pellbrook.exe, read before the backup
  std::u16string registeredVersion;  // empty when it could not be read
  RegisteredVersionValue registeredVersionValue = installedRegisteredVersion();
};

// Restores the previous program after `failure`, records the outcome as a
// failed status and returns the failed exit code. An error of the rollback
// itself leaves as an error whose text starts with `failure`.
int rollbackInstallation(const RollbackRecord& record, std::string_view failure);

// Runs the steps that follow the backup; any error of theirs is rolled back.
int runWithRollback(const RollbackRecord& record, const std::function<int()>& stepsAfterBackup);

}  // namespace pellbrook::updater
