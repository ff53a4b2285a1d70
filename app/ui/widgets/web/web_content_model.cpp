/*
 * Loads a web address into a view held by the page and turns the outcome into the page's status.
 * The setters only store their values and announce them; loadContent reads them when it runs, so
 * they start no load themselves. A reload goes back to the loading state, releases the old view
 * and then runs loadContent again.
 */
#include "ui/widgets/web/web_content_model.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "core/platform/web_view/web_views.h"
#include "utils/log_utils.h"

namespace pellbrook {

WebContentModel::WebContentModel(QObject* parent) : WebPageModel(parent) {}

WebContentModel::~WebContentModel() = default;

void WebContentModel::setUrl(const QString& url) {
  if (url_ == url) return;
  url_ = url;
  emit argumentsChanged();
}

void WebContentModel::setTitle(const QString& title) {
  if (title_ == title) return;
  title_ = title;
  emit argumentsChanged();
}

void WebContentModel::setHeaders(const QVariantMap& headers) {
  if (headers_ == headers) return;
  headers_ = headers;
  emit argumentsChanged();
}

QCoro::Task<> WebContentModel::loadContent() {
  auto alive = guardOf(this);
  LogUtils::log(QStringLiteral("🪟 Windows WebView 初始化中: ") + url_);
  if (!headers_.isEmpty()) {
    LogUtils::log(QStringLiteral("⚠️ Windows WebView 当前不支持自定义请求头，将忽略: ") +
                  QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(headers_)).toJson(QJsonDocument::Compact)));
  }
  QString error;
  try {
    auto initializing = createView();
    auto controller = co_await std::move(initializing);
    // The page may be destroyed while the view is being made, so its members must not be touched
    // before this check.
    if (!alive) co_return;
    if (controller) {
      holdView(controller);  // a retry's earlier view goes
      emit changed();  // the view is there; the loading view stays over it
      auto loading = WebViews::loadUrl(controller, QUrl(url_));
      co_await std::move(loading);
      LogUtils::log(loadedLogLine());
    } else {
      LogUtils::log(QStringLiteral("⚠️ Windows WebView 初始化失败"));
      error = kLoadFailedMessage;
    }
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ Windows WebView 初始化异常: ") + pellbrook::errorText(e));
    error = kLoadFailedMessage;
  }
  if (!alive) co_return;
  // An empty error means the load went through. A null view and an exception both end in Error
  // with the same message and differ only in the log.
  setPageStatus(error.isEmpty() ? PageStatus::Ready : PageStatus::Error, error);
  emit changed();
}

void WebContentModel::reload() { launch(retryLoad(), QStringLiteral("网页重新加载")); }

QCoro::Task<> WebContentModel::retryLoad() {
  // The loading state is announced before the old view is released.
  showLoading();
  emit changed();
  releaseView();
  auto loading = loadContent();
  co_await std::move(loading);
}

}  // namespace pellbrook
