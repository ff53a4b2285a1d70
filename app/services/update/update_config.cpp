/*
 * Builds the production settings from build constants, the environment and the running program's
 * location. The manifest address is put together from the same scheme and host that the config
 * allows, so the two cannot drift apart.
 */
#include "services/update/update_config.h"

#include <QCoreApplication>
#include <QDir>

#include "core/config/build_settings.h"

namespace pellbrook {

UpdateConfig UpdateConfig::defaults() {
  UpdateConfig config;
  config.allowedHost = QString::fromUtf8(build::kFileServerHost);
  QUrl manifest;
  manifest.setScheme(config.allowedScheme);
  manifest.setHost(config.allowedHost);
  manifest.setPath(QString::fromUtf8(build::kUpdateManifestPath));
  config.manifestUri = manifest;
  config.updatesDirectory = defaultUpdatesDirectory();
  // Needs a live QCoreApplication, so defaults() must be called after that is created.
  config.installDirectory = QCoreApplication::applicationDirPath();
  // toInt gives 0 when the build number is not a plain integer.
  config.installedVersionCode = QString::fromUtf8(build::kBuildNumber).toInt();
  return config;
}

QString UpdateConfig::defaultUpdatesDirectory() {
  const QString localAppData = qEnvironmentVariable("LOCALAPPDATA");
  const QString base = localAppData.isEmpty() ? QDir::tempPath() : localAppData;
  return QDir(base).filePath(QStringLiteral("Ambervale/Pellbrook/updates"));
}

QString updaterProgramName() {
#ifdef Q_OS_WIN
  return QStringLiteral("pellbrook_updater.exe");
#else
  return QStringLiteral("pellbrook_updater");
#endif
}

}  // namespace pellbrook
