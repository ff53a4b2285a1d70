#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

#include <QCoro/QCoroTask>

#include "services/update/update_manifest.h"

namespace pellbrook {

class UpdateGuard;

struct InstallerLaunchOptions {
  // The folder of the running program, where the updater program lies.
  QString installDirectory;
  qint64 processId = 0;
  std::chrono::milliseconds statusPollInterval{250};
  std::chrono::milliseconds timeout{std::chrono::seconds(180)};
  // Starts a program detached, without a shell; false when it did not start.
  std::function<bool(const QString& program, const QStringList& arguments, const QString& workingDirectory)>
      startDetached;

  static InstallerLaunchOptions defaults(const QString& installDirectory);
};

// The updater's command line for one job.
QStringList updaterArguments(const QString& installer, const UpdateManifest& manifest,
                             const QString& installDirectory, qint64 processId, const QString& jobDirectory);

// Hands a verified installer to the updater: copies the updater into a new job
// folder, starts it and follows its status file. True when the app must now
// end; false when the update was cancelled and the app goes on; throws
// otherwise. Every way out after the start, except "ready" while the guard
// allows a restart, leaves a cancel file for the updater.
QCoro::Task<bool> launchInstaller(QString installer, UpdateManifest manifest, UpdateGuard& guard,
                                  InstallerLaunchOptions options);

}  // namespace pellbrook
