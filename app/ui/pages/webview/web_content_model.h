#pragma once

#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <QCoro/QCoroTask>

#include "core/platform/web_view/shared_web_view_slot.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// What both web pages share: the address, title and headers they were given,
// the web view they made, and its load as the page's status ("loading" until
// the content has loaded, "error" with kLoadFailedMessage, "ready"). Each page makes
// its own controller through the shared web view and releases exactly that
// one when it closes.
class WebContentModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY argumentsChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY argumentsChanged)
  Q_PROPERTY(QVariantMap headers READ headers WRITE setHeaders NOTIFY argumentsChanged)
  Q_PROPERTY(QQuickItem* webView READ webView NOTIFY changed)

 public:
  static inline const QString kLoadFailedMessage = QStringLiteral("内容暂时无法打开，请稍后重试。");

  explicit WebContentModel(QObject* parent = nullptr);
  ~WebContentModel() override;

  const QString& url() const { return url_; }
  void setUrl(const QString& url);
  const QString& title() const { return title_; }
  void setTitle(const QString& title);
  const QVariantMap& headers() const { return headers_; }
  void setHeaders(const QVariantMap& headers);

  QQuickItem* webView() const;
  const std::shared_ptr<WebViewController>& controller() const { return webView_.controller(); }

  QCoro::Task<> loadContent();

 signals:
  void argumentsChanged();
  void changed();

 protected:
  // Logged once the load has gone through.
  virtual QString loadedLogLine() const { return QStringLiteral("✅ Windows WebView 加载成功"); }
  // "重新加载": releases this page's web view and loads again.
  void reload() override;
  void releaseWebView();

 private:
  QCoro::Task<> retryLoad();

  QString url_;
  QString title_;
  QVariantMap headers_;
  SharedWebViewSlot webView_;
};

}  // namespace pellbrook
