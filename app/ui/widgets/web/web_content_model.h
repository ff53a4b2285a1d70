#pragma once

#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <QCoro/QCoroTask>

#include "ui/page_model/web_page_model.h"

namespace pellbrook {

// What both web pages share: the address, title and headers they were given,
// the web view they made, and its load as the page's status ("loading" until
// the content has loaded, "error" with kLoadFailedMessage, "ready"). Off the
// record: documents and outside pages keep nothing of the user's.
class WebContentModel : public pellbrook::WebPageModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY argumentsChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY argumentsChanged)
  Q_PROPERTY(QVariantMap headers READ headers WRITE setHeaders NOTIFY argumentsChanged)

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

  QCoro::Task<> loadContent();

 signals:
  void argumentsChanged();

 protected:
  // Logged once the load has gone through.
  virtual QString loadedLogLine() const { return QStringLiteral("✅ Windows WebView 加载成功"); }
  // "重新加载": releases this page's web view and loads again.
  void reload() override;

 private:
  QCoro::Task<> retryLoad();

  QString url_;
  QString title_;
  QVariantMap headers_;
};

}  // namespace pellbrook
