/*
 * Runs the update cycle: fetch the manifest, download or resume the installer, verify it, announce
 * it, and hand it to the updater on request. check and restart each keep one shared run, which
 * later callers join instead of starting a second. State changes go through set, which emits
 * changed; activityChanged starts a postponed restart or announces a ready build once the guard
 * allows it. Coroutines may outlive the service, so they test alive after an await before touching
 * members. dispose stops timers and requests, and set does nothing afterwards.
 */
#include "services/windows_update_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QUrlQuery>

#include <algorithm>

#include "core/async/clock.h"
#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/async/run_blocking.h"
#include "core/errors/app_error.h"
#include "core/json/json_input.h"
#include "data/storage/storage_service.h"
#include "services/windows_update_files.h"
#include "services/windows_update_http.h"
#include "services/windows_update_installer.h"
#include "services/windows_update_job_status.h"
#include "utils/log_utils.h"

// Every task is bound to a name before co_await: g++ 12 destroys the
// temporaries of a co_await expression (lambdas, by-value arguments) twice.

namespace pellbrook {

namespace {

constexpr qint64 kMaxManifestBytes = qint64(json_limits::kManifest.maxBytes);

const QString kWaitForGuardMessage = QStringLiteral("请先完成学习或机考并退出当前页面，随后自动升级");

// True when the newest job folder's status says the last update installed.
// A status file that cannot be read is skipped, so one broken job never stops
// later checks.
bool newestJobSucceeded(const QString& updatesDirectory) {
  const QDir jobs(QDir(updatesDirectory).filePath(QStringLiteral("jobs")));
  if (!jobs.exists()) return false;
  auto entries = jobs.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  // Newest first: the names begin with a microsecond count of equal length, so text order is time
  // order.
  std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
    return a.absoluteFilePath() > b.absoluteFilePath();
  });
  for (const auto& entry : entries) {
    if (!entry.isDir()) continue;
    UpdateJobStatus status;
    switch (readUpdateJobStatus(entry.absoluteFilePath(), status)) {
      // A folder without status.json does not decide anything, so the search goes on to the next
      // older one. The first folder that has the file settles the answer, so an old success is not
      // reported over a newer failure.
      case JobStatusRead::Missing: continue;
      case JobStatusRead::Unreadable: return false;
      case JobStatusRead::Malformed:
        LogUtils::log(QStringLiteral("⚠️ [Update] 升级任务状态文件无法解析，已跳过: ") +
                      QDir(entry.absoluteFilePath()).filePath(QStringLiteral("status.json")));
        return false;
      case JobStatusRead::Read: return status.state == QLatin1String("succeeded");
    }
  }
  return false;
}

}  // namespace

// The pointer must not be null, since rethrowing a null exception pointer is undefined. It is
// rethrown to let the handlers pick the text by type.
QString windowsUpdateErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const SocketError& e) {
    // Kept with its kind, so the panel can word it as a network failure.
    return e.text();
  } catch (const AppError& e) {
    return e.message().isEmpty() ? e.text() : e.message();
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return QStringLiteral("未知错误");
  }
}

void WindowsUpdateService::SharedRun::finish() {
  // Set before the waiters are resumed, so whoever awaits this run from now on does not suspend
  // and is not added to a list that nobody reads again.
  done = true;
  auto pending = std::move(waiters);
  waiters.clear();
  for (auto h : pending) {
    // Queued, so each waiter resumes from the event loop and not inside the coroutine that is just
    // finishing.
    QMetaObject::invokeMethod(qApp, [h] { h.resume(); }, Qt::QueuedConnection);
  }
}

