/*
 * Checks that the data folder is the trimmed LOCALAPPDATA plus two fixed subfolders, and Qt's
 * AppDataLocation when the variable is empty, blank or unset.
 */
#include "data/storage/app_storage_paths.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

namespace pellbrook {
namespace {

// Restores LOCALAPPDATA when a test changed it.
class LocalAppDataGuard {
 public:
  // qgetenv returns an empty array for an unset variable as well as for an empty one, so had_ is
  // needed to tell the destructor whether to set the variable again or remove it.
  LocalAppDataGuard() : had_(qEnvironmentVariableIsSet("LOCALAPPDATA")), value_(qgetenv("LOCALAPPDATA")) {}
  ~LocalAppDataGuard() {
    if (had_) {
      qputenv("LOCALAPPDATA", value_);
    } else {
      qunsetenv("LOCALAPPDATA");
    }
  }

 private:
  bool had_;
  QByteArray value_;
};

TEST(AppStoragePaths, DataFolderFollowsLocalAppData) {
  LocalAppDataGuard guard;
  qputenv("LOCALAPPDATA", "  /tmp/pellbrook-local  ");
  EXPECT_EQ(AppStoragePaths::writableDataDirectory(), QStringLiteral("/tmp/pellbrook-local/Ambervale/Pellbrook"));

  for (const char* unset : {"", "   "}) {
    qputenv("LOCALAPPDATA", unset);
    EXPECT_EQ(AppStoragePaths::writableDataDirectory(),
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  }
  qunsetenv("LOCALAPPDATA");
  EXPECT_EQ(AppStoragePaths::writableDataDirectory(),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

}  // namespace
}  // namespace pellbrook
