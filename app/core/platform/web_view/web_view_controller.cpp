#include "core/platform/web_view/web_view_controller.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QQmlComponent>
#include <QQmlEngine>

#include "core/errors/app_error.h"
#include "core/platform/web_view/web_engine_setup.h"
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

// The named profiles made so far, kept for the process: the engine allows
// one profile object per storage folder.
QMap<QString, QPointer<QObject>>& namedProfiles() {
  static QMap<QString, QPointer<QObject>> profiles;
  return profiles;
}

QObject* namedProfile(QQmlEngine& engine, const WebViewProfile& spec) {
  const QString key = spec.folder + QLatin1Char('/') + spec.storageName;
  if (QObject* existing = namedProfiles().value(key)) return existing;
  QQmlComponent component(&engine);
  component.setData("import QtWebEngine\nWebEngineProfile { offTheRecord: false }", QUrl());
  QObject* profile = component.beginCreate(engine.rootContext());
  if (!profile) throw PlatformError(QStringLiteral("webview_unavailable"), component.errorString().trimmed());
  const QString root = QDir(spec.folder).filePath(spec.storageName);
  profile->setProperty("storageName", spec.storageName);
  profile->setProperty("persistentStoragePath", root);
  profile->setProperty("cachePath", QDir(root).filePath(QStringLiteral("cache")));
  component.completeCreate();
  QQmlEngine::setObjectOwnership(profile, QQmlEngine::CppOwnership);
  // Outlives every view and engine that uses it; goes with the application.
  profile->setParent(QCoreApplication::instance());
  namedProfiles().insert(key, profile);
  return profile;
}

}  // namespace

WebViewProfile signedInUserWebProfile(const QString& userId, const QString& dataFolder) {
  const QByteArray digest = QCryptographicHash::hash(userId.toUtf8(), QCryptographicHash::Sha256).toHex();
  return {QStringLiteral("user-") + QString::fromLatin1(digest.left(32)),
          QDir(dataFolder).filePath(QStringLiteral("web_profiles"))};
}

QString WebViewController::messageChannelScript(const QString& objectName) {
  QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!library.open(QIODevice::ReadOnly)) {
    throw PlatformError(QStringLiteral("webview_unavailable"), QStringLiteral("qwebchannel.js is missing"));
  }
  const QString name = QString::fromUtf8(QJsonDocument(QJsonArray{objectName}).toJson(QJsonDocument::Compact));
  // Wrapped in a function so the library's names stay out of the page.
  return QStringLiteral("(function(){\n"
                        "if(window!==window.top)return;\n"
                        "var name=%1[0];\n"
                        "if(Object.prototype.hasOwnProperty.call(window,name))return;\n"
                        "var port=null,queue=[];\n"
                        "Object.defineProperty(window,name,{value:Object.freeze({postMessage:function(value){"
                        "if(port)port.postMessage(value);else queue.push(value);}}),"
                        "writable:false,configurable:false,enumerable:false});\n"
                        "if(typeof qt!=='object'||!qt||!qt.webChannelTransport)return;\n")
             .arg(name) +
         QString::fromUtf8(library.readAll()) +
         QStringLiteral("\nnew QWebChannel(qt.webChannelTransport,function(channel){"
                        "port=channel.objects.pellbrookMessagePort;"
                        "var waiting=queue;queue=[];"
                        "for(var i=0;i<waiting.length;++i)port.postMessage(waiting[i]);});\n"
                        "})();");
}

std::shared_ptr<WebViewController> WebViewController::create(QQmlEngine& engine) {
  return create(engine, WebViewOptions{});
}

