/*
 * Supplies what a hosted web page works with: a way to make views, a source of frames, the route
 * entry and the window. Changing either of the last two emits configured, and releaseController
 * cuts the page's connections before the view goes.
 */
#include "ui/page_model/hosted_web_page_model.h"

#include <QQmlEngine>

#include <utility>

#include "core/platform/web_view/web_views.h"

namespace pellbrook {

HostedWebPageModel::HostedWebPageModel(QObject* parent) : WebPageModel(parent), frames_(eventLoopFrameScheduler()) {
  // The guarded pointer makes a call after the page is gone pass a null engine, not a dangling
  // one.
  factory_ = [owner = QPointer<QObject>(this)](WebViewOptions options) {
    return WebViews::create(owner ? qmlEngine(owner.data()) : nullptr, std::move(options));
  };
}

HostedWebPageModel::HostedWebPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                       ControllerFactory factory, FrameScheduler frames, QString profileFolder,
                                       QObject* parent)
    : WebPageModel(std::move(container), router, std::move(profileFolder), parent),
      factory_(std::move(factory)),
      frames_(std::move(frames)) {}

void HostedWebPageModel::setEntryId(int id) {
  if (entryId_ == id) return;
  entryId_ = id;
  updatePopInterceptor();
  emit configured();
}

void HostedWebPageModel::setWindow(QQuickWindow* window) {
  if (window_ == window) return;
  window_ = window;
  // Setting the window back to null keeps the previous scheduler.
  if (window) frames_ = windowFrameScheduler(window);
  emit configured();
}

void HostedWebPageModel::releaseController() {
  for (const auto& connection : std::exchange(subscriptions_, {})) disconnect(connection);
  releaseView();
}

}  // namespace pellbrook
