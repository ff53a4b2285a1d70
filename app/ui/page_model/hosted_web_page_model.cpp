#include "ui/page_model/hosted_web_page_model.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QTimer>

#include <utility>

#include "core/errors/app_error.h"

namespace pellbrook {
namespace {

QCoro::Task<std::shared_ptr<WebViewController>> createInEngineOf(QPointer<QObject> owner, WebViewOptions options) {
  QQmlEngine* engine = owner ? qmlEngine(owner.data()) : nullptr;
  if (!engine) throw PlatformError(QStringLiteral("webview_unavailable"), QStringLiteral("no QML engine"));
  co_return WebViewController::create(*engine, std::move(options));
}

}  // namespace

HostedWebPageModel::HostedWebPageModel(QObject* parent) : PageModel(parent), frames_(eventLoopFrameScheduler()) {
  factory_ = [owner = QPointer<QObject>(this)](WebViewOptions options) {
    return createInEngineOf(owner, std::move(options));
  };
}

HostedWebPageModel::HostedWebPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                       ControllerFactory factory, FrameScheduler frames, QObject* parent)
    : PageModel(std::move(container), router, parent), factory_(std::move(factory)), frames_(std::move(frames)) {}

void HostedWebPageModel::setEntryId(int id) {
  if (entryId_ == id) return;
  entryId_ = id;
  updatePopInterceptor();
  emit configured();
}

void HostedWebPageModel::setWindow(QQuickWindow* window) {
  if (window_ == window) return;
  window_ = window;
  if (window) frames_ = windowFrameScheduler(window);
  emit configured();
}

void HostedWebPageModel::releaseController() {
  for (const auto& connection : std::exchange(subscriptions_, {})) disconnect(connection);
  auto controller = std::exchange(controller_, nullptr);
  if (!controller) return;
  if (disposed_) {
    controller->release();
    return;
  }
  emit changed();
  QTimer::singleShot(0, QCoreApplication::instance(), [controller] { controller->release(); });
}

}  // namespace pellbrook
