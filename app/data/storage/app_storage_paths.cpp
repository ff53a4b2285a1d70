/*
 * Takes the data folder from the environment first and from Qt otherwise.
 */
#include "data/storage/app_storage_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace pellbrook {

QString AppStoragePaths::writableDataDirectory() {
  // A value of blanks alone trims to empty and counts as unset.
  const QString localAppData = qEnvironmentVariable("LOCALAPPDATA").trimmed();
  if (!localAppData.isEmpty()) {
    return QDir::cleanPath(localAppData + QStringLiteral("/Ambervale/Pellbrook"));
  }
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

}  // namespace pellbrook
