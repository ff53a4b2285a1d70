/*
 * Runs the rollback on a real folder and a fake registry, starting from an installation that has
 * already gone wrong. The fixture saves the old program into a backup, then lays newer files over
 * it; the tests fail a step or call the rollback directly. They then compare the folder, the
 * registered version and status.json with what should be left. The fake registry is shared by the
 * whole test program, so it is cleared before and after use.
 */
#include "rollback.h"

#include <gtest/gtest.h>

#include "posix/fake_registry.h"
#include "posix/fake_update_platform.h"
#include "program_folder.h"
#include "sleeping_copy.h"
#include "status_file.h"

namespace pellbrook::updater {
namespace {

namespace fake_registry = platform::fake_registry;
using testing::errorText;
using testing::executableOfVersion;
using testing::FileTable;
using testing::readFile;
using testing::readFiles;
using testing::TempFolder;
using testing::writeFiles;

class Rollback : public ::testing::Test {
 protected:
  Rollback() {
    fake_registry::clear();
    // Only the key is created, not the value, so registered() is empty until a rollback writes it.
    // Without the key, restoring the version would fail.
    fake_registry::createKey(value_.hive, value_.key);
    writeFiles(install(), old_);
    record_.installDir = install().u16string();
    record_.backupDir = (folder_.path() / "backup").u16string();
    record_.jobDir = folder_.text();
    // The backup has to be taken before the newer files are written below, or it would save the
    // failed installation instead of the old one.
    record_.backedUp = backupProgramFiles(record_.installDir, record_.backupDir);
    record_.executableVersion = u"1.2.3.0";
    record_.registeredVersion = u"1.2.3";
    record_.registeredVersionValue = value_;
    // The failed installation.
    writeFiles(install(), {{"pellbrook.exe", executableOfVersion(1, 2, 4, 0, "new")}, {"extra.dll", "new"}});
  }
  ~Rollback() override { fake_registry::clear(); }

  std::filesystem::path install() const { return folder_.path() / u"安装"; }
  std::string status() const { return readFile(folder_.path() / "status.json"); }
  std::optional<std::u16string> registered() const {
    return fake_registry::value(value_.hive, value_.key, value_.valueName);
  }

  TempFolder folder_;
  const RegisteredVersionValue value_ = installedRegisteredVersion();
  const FileTable old_ = {{"pellbrook.exe", executableOfVersion(1, 2, 3, 0, "old")}, {"data/app.so", "assets"},
                          {"account.db", "user"}};
  RollbackRecord record_;
};

TEST_F(Rollback, AFailureAfterTheBackupRestoresTheProgramAndItsVersion) {
  const int exitCode = runWithRollback(record_, []() -> int { throw std::runtime_error("Installer failed: 5"); });
  EXPECT_EQ(exitCode, 1);
  // Equality with the whole old table also proves that extra.dll, which the backup never held, was
  // removed.
  EXPECT_EQ(readFiles(install()), old_);
  EXPECT_EQ(registered(), u"1.2.3");
  // The step's own error comes first and the outcome of the rollback is appended to it, so the
  // cause is not lost.
  EXPECT_EQ(status(), formatStatusRecord("failed", "Installer failed: 5; previous program restored", 1));
}

TEST_F(Rollback, StepsThatSucceedNeedNoRollback) {
  EXPECT_EQ(runWithRollback(record_, [] { return 0; }), 0);
  // The new file stays and no status is written: on success the record is left to the steps
  // themselves.
  EXPECT_TRUE(std::filesystem::exists(install() / "extra.dll"));
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "status.json"));
}

TEST_F(Rollback, AnotherVersionAfterTheRestoreIsReported) {
  record_.executableVersion = u"9.9.9.9";
  record_.registeredVersion.clear();
  EXPECT_EQ(rollbackInstallation(record_, "Installed program checksum mismatch: x.dll"), 1);
  EXPECT_EQ(status(), formatStatusRecord("failed", "Installed program checksum mismatch: x.dll; restore version mismatch", 1));
  // An empty saved version leaves the value as the installer left it.
  EXPECT_EQ(registered(), std::nullopt);
}

TEST_F(Rollback, ARollbackErrorKeepsTheFirstErrorsText) {
  // With writes denied, the rollback fails at the registry. It then throws both errors joined and
  // writes no status file, unlike a rollback that runs to its end.
  fake_registry::denyWrites(value_.hive, value_.key);
  EXPECT_EQ(errorText([&] { rollbackInstallation(record_, "Installer failed: 5"); }),
            "Installer failed: 5; rollback failed: Cannot restore registered version");
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "status.json"));
}

TEST_F(Rollback, RefusesToRestoreWhileTheInstalledAppRuns) {
  // SleepingCopy copies its program to this path, and copy_file fails when the target already
  // exists.
  std::filesystem::remove(install() / "pellbrook.exe");
  testing::SleepingCopy app(install() / "pellbrook.exe");
  EXPECT_EQ(errorText([&] { rollbackInstallation(record_, "Installer failed: 5"); }),
            "Installer failed: 5; rollback failed: Another application instance is running; close it first");
  // The new file and the unset version show that the running app is noticed before files or
  // registry are touched.
  EXPECT_TRUE(std::filesystem::exists(install() / "extra.dll"));
  EXPECT_EQ(registered(), std::nullopt);
}

TEST(RestoreRegisteredVersion, WritesOnlyWhatWasSavedAndFailsOnAMissingKey) {
  fake_registry::clear();
  const RegisteredVersionValue value{platform::RegistryHive::currentUser, u"Software\\Test", u"DisplayVersion"};
  EXPECT_EQ(errorText([&] { restoreRegisteredVersion(u"1.0", value); }), "Cannot restore registered version");
  // The key is still missing here, so an empty version has to return before the registry is
  // written; the same call with "1.0" fails just above.
  restoreRegisteredVersion(u"", value);
  fake_registry::createKey(value.hive, value.key);
  restoreRegisteredVersion(u"2.0.1", value);
  EXPECT_EQ(fake_registry::value(value.hive, value.key, value.valueName), u"2.0.1");
  fake_registry::clear();
}

}  // namespace
}  // namespace pellbrook::updater
