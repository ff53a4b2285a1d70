#include "core/platform/web_view/web_view_controller.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include "core/errors/app_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

bool isAllowedWebAddress(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

namespace {

// Qt 6.4's QtWebEngine module registers QWebEngineCertificateError, a value
// type with no default constructor, as a QML type, and Qt's type registration
// warns about that on the module's first import (here, with the first web
// view). The warning concerns Qt's module, not anything this app registers or
// handles (it neither takes nor accepts certificate errors), so that one
// warning is held back while the import runs; every other message passes.
QtMessageHandler outerMessageHandler = nullptr;

void withoutEngineTypeWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QWebEngineCertificateError is neither a QObject"))) {
    return;
  }
  outerMessageHandler(type, context, message);
}

class EngineTypeWarningFilter {
 public:
  EngineTypeWarningFilter() { outerMessageHandler = qInstallMessageHandler(withoutEngineTypeWarning); }
  ~EngineTypeWarningFilter() { qInstallMessageHandler(outerMessageHandler); }
  EngineTypeWarningFilter(const EngineTypeWarningFilter&) = delete;
  EngineTypeWarningFilter& operator=(const EngineTypeWarningFilter&) = delete;
};

}  // namespace

std::shared_ptr<WebViewController> WebViewController::create(QQmlEngine& engine) {
  std::shared_ptr<WebViewController> controller(new WebViewController());
  const EngineTypeWarningFilter filter;
  QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Pellbrook/core/platform/web_view/WebEngineContent.qml")));
  QObject* object = component.beginCreate(engine.rootContext());
  auto* item = qobject_cast<QQuickItem*>(object);
  if (!item) {
    delete object;
    throw PlatformError(QStringLiteral("webview_unavailable"), component.errorString().trimmed());
  }
  item->setProperty("controller", QVariant::fromValue(static_cast<QObject*>(controller.get())));
  component.completeCreate();
  // The controller owns the item; pages only lend it a place to be drawn.
  QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
  controller->view_ = item;
  return controller;
}

WebViewController::~WebViewController() { release(); }

void WebViewController::release() {
  if (released_) return;
  released_ = true;
  pendingLoad_.complete({false, QStringLiteral("web view released")});
  // At once, not later: on shutdown no event loop would run a deferred delete,
  // and the web engine must not outlive the QML engine that made the view.
  delete view_.data();
  emit releasedChanged();
}

namespace {

// The body of a data: address holding an HTML document (as Qt turns a loadHtml
// into one: "data:text/html;charset=UTF-8,<percent-encoded UTF-8>"); none for
// anything else.
std::optional<QByteArray> htmlDataDocument(const QUrl& url) {
  if (url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0) return std::nullopt;
  // The whole address after "data:": a document may hold "?" or "#" that the
  // engine hands back unescaped.
  const QByteArray path = url.toEncoded().mid(5);
  const qsizetype comma = path.indexOf(',');
  if (comma < 0) return std::nullopt;
  const QByteArray type = path.left(comma).toLower();
  if (!type.startsWith("text/html") || type.contains(";base64")) return std::nullopt;
  return QByteArray::fromPercentEncoding(path.mid(comma + 1));
}

}  // namespace

bool WebViewController::allowsNavigation(const QUrl& url, bool mainFrame) const {
  if (isAllowedWebAddress(url)) return true;
  if (mainFrame && allowedHtmlDocument_) {
    // The page loadHtml asked for arrives as a data: address: that one, once.
    const auto document = htmlDataDocument(url);
    if (document && *document == *allowedHtmlDocument_) {
      allowedHtmlDocument_.reset();
      return true;
    }
  }
  // Frames of a page may show its own inline content; nothing else leaves the web.
  if (!mainFrame && (url.scheme() == QLatin1String("about") || url.scheme() == QLatin1String("data"))) return true;
  LogUtils::log(QStringLiteral("🚫 WebView 拒绝打开非 http(s) 地址: ") + url.toString());
  return false;
}

void WebViewController::denyPopup(const QUrl& url) {
  LogUtils::log(QStringLiteral("🚫 WebView 已阻止弹出窗口: ") + url.toString());
}

void WebViewController::reportLoad(bool succeeded, const QString& error, const QUrl&) {
  pendingLoad_.complete({succeeded, error});
}

QCoro::Task<> WebViewController::loadUrl(QUrl url, std::chrono::milliseconds limit) {
  if (!isAllowedWebAddress(url)) throw ServiceError(QStringLiteral("只能打开 http 或 https 地址"));
  if (released_ || !view_) throw PlatformError(QStringLiteral("webview_released"), QStringLiteral("web view released"));
  pendingLoad_ = OneShot<LoadResult>();
  auto wait = pendingLoad_.wait(limit);
  view_->setProperty("url", url);
  const std::optional<LoadResult> result = co_await wait;
  if (!result) throw TimeoutError(QStringLiteral("web page load timed out"));
  if (!result->succeeded) throw ServiceError(result->error.isEmpty() ? QStringLiteral("页面加载失败") : result->error);
}

QCoro::Task<> WebViewController::loadHtml(QString html, std::chrono::milliseconds limit) {
  if (released_ || !view_) throw PlatformError(QStringLiteral("webview_released"), QStringLiteral("web view released"));
  pendingLoad_ = OneShot<LoadResult>();
  auto wait = pendingLoad_.wait(limit);
  allowedHtmlDocument_ = html.toUtf8();
  QMetaObject::invokeMethod(view_.data(), "loadHtml", Q_ARG(QString, html), Q_ARG(QUrl, QUrl()));
  const std::optional<LoadResult> result = co_await wait;
  if (!result) throw TimeoutError(QStringLiteral("web page load timed out"));
  if (!result->succeeded) throw ServiceError(result->error.isEmpty() ? QStringLiteral("页面加载失败") : result->error);
}

}  // namespace pellbrook