std::shared_ptr<WebViewController> WebViewController::create(QQmlEngine& engine, WebViewOptions options) {
  std::shared_ptr<WebViewController> controller(new WebViewController());
  controller->navigationPolicy_ = std::move(options.navigationPolicy);
  shareGlContextWithWebEngine();
  const EngineTypeWarningFilter filter;
  QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Pellbrook/core/platform/web_view/WebEngineContent.qml")));
  QObject* object = component.beginCreate(engine.rootContext());
  auto* item = qobject_cast<QQuickItem*>(object);
  if (!item) {
    delete object;
    throw PlatformError(QStringLiteral("webview_unavailable"), component.errorString().trimmed());
  }
  item->setProperty("controller", QVariant::fromValue(static_cast<QObject*>(controller.get())));
  if (!options.profile.isEmpty()) {
    try {
      item->setProperty("profile", QVariant::fromValue(namedProfile(engine, options.profile)));
    } catch (...) {
      component.completeCreate();
      delete item;
      throw;
    }
  }
  if (options.messageChannel) {
    auto* port = new WebMessagePort(controller.get());
    connect(port, &WebMessagePort::posted, controller.get(), &WebViewController::reportMessage);
    item->setProperty("messagePort", QVariant::fromValue(static_cast<QObject*>(port)));
  }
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
  // Waiting scripts end now: nothing answers them any more.
  const auto pendingScripts = std::exchange(pendingScripts_, {});
  for (OneShot<QVariant> pending : pendingScripts) pending.complete(QVariant());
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
  if (mainFrame && allowedHtmlDocument_) {
    // The page loadHtml asked for arrives as a data: address: that one, once.
    const auto document = htmlDataDocument(url);
    if (document && *document == *allowedHtmlDocument_) {
      allowedHtmlDocument_.reset();
      return true;
    }
  }
  // Frames of a page may show its own inline content; nothing else leaves the web.
  const bool inlineFrame =
      !mainFrame && (url.scheme() == QLatin1String("about") || url.scheme() == QLatin1String("data"));
  if (!isAllowedWebAddress(url) && !inlineFrame) {
    LogUtils::log(QStringLiteral("🚫 WebView 拒绝打开非 http(s) 地址: ") + url.toString());
    return false;
  }
  return !navigationPolicy_ || navigationPolicy_(url, mainFrame);
}

void WebViewController::reportLoadStarted(const QUrl& url) { emit loadStarted(url); }

void WebViewController::reportUrl(const QUrl& url) { emit urlChanged(url); }

void WebViewController::reportScriptResult(int id, const QVariant& result) {
  if (auto pending = pendingScripts_.find(id); pending != pendingScripts_.end()) {
    pending->complete(result);
    pendingScripts_.erase(pending);
  }
}

void WebViewController::reportMessage(const QVariant& message) {
  if (message.typeId() == QMetaType::QString) {
    emit webMessage(message.toString());
    return;
  }
  // Anything else is handed on as its JSON text.
  const QJsonValue value = QJsonValue::fromVariant(message);
  const QJsonDocument document = value.isObject()  ? QJsonDocument(value.toObject())
                                 : value.isArray() ? QJsonDocument(value.toArray())
                                                   : QJsonDocument(QJsonArray{value});
  QByteArray text = document.toJson(QJsonDocument::Compact);
  if (!value.isObject() && !value.isArray()) text = text.mid(1, text.size() - 2);  // the lone value
  emit webMessage(QString::fromUtf8(text));
}

QCoro::Task<QVariant> WebViewController::runScript(QString script, std::chrono::milliseconds limit) {
  if (released_ || !view_) throw PlatformError(QStringLiteral("webview_released"), QStringLiteral("web view released"));
  const int id = nextScriptId_++;
  OneShot<QVariant> result;
  pendingScripts_.insert(id, result);
  auto wait = result.wait(limit);
  QMetaObject::invokeMethod(view_.data(), "runScript", Q_ARG(QVariant, id), Q_ARG(QVariant, script));
  QPointer<WebViewController> self(this);
  const std::optional<QVariant> value = co_await wait;
  if (!self || self->released_) {
    throw PlatformError(QStringLiteral("webview_released"), QStringLiteral("web view released"));
  }
  pendingScripts_.remove(id);
  if (!value) throw TimeoutError(QStringLiteral("web page script timed out"));
  co_return *value;
}

void WebViewController::addDocumentCreationScript(const QString& name, const QString& source) {
  if (released_ || !view_) throw PlatformError(QStringLiteral("webview_released"), QStringLiteral("web view released"));
  QMetaObject::invokeMethod(view_.data(), "addDocumentCreationScript", Q_ARG(QVariant, name), Q_ARG(QVariant, source));
}

void WebViewController::denyPopup(const QUrl& url) {
  LogUtils::log(QStringLiteral("🚫 WebView 已阻止弹出窗口: ") + url.toString());
}

void WebViewController::reportLoad(bool succeeded, const QString& error, const QUrl& url) {
  pendingLoad_.complete({succeeded, error});
  if (succeeded) {
    emit loadFinished(url);
  } else {
    emit loadFailed(url, error);
  }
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
