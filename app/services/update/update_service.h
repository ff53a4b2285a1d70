#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "services/update/update_config.h"
#include "services/update/update_guard.h"
#include "services/update/update_manifest.h"

namespace pellbrook {

class ExclusiveFileLock;
class UpdateHttpReply;

// The order matters: the panel's texts follow it.
enum class UpdateState { idle, checking, downloading, verifying, ready, installing, succeeded, failed };

// What the update panel shows of the service.
struct UpdateSnapshot {
  UpdateState state = UpdateState::idle;
  QString message{};
  std::optional<UpdateManifest> manifest{};
  qint64 downloadedBytes = 0;
  bool restartRequested = false;
};

// The desktop update client: looks for a newer build in the manifest on the
// file server, downloads the installer in the background (resuming), verifies
// its size and SHA-256 and, when the user agrees and the guard allows, hands
// it to the updater and ends the app. Checks at start and every 21600 s.
class UpdateService : public QObject {
  Q_OBJECT
 public:
  using InstallerLauncher =
      std::function<QCoro::Task<bool>(QString installer, UpdateManifest manifest, UpdateGuard& guard)>;

  // `mayUseNetwork`: nothing goes out until it holds (the privacy agreement);
  // empty means always.
  explicit UpdateService(UpdateConfig config, std::function<bool()> mayUseNetwork = {},
                         QObject* parent = nullptr);
  ~UpdateService() override;

  void setInstallerLauncher(InstallerLauncher launcher) { installerLauncher_ = std::move(launcher); }
  void setExitApplication(std::function<void()> exit) { exitApplication_ = std::move(exit); }

  // Only the first call counts: a check at once (once the network may be
  // used), then one every checkInterval.
  void start(std::function<void()> onUpdateReady);
  bool started() const { return started_; }

  // Shared by every caller while it runs; never throws (failures end in `failed`).
  QCoro::Task<> check();
  // Hands the ready installer to the updater, or waits for the guard.
  QCoro::Task<> restart();
  void dispose();
  bool isDisposed() const { return disposed_; }

  UpdateState state() const { return state_; }
  const QString& message() const { return message_; }
  const std::optional<UpdateManifest>& manifest() const { return manifest_; }
  qint64 downloadedBytes() const { return downloadedBytes_; }
  bool restartRequested() const { return restartRequested_; }
  const QString& installerFile() const { return installerFile_; }
  UpdateSnapshot snapshot() const {
    return {state_, message_, manifest_, downloadedBytes_, restartRequested_};
  }
  const UpdateConfig& config() const { return config_; }

 signals:
  // After every change of what the panel shows.
  void changed();

 private:
  // One run of a check or restart that every caller awaits.
  struct SharedRun {
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;
    void finish();
  };
  struct SharedRunAwaiter {
    std::shared_ptr<SharedRun> run;
    bool await_ready() const noexcept { return run->done; }
    void await_suspend(std::coroutine_handle<> h) { run->waiters.push_back(h); }
    void await_resume() const noexcept {}
  };

  void set(UpdateState state, const QString& message);
  QCoro::Task<> runCheck(std::shared_ptr<SharedRun> run);
  QCoro::Task<> runRestart(std::shared_ptr<SharedRun> run);
  QCoro::Task<> doCheck();
  QCoro::Task<> doRestart();
  QCoro::Task<> download();
  QCoro::Task<bool> matches(QString file);
  QCoro::Task<std::shared_ptr<UpdateHttpReply>> get(QUrl url, qint64 offset);
  void activityChanged();
  void beginChecking();

  UpdateConfig config_;
  std::function<bool()> mayUseNetwork_;
  QNetworkAccessManager* http_;
  UpdateGuard& guard_;
  InstallerLauncher installerLauncher_;
  std::function<void()> exitApplication_;

  UpdateState state_ = UpdateState::idle;
  QString message_;
  std::optional<UpdateManifest> manifest_;
  qint64 downloadedBytes_ = 0;
  bool restartRequested_ = false;
  bool disposed_ = false;
  bool started_ = false;
  std::shared_ptr<SharedRun> runningCheck_;
  std::shared_ptr<SharedRun> runningRestart_;
  QTimer periodicTimer_;
  QTimer privacyTimer_;
  QString installerFile_;
  std::optional<QString> lastAnnouncedSha256_;
  std::function<void()> onUpdateReady_;
};

// The text shown after "更新失败：" and "安装未开始：".
QString updateErrorText(const std::exception_ptr& error);

// One service per provider container, disposed with it. The network waits for
// the privacy agreement.
extern const state::Provider<UpdateConfig> updateConfigProvider;
extern const state::Provider<std::shared_ptr<UpdateService>> updateServiceProvider;

}  // namespace pellbrook