WindowsUpdateService::WindowsUpdateService(WindowsUpdateConfig config, std::function<bool()> mayUseNetwork,
                                           QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      mayUseNetwork_(std::move(mayUseNetwork)),
      http_(new QNetworkAccessManager(this)),
      guard_(WindowsUpdateGuard::instance()) {
  // Redirects are not followed, because the address check in get sees only the first URL. A 302
  // arrives as a plain status and fails the status test of its caller.
  http_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  // The options are built once, here, and copied into the launcher, which therefore holds no
  // pointer to the service. Later changes of the configuration would not reach it.
  installerLauncher_ = [options = [this] {
                          auto o = WindowsInstallerLaunchOptions::defaults(config_.installDirectory);
                          o.statusPollInterval = config_.statusPollInterval;
                          o.timeout = config_.handOffTimeout;
                          return o;
                        }()](QString installer, WindowsUpdateManifest manifest, WindowsUpdateGuard& guard) {
    return launchWindowsInstaller(std::move(installer), std::move(manifest), guard, options);
  };
  // The updater waits for this process to end before it installs.
  exitApplication_ = [] { QCoreApplication::exit(0); };

  periodicTimer_.setInterval(config_.checkInterval);
  connect(&periodicTimer_, &QTimer::timeout, this, [this] { launch(check(), QStringLiteral("检查更新")); });
  privacyTimer_.setInterval(config_.privacyCheckInterval);
  // Polls until the network may be used, then stops itself and begins the regular checks.
  connect(&privacyTimer_, &QTimer::timeout, this, [this] {
    if (!mayUseNetwork_ || mayUseNetwork_()) {
      privacyTimer_.stop();
      beginChecking();
    }
  });
  connect(&guard_, &WindowsUpdateGuard::changed, this, &WindowsUpdateService::activityChanged);
}

WindowsUpdateService::~WindowsUpdateService() { dispose(); }

void WindowsUpdateService::start(std::function<void()> onUpdateReady) {
  if (started_) return;
  started_ = true;
  onUpdateReady_ = std::move(onUpdateReady);
  if (!mayUseNetwork_ || mayUseNetwork_()) {
    beginChecking();
  } else {
    privacyTimer_.start();
  }
}

void WindowsUpdateService::beginChecking() {
  // The network permission may come after dispose; without this test the periodic timer would be
  // started again.
  if (disposed_) return;
  launch(check(), QStringLiteral("检查更新"));
  periodicTimer_.start();
}

void WindowsUpdateService::dispose() {
  if (disposed_) return;
  disposed_ = true;
  periodicTimer_.stop();
  privacyTimer_.stop();
  // From here on a guard change can no longer announce a build or start a restart.
  disconnect(&guard_, nullptr, this, nullptr);
  // Requests in flight end now; their readers fail at the next step.
  for (auto* reply : http_->findChildren<QNetworkReply*>()) reply->abort();
}

void WindowsUpdateService::set(WindowsUpdateState state, const QString& message) {
  // Keeps coroutines that are still winding down from changing the panel after dispose.
  if (disposed_) return;
  state_ = state;
  message_ = message;
  emit changed();
}

QCoro::Task<> WindowsUpdateService::check() {
  if (disposed_) co_return;
  // Joins the check in progress. Nothing after the await uses a member, as the service may be gone
  // by then.
  if (runningCheck_) {
    SharedRunAwaiter running{runningCheck_};
    co_await running;
    co_return;
  }
  if (mayUseNetwork_ && !mayUseNetwork_()) co_return;
  // A new check could replace manifest_ and installerFile_ while a restart is using them, and
  // would take a ready build out of its state. In both cases only the guard is looked at again.
  if (!runningRestart_ && state_ != WindowsUpdateState::ready) {
    auto run = std::make_shared<SharedRun>();
    runningCheck_ = run;
    auto step1 = runCheck(run);
    co_await std::move(step1);
    co_return;
  }
  activityChanged();
}

QCoro::Task<> WindowsUpdateService::runCheck(std::shared_ptr<SharedRun> run) {
  auto alive = guardOf(this);
  co_await doCheck();
  // Cleared before finish, so a resumed waiter that calls check again starts a new run. finish is
  // called even when the service is gone, since the waiters would otherwise stay suspended.
  if (alive && runningCheck_ == run) runningCheck_.reset();
  run->finish();
}

QCoro::Task<> WindowsUpdateService::restart() {
  if (runningRestart_) {
    SharedRunAwaiter running{runningRestart_};
    co_await running;
    co_return;
  }
  if (state_ != WindowsUpdateState::ready || !manifest_ || installerFile_.isEmpty()) co_return;
  // The wish is remembered, and activityChanged calls restart again once the guard gives way. The
  // state stays ready, which that path requires.
  if (!guard_.canRestart()) {
    restartRequested_ = true;
    set(WindowsUpdateState::ready, kWaitForGuardMessage);
    co_return;
  }
  auto run = std::make_shared<SharedRun>();
  runningRestart_ = run;
  auto step2 = runRestart(run);
  co_await std::move(step2);
}

QCoro::Task<> WindowsUpdateService::runRestart(std::shared_ptr<SharedRun> run) {
  auto alive = guardOf(this);
  co_await doRestart();
  // Same order as in runCheck: forget the run first, then wake those who wait for it.
  if (alive && runningRestart_ == run) runningRestart_.reset();
  run->finish();
}

QCoro::Task<> WindowsUpdateService::doCheck() {
  auto alive = guardOf(this);
  std::shared_ptr<ExclusiveFileLock> lock;  // held for the whole check
  try {
    set(WindowsUpdateState::checking, QStringLiteral("正在检查更新"));
    const QString directory = config_.updatesDirectory;
    // The worker gets its own copy of the path and no pointer to the service, which may be
    // destroyed meanwhile.
    auto step3 = runOffUiThread([directory] {
      if (!QDir().mkpath(directory)) throw FileSystemError(QStringLiteral("无法创建更新目录"), directory);
      return newestJobSucceeded(directory);
    });
    const bool lastSucceeded = co_await std::move(step3);
    if (!alive) co_return;
    if (lastSucceeded) set(WindowsUpdateState::succeeded, QStringLiteral("上次升级安装成功"));

    // Taken before any download file is touched, so two processes cannot append to the same part
    // file. A lock held elsewhere ends this check as failed, and the next periodic check tries
    // again.
    auto step4 = runOffUiThread([directory] {
      std::shared_ptr<ExclusiveFileLock> held =
          ExclusiveFileLock::tryAcquire(QDir(directory).filePath(QStringLiteral("download.lock")));
      if (!held) throw ServiceError(QStringLiteral("另一个青岚题库窗口正在下载更新"));
      return held;
    });
    lock = co_await std::move(step4);
    if (!alive) co_return;

    QUrl url = config_.manifestUri;
    QUrlQuery query(url);
    // The changing time value makes each request address different, so a cache on the way does not
    // answer with an older manifest.
    query.addQueryItem(QStringLiteral("t"), QString::number(AppClock::get().nowMs()));
    url.setQuery(query);
    auto step5 = get(url, 0);
    auto reply = co_await std::move(step5);
    if (!alive) co_return;
    if (reply->status() != 200) {
      throw ServiceError(QStringLiteral("更新清单返回 ") + QString::number(reply->status()));
    }
    QByteArray body;
    for (;;) {
      auto piece = co_await reply->nextPiece();
      if (!alive) co_return;
      if (!piece) break;
      body += *piece;
      // Tested after each piece, so an oversized body is dropped early and not collected in full.
      if (body.size() > kMaxManifestBytes) throw ServiceError(QStringLiteral("更新清单过大"));
    }
    reply.reset();

    const auto json = tryParseJson(std::string_view(body.constData(), std::size_t(body.size())),
                                   json_limits::kManifest);
    if (!json || !json->is_object()) throw ServiceError(QStringLiteral("更新清单格式错误"));
    const WindowsUpdateManifest manifest = parseWindowsUpdateManifest(*json, config_);

    // Only a higher code is an update: with 12 installed, a manifest with 12 ends here and one
    // with 13 goes on. Clearing manifest_ leaves restart nothing to hand over.
    if (config_.installedVersionCode >= manifest.versionCode) {
      manifest_.reset();
      set(WindowsUpdateState::idle, QStringLiteral("当前已是最新版本"));
      co_return;
    }
    // Must be set before matches and download, which both read the manifest from this member. An
    // installer completed by an earlier run passes matches and is not fetched again.
    manifest_ = manifest;
    installerFile_ = QDir(directory).filePath(manifest.installerFileName());
    auto step6 = matches(installerFile_);
    const bool complete = co_await std::move(step6);
    if (!alive) co_return;
    if (!complete) {
      co_await download();
      if (!alive) co_return;
    }
    if (disposed_) co_return;
    set(WindowsUpdateState::ready, QStringLiteral("新版已下载，重启后完成升级"));
    // Called after the state is ready, because it returns at once in any other state.
    activityChanged();
  } catch (...) {
    if (alive) {
      set(WindowsUpdateState::failed, QStringLiteral("更新失败：") + windowsUpdateErrorText(std::current_exception()));
      LogUtils::log(QStringLiteral("⚠️ [Update] ") + message_);
    }
  }
}

QCoro::Task<bool> WindowsUpdateService::matches(QString file) {
  // Without a manifest the size is -1, which no file has, so the answer is false. The size is
  // compared first, so a file of the wrong length is not hashed.
  const qint64 size = manifest_ ? manifest_->size : -1;
  const QString sha256 = manifest_ ? manifest_->sha256 : QString();
  auto step7 = runOffUiThread([file, size, sha256] {
    const QFileInfo info(file);
    if (!info.exists() || info.size() != size) return false;
    return sha256OfFile(file) == sha256;
  });
  co_return co_await std::move(step7);
}

QCoro::Task<std::shared_ptr<UpdateHttpReply>> WindowsUpdateService::get(QUrl url, qint64 offset) {
  if (!isAllowedUpdateUrl(url, config_)) throw ServiceError(QStringLiteral("更新地址不受支持"));
  // A request started after dispose would miss the abort there, so it is refused.
  if (disposed_) throw ServiceError(QStringLiteral("更新任务已结束"));
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  // Covers the wait for the head and every pause while the body arrives.
  request.setTransferTimeout(static_cast<int>(config_.requestTimeout.count()));
  // Set by hand, so Qt neither asks for nor unpacks compressed bodies.
  request.setRawHeader("accept-encoding", "identity");
  // An offset of 400 asks for "bytes=400-", everything from byte 400 on; 0 sends no range and asks
  // for the whole file.
  if (offset > 0) request.setRawHeader("range", "bytes=" + QByteArray::number(offset) + "-");
  auto reply = std::make_shared<UpdateHttpReply>(http_->get(request));
  co_await reply->waitForHead();
  co_return reply;
}

QCoro::Task<> WindowsUpdateService::download() {
  auto alive = guardOf(this);
  // Needs manifest_ and installerFile_ to be set. Both are copied, so the steps below keep working
  // with one build.
  const WindowsUpdateManifest manifest = *manifest_;
  const qint64 size = manifest.size;
  const QString installer = installerFile_;
  const QString part = installer + QStringLiteral(".part");

  auto step8 = runOffUiThread([part, size]() -> qint64 {
    const QFileInfo info(part);
    if (!info.exists()) return 0;
    // A part longer than the installer cannot be the beginning of it. One of exactly the full size
    // skips the request below and goes straight to verification.
    if (info.size() > size) {
      QFile::remove(part);
      return 0;
    }
    return info.size();
  });
  qint64 have = co_await std::move(step8);
  if (!alive) co_return;
  set(WindowsUpdateState::downloading, QStringLiteral("正在后台下载更新"));

  if (have < size) {
    auto step9 = get(manifest.installerUrl, have);
    auto reply = co_await std::move(step9);
    if (!alive) co_return;
    if (reply->status() == 416 && have > 0) {
      // The server will not resume this file: start over.
      co_await reply->discardBody();
      if (!alive) co_return;
      reply.reset();
      auto step10 = runOffUiThread([part] { QFile::remove(part); });
      co_await std::move(step10);
      if (!alive) co_return;
      have = 0;
      auto step11 = get(manifest.installerUrl, 0);
      reply = co_await std::move(step11);
      if (!alive) co_return;
    }
    const int status = reply->status();
    if (status == 200) {
      have = 0;  // the whole file, whatever was asked
    } else if (status == 206) {
      // With 400 of 1000 bytes present the answer must read "bytes 400-999/1000"; any other range
      // would put the appended bytes in the wrong place.
      const QByteArray expected = "bytes " + QByteArray::number(have) + '-' + QByteArray::number(size - 1) + '/' +
                                  QByteArray::number(size);
      if (reply->header("content-range").trimmed() != expected) {
        throw ServiceError(QStringLiteral("下载续传范围错误"));
      }
    } else {
      throw ServiceError(QStringLiteral("安装包下载返回 ") + QString::number(status));
    }
    const QByteArray encoding = reply->header("content-encoding").trimmed();
    // Encoded bytes would fit neither the offsets and sizes counted here nor the digest.
    if (!encoding.isEmpty() && encoding.toLower() != "identity") {
      throw ServiceError(QStringLiteral("安装包必须保留原始字节"));
    }
    const qint64 length = reply->contentLength();
    // In the same example the body must have 600 bytes. A negative length means the server gave
    // none; then the count in the loop and the final verification decide.
    if (length >= 0 && length != size - have) throw ServiceError(QStringLiteral("安装包大小与清单不一致"));

    QFile file(part);
    // The mode has to agree with have: a 200 answer carries the file from its start and must
    // replace the old part, not follow it.
    const auto mode = have == 0 ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::WriteOnly | QIODevice::Append;
    if (!file.open(mode)) throw FileSystemError(file.errorString(), part);
    downloadedBytes_ = have;
    for (;;) {
      auto piece = co_await reply->nextPiece();
      if (!alive) co_return;
      if (disposed_) throw ServiceError(QStringLiteral("更新任务已结束"));
      if (!piece) break;
      downloadedBytes_ += piece->size();
      // Thrown before the piece is written, so the part file does not grow past the size. An error
      // in this loop leaves the part on disk, and the next check resumes from it.
      if (downloadedBytes_ > size) throw ServiceError(QStringLiteral("安装包超过清单大小"));
      if (file.write(*piece) != piece->size()) throw FileSystemError(file.errorString(), part);
      emit changed();
    }
    // Buffered bytes must reach the file and the handle must be closed before the part is read for
    // its digest and renamed.
    if (!file.flush()) throw FileSystemError(file.errorString(), part);
    file.close();
  }

  set(WindowsUpdateState::verifying, QStringLiteral("正在校验安装包"));
  auto step12 = matches(part);
  const bool verified = co_await std::move(step12);
  if (!alive) co_return;
  if (!verified) {
    // A bad part has to go: at full size it would skip the download in each later check and fail
    // here again.
    auto step13 = runOffUiThread([part] { QFile::remove(part); });
    co_await std::move(step13);
    throw ServiceError(QStringLiteral("安装包大小或 SHA256 校验失败"));
  }
  auto step14 = runOffUiThread([part, installer] {
    // QFile::rename does not overwrite, so an old file of that name is removed first. doCheck has
    // already found that file not to match.
    if (QFile::exists(installer)) QFile::remove(installer);
    if (!QFile::rename(part, installer)) throw FileSystemError(QStringLiteral("无法保存安装包"), installer);
  });
  co_await std::move(step14);
  if (!alive) co_return;
  downloadedBytes_ = size;
}

void WindowsUpdateService::activityChanged() {
  if (disposed_ || state_ != WindowsUpdateState::ready || !guard_.canRestart()) return;
  if (restartRequested_) {
    // Cleared before the launch, so further guard changes do not start the same request again.
    restartRequested_ = false;
    launch(restart(), QStringLiteral("升级重启"));
    return;
  }
  if (manifest_ && manifest_->sha256 != lastAnnouncedSha256_) {
    // Recorded before the callback, so each digest is announced once in a row, even when the
    // callback changes the guard and leads back here.
    lastAnnouncedSha256_ = manifest_->sha256;
    if (onUpdateReady_) onUpdateReady_();
  }
}

QCoro::Task<> WindowsUpdateService::doRestart() {
  auto alive = guardOf(this);
  set(WindowsUpdateState::installing, QStringLiteral("请确认管理员授权，确认后重启升级"));
  try {
    // Hashed again, because the file may have changed on disk since the download was verified.
    auto step15 = matches(installerFile_);
    const bool intact = co_await std::move(step15);
    if (!alive) co_return;
    if (!intact) throw ServiceError(QStringLiteral("安装包校验失败"));
    auto step16 = installerLauncher_(installerFile_, *manifest_, guard_);
    const bool handedOver = co_await std::move(step16);
    if (!alive) co_return;
    // After a successful handover the state stays installing until the process ends. Cancelling
    // and errors both go back to ready, so the user can try again without a new check.
    if (handedOver) {
      exitApplication_();
    } else {
      set(WindowsUpdateState::ready, QStringLiteral("升级已取消，应用继续运行"));
    }
  } catch (...) {
    if (alive) {
      set(WindowsUpdateState::ready, QStringLiteral("安装未开始：") + windowsUpdateErrorText(std::current_exception()));
      LogUtils::log(QStringLiteral("⚠️ [Update] ") + message_);
    }
  }
}

const state::Provider<WindowsUpdateConfig> windowsUpdateConfigProvider(
    [](state::Ref&) { return WindowsUpdateConfig::defaults(); }, QStringLiteral("windowsUpdateConfigProvider"));

const state::Provider<std::shared_ptr<WindowsUpdateService>> windowsUpdateServiceProvider(
    [](state::Ref& ref) {
      auto storage = ref.read(storageServiceProvider);
      // A storage error counts as no agreement, so the network stays unused and the privacy timer
      // asks again later.
      auto mayUseNetwork = [storage] {
        try {
          return storage->getPrivacyAgreementAccepted();
        } catch (const std::exception&) {
          return false;
        }
      };
      auto service = std::make_shared<WindowsUpdateService>(ref.read(windowsUpdateConfigProvider), mayUseNetwork);
      // The weak pointer keeps this hook from prolonging the service's life. A holder that
      // outlives the container is left with a disposed service.
      ref.onDispose([weak = std::weak_ptr<WindowsUpdateService>(service)] {
        if (auto s = weak.lock()) s->dispose();
      });
      return service;
    },
    QStringLiteral("windowsUpdateServiceProvider"));

}  // namespace pellbrook
