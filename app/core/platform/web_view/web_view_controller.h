#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/async/one_shot.h"

class QQmlEngine;

namespace pellbrook {

// Only these addresses are ever loaded in a web view: http and https with a host.
bool isAllowedWebAddress(const QUrl& url);

// One embedded web view (QtWebEngine): the view item and its loads. Popups
// are denied and navigations to anything but http/https are refused.
class WebViewController : public QObject {
  Q_OBJECT
 public:
  // The view item made in `engine`; throws PlatformError when the web
  // engine cannot make one.
  static std::shared_ptr<WebViewController> create(QQmlEngine& engine);
  ~WebViewController() override;

  // The item that shows the content; null once released.
  QQuickItem* view() const { return view_; }
  bool released() const { return released_; }

  // Loads `url` and completes when the page has loaded. Throws ServiceError
  // for an address that is not allowed, a failed load or `limit` passing.
  QCoro::Task<> loadUrl(QUrl url, std::chrono::milliseconds limit);
  // Shows `html` as the page and completes when it has loaded. Its own data:
  // address is let through once; every other data: page stays refused.
  QCoro::Task<> loadHtml(QString html, std::chrono::milliseconds limit);
  // Frees the view item. Safe to call more than once.
  void release();

  // From the view item.
  Q_INVOKABLE bool allowsNavigation(const QUrl& url, bool mainFrame) const;
  Q_INVOKABLE void reportLoad(bool succeeded, const QString& error, const QUrl& url);
  Q_INVOKABLE void denyPopup(const QUrl& url);

 signals:
  void releasedChanged();

 private:
  WebViewController() = default;
  struct LoadResult {
    bool succeeded = false;
    QString error;
  };

  QPointer<QQuickItem> view_;
  OneShot<LoadResult> pendingLoad_;
  // The document loadHtml was just asked for, until its navigation passed.
  mutable std::optional<QByteArray> allowedHtmlDocument_;
  bool released_ = false;
};

}  // namespace pellbrook
