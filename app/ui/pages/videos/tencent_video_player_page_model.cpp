/*
 * Plays one Tencent video in an embedded web view. Once the route transition is over, start()
 * builds the player HTML, creates a controller, hands it to webView_ and loads the HTML, then sets
 * the page ready or in error. The file id and app id are read once there, so later setter calls
 * only emit argumentsChanged.
 */
#include "ui/pages/videos/tencent_video_player_page_model.h"

#include <QQmlEngine>

#include "core/async/guard.h"
#include "core/errors/app_error.h"
#include "core/platform/web_view/windows_web_view_impl.h"
#include "data/areas/videos/tencent_video_html_builder.h"
#include "ui/navigation/route_transition.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

TencentVideoPlayerPageModel::TencentVideoPlayerPageModel(QObject* parent) : PageModel(parent) {}

TencentVideoPlayerPageModel::~TencentVideoPlayerPageModel() = default;

void TencentVideoPlayerPageModel::setFileId(const QString& fileId) {
  if (fileId_ == fileId) return;
  fileId_ = fileId;
  emit argumentsChanged();
}

void TencentVideoPlayerPageModel::setTitle(const QString& title) {
  if (title_ == title) return;
  title_ = title;
  emit argumentsChanged();
}

void TencentVideoPlayerPageModel::setAppId(const QString& appId) {
  if (appId_ == appId) return;
  appId_ = appId;
  emit argumentsChanged();
}

void TencentVideoPlayerPageModel::pageReady() {
  showLoading();
  QPointer<TencentVideoPlayerPageModel> self(this);
  // The QPointer is checked because the page may be gone when the transition ends.
  scheduleAfterRouteTransition(this, [self]() -> QCoro::Task<> {
    if (!self) co_return;
    auto run = self->start();
    co_await std::move(run);
  });
}

QCoro::Task<> TencentVideoPlayerPageModel::start() {
  auto alive = guardOf(this);
  QString error;
  try {
    const QString html =
        TencentVideoHtmlBuilder::build(fileId_, appId_, container()->read(videoPlayerAssetsProvider));
    auto initializing = WindowsWebViewImpl::initializeFor(this);
    auto controller = co_await std::move(initializing);
    if (!alive) co_return;
    if (!controller || !controller->view()) throw ServiceError(kUnsupported);
    // Held and announced before the load, so the view can be shown while the HTML is still
    // loading.
    webView_.hold(controller);
    emit changed();
    auto loading = WindowsWebViewImpl::loadHtml(controller, html);
    co_await std::move(loading);
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ 视频播放器加载失败: ") + pellbrook::errorText(e));
    // The log gets the real error, the user one fixed text. Success and failure then meet at the
    // alive check below.
    error = kUnsupported;
  }
  if (!alive) co_return;
  if (error.isEmpty()) {
    setPageStatus(PageStatus::Ready);
  } else {
    showError(friendlyErrorMessage(error));
  }
  emit changed();
}

}  // namespace pellbrook
