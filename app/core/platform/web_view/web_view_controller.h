#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>

#include <QHash>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/async/one_shot.h"

class QQmlEngine;

namespace pellbrook {

// Only these addresses are ever loaded in a web view: http and https with a host.
bool isAllowedWebAddress(const QUrl& url);

// Where a web view keeps its storage (local storage, cookies, cache) beyond
// the process: a named profile under `folder`. One profile object per name is
// made and kept for the rest of the process, so two views of one name share it.
struct WebViewProfile {
  QString storageName{};
  QString folder{};
  bool isEmpty() const { return storageName.isEmpty(); }
};

// The profile of one signed-in user under `dataFolder`: its name comes from a
// hash of the user id, so the folder never shows the id itself.
WebViewProfile signedInUserWebProfile(const QString& userId, const QString& dataFolder);

// How a view is made. The defaults give the off-the-record view of the
// generic pages.
struct WebViewOptions {
  // Asked for every navigation that passes the address check (http/https, or
  // inline content in a frame); false refuses it.
  std::function<bool(const QUrl& url, bool mainFrame)> navigationPolicy{};
  // Empty: the engine's default profile, whose storage dies with the process.
  WebViewProfile profile{};
  // Pages can post texts to the app through a message channel (see
  // messageChannelScript); each arrives as webMessage().
  bool messageChannel = false;
};

// The one object a page reaches through the message channel: it can post and
// do nothing else.
class WebMessagePort : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  Q_INVOKABLE void postMessage(const QVariant& message) { emit posted(message); }
 signals:
  void posted(const QVariant& message);
};

// One embedded web view (QtWebEngine): the view item and its loads. Popups
// are denied and navigations to anything but http/https are refused.
class WebViewController : public QObject {
  Q_OBJECT
 public:
  // The view item made in `engine`; throws PlatformError when the web
  // engine cannot make one.
  static std::shared_ptr<WebViewController> create(QQmlEngine& engine);
  static std::shared_ptr<WebViewController> create(QQmlEngine& engine, WebViewOptions options);

  // A script to add at document creation that defines
  // `window.<objectName>.postMessage(text)` over the view's message channel.
  // Calls made before the channel connects are queued and sent once it does.
  // It defines the object once per document and only in the top frame.
  static QString messageChannelScript(const QString& objectName);
  ~WebViewController() override;

  // The item that shows the content; null once released.
  QQuickItem* view() const { return view_; }
  bool released() const { return released_; }

  // Loads `url` and completes when the page has loaded. Throws ServiceError
  // for an address that is not allowed, a failed load or `limit` passing.
  QCoro::Task<> loadUrl(QUrl url, std::chrono::milliseconds limit);
  // Runs `script` in the top frame's main world and yields its value (an
  // undefined or non-serialisable value: an invalid QVariant). Throws
  // TimeoutError when `limit` passes first, PlatformError once released.
  QCoro::Task<QVariant> runScript(QString script, std::chrono::milliseconds limit);
  // Runs `source` at the creation of every later document, in the main world
  // of the top frame only (not in sub-frames).
  void addDocumentCreationScript(const QString& name, const QString& source);
  // Shows `html` as the page and completes when it has loaded. Its own data:
  // address is let through once; every other data: page stays refused.
  QCoro::Task<> loadHtml(QString html, std::chrono::milliseconds limit);
  // Frees the view item. Safe to call more than once.
  void release();

  // From the view item.
  Q_INVOKABLE bool allowsNavigation(const QUrl& url, bool mainFrame) const;
  Q_INVOKABLE void reportLoad(bool succeeded, const QString& error, const QUrl& url);
  Q_INVOKABLE void denyPopup(const QUrl& url);
  Q_INVOKABLE void reportLoadStarted(const QUrl& url);
  Q_INVOKABLE void reportUrl(const QUrl& url);
  Q_INVOKABLE void reportScriptResult(int id, const QVariant& result);
  Q_INVOKABLE void reportMessage(const QVariant& message);

 signals:
  void releasedChanged();
  // Events of the top frame, in the order they happen.
  void urlChanged(const QUrl& url);
  void loadStarted(const QUrl& url);
  void loadFinished(const QUrl& url);
  void loadFailed(const QUrl& url, const QString& error);
  // A text a page posted through the message channel.
  void webMessage(const QString& message);

 private:
  WebViewController() = default;
  struct LoadResult {
    bool succeeded = false;
    QString error;
  };

  QPointer<QQuickItem> view_;
  OneShot<LoadResult> pendingLoad_;
  QHash<int, OneShot<QVariant>> pendingScripts_;
  int nextScriptId_ = 1;
  std::function<bool(const QUrl&, bool)> navigationPolicy_;
  // The document loadHtml was just asked for, until its navigation passed.
  mutable std::optional<QByteArray> allowedHtmlDocument_;
  bool released_ = false;
};

}  // namespace pellbrook
