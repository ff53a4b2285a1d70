/*
 * Holds the page's web view through one shared controller. Both replacing a view and disposing of
 * the page go through releaseView, which empties controller_ first and then picks the moment of
 * disposal from disposed_.
 */
#include "ui/page_model/web_page_model.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

#include "core/platform/web_view/web_views.h"
#include "data/storage/app_storage_paths.h"

namespace pellbrook {

WebPageModel::WebPageModel(QObject* parent)
    : PageModel(parent), profileFolder_(AppStoragePaths::writableDataDirectory()) {}

WebPageModel::WebPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QString profileFolder,
                           QObject* parent)
    : PageModel(std::move(container), router, parent), profileFolder_(std::move(profileFolder)) {}

WebPageModel::~WebPageModel() { disposeView(); }

WebViewProfile WebPageModel::profileFor(const QString& userId) const {
  // An empty user id gives the default profile even on a page whose storage is SignedInUser.
  if (webStorage() == WebStorage::OffTheRecord || userId.isEmpty() || profileFolder_.isEmpty()) return {};
  return signedInUserWebProfile(userId, profileFolder_);
}

QCoro::Task<std::shared_ptr<WebViewController>> WebPageModel::createView(WebViewOptions options) {
  options.profile = profileFor({});
  auto creating = WebViews::createFor(this, std::move(options));
  auto controller = co_await std::move(creating);
  co_return controller;
}

void WebPageModel::holdView(std::shared_ptr<WebViewController> controller) {
  releaseView();
  controller_ = std::move(controller);
}

void WebPageModel::releaseView() {
  // Forgotten before it goes: disposing may reach code that asks for the view.
  auto controller = std::exchange(controller_, nullptr);
  if (!controller) return;
  if (disposed_) {
    WebViews::dispose(controller);
    return;
  }
  emit changed();
  // The lambda's copy keeps the controller alive until the timer fires, and the application as
  // context lets it fire even if the page is destroyed meanwhile.
  QTimer::singleShot(0, QCoreApplication::instance(), [controller] { WebViews::dispose(controller); });
}

void WebPageModel::disposeView() {
  // Set before the release, which reads it to choose immediate disposal.
  disposed_ = true;
  releaseView();
}

}  // namespace pellbrook
