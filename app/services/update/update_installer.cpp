/*
 * Copies the updater program into a new job folder, starts it detached and polls that folder's
 * status.json until the job is ready, cancelled, failed or out of time. After the start both
 * processes talk through the folder: the updater reports in status.json, and this side answers
 * with a file named cancel. The copy and the status reads run off the UI thread. The folder and
 * the copy must exist before the start, because the updater runs from there and gets the path as
 * an argument.
 */
#include "services/update/update_installer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <QCoro/QCoroTimer>

#include "core/async/run_blocking.h"
#include "core/errors/app_error.h"
#include "services/update/update_config.h"
#include "services/update/update_guard.h"
#include "services/update/update_job_status.h"

// Every task is bound to a name before co_await: g++ 12 destroys the
// temporaries of a co_await expression (lambdas, by-value arguments) twice.

namespace pellbrook {

namespace {

// Throws when status.json exists but is not a JSON object.
UpdateJobStatus readJobStatus(const QString& jobDirectory) {
  UpdateJobStatus record;
  switch (readUpdateJobStatus(jobDirectory, record)) {
    case JobStatusRead::Missing:
    case JobStatusRead::Unreadable: return {};  // not written yet, or being replaced: look again later
    case JobStatusRead::Malformed: throw ServiceError(QStringLiteral("升级状态文件格式错误"));
    case JobStatusRead::Read: break;
  }
  return record;
}

// An exception, such as the one for a malformed status file, counts as not ready, so the end of
// launchInstaller can still leave a cancel file and rethrow the first error.
bool isReady(const QString& jobDirectory) {
  try {
    return readJobStatus(jobDirectory).state == QLatin1String("ready");
  } catch (const std::exception&) {
    return false;
  }
}

void writeCancelFile(const QString& jobDirectory) {
  QFile cancel(QDir(jobDirectory).filePath(QStringLiteral("cancel")));
  if (cancel.open(QIODevice::WriteOnly | QIODevice::Truncate)) cancel.write("cancel");
}

// Gives the first half of a job folder's name. The value keeps 16 digits until the year 2286, so
// sorting the names as text also sorts the jobs by time.
qint64 microsecondsSinceEpoch() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

InstallerLaunchOptions InstallerLaunchOptions::defaults(const QString& installDirectory) {
  InstallerLaunchOptions options;
  options.installDirectory = installDirectory;
  options.processId = QCoreApplication::applicationPid();
  options.startDetached = [](const QString& program, const QStringList& arguments, const QString& workingDirectory) {
    return QProcess::startDetached(program, arguments, workingDirectory);
  };
  return options;
}

QStringList updaterArguments(const QString& installer, const UpdateManifest& manifest,
                             const QString& installDirectory, qint64 processId, const QString& jobDirectory) {
  // Each option and its value are separate list entries, so a path with spaces needs no quoting
  // here.
  return {QStringLiteral("--broker"),
          QStringLiteral("--installer"), QDir::toNativeSeparators(QFileInfo(installer).absoluteFilePath()),
          QStringLiteral("--install-dir"), QDir::toNativeSeparators(installDirectory),
          QStringLiteral("--parent-pid"), QString::number(processId),
          QStringLiteral("--version"), manifest.installedVersion(),
          QStringLiteral("--sha256"), manifest.sha256,
          QStringLiteral("--size"), QString::number(manifest.size),
          QStringLiteral("--job-dir"), QDir::toNativeSeparators(jobDirectory)};
}

QCoro::Task<bool> launchInstaller(QString installer, UpdateManifest manifest, UpdateGuard& guard,
                                  InstallerLaunchOptions options) {
  const QString updaterName = updaterProgramName();
  const QString updater = QDir(options.installDirectory).filePath(updaterName);
  // The folder lies beside the installer: D:/u/a.exe and process 4321 give a name like
  // D:/u/jobs/1741305600000000-4321.
  const QString jobDirectory =
      QDir(QFileInfo(installer).absolutePath())
          .filePath(QStringLiteral("jobs/") + QString::number(microsecondsSinceEpoch()) + QLatin1Char('-') +
                    QString::number(options.processId));
  const QString jobUpdater = QDir(jobDirectory).filePath(updaterName);

  // Each job runs its own copy, so the installer may replace the installed one.
  auto step17 = runOffUiThread([updater, jobDirectory, jobUpdater] {
    if (!QFileInfo::exists(updater)) throw ServiceError(QStringLiteral("升级助手缺失，请手动安装最新版"));
    if (!QDir().mkpath(jobDirectory)) throw FileSystemError(QStringLiteral("无法创建升级任务目录"), jobDirectory);
    // QFile::copy does not overwrite, so a file already at that path ends here too.
    if (!QFile::copy(updater, jobUpdater)) throw FileSystemError(QStringLiteral("无法复制升级助手"), jobUpdater);
  });
  // An error up to this point leaves at once without a cancel file, as no updater has been
  // started.
  co_await std::move(step17);

  // co_await is not allowed inside a catch handler, so the error is kept here and rethrown after
  // the last status read.
  std::exception_ptr failure;
  bool result = false;
  try {
    const QStringList arguments =
        updaterArguments(installer, manifest, options.installDirectory, options.processId, jobDirectory);
    if (!options.startDetached(jobUpdater, arguments, jobDirectory)) {
      throw PlatformError(QStringLiteral("start_failed"), QStringLiteral("无法启动升级助手"));
    }
    // The steady clock ignores changes of the system time. With the default 250 ms and 180 s the
    // loop makes at most about 720 reads.
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    for (;;) {
      if (std::chrono::steady_clock::now() >= deadline) throw TimeoutError(QStringLiteral("等待管理员确认超时"));
      auto step18 = runOffUiThread([jobDirectory] { return readJobStatus(jobDirectory); });
      const UpdateJobStatus status = co_await std::move(step18);
      if (status.state == QLatin1String("ready")) {
        result = guard.canRestart();
        break;
      }
      if (status.state == QLatin1String("cancelled")) {
        result = false;
        break;
      }
      if (status.state == QLatin1String("failed")) throw ServiceError(status.message);
      // A missing file gives an empty state, which matches none of the cases above and simply
      // means another wait.
      co_await QCoro::sleepFor(options.statusPollInterval);
    }
  } catch (...) {
    failure = std::current_exception();
  }

  auto step19 = runOffUiThread([jobDirectory] { return isReady(jobDirectory); });
  const bool updaterReady = co_await std::move(step19);
  if (!(updaterReady && guard.canRestart())) writeCancelFile(jobDirectory);
  if (failure) std::rethrow_exception(failure);
  co_return result;
}

}  // namespace pellbrook
