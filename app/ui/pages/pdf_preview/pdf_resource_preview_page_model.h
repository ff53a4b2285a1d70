#pragma once

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <QCoro/QCoroTask>

#include "ui/page_model/web_page_model.h"

namespace pellbrook {

// "资料预览": one study material inside the app. An image goes to the
// zoomable viewer and never touches the web view; a PDF is framed in a small
// page in a web view, any other address is loaded there as it is (off the
// record: nothing of a material is kept). When that fails the page offers the
// system browser instead.
class PdfResourcePreviewPageModel : public pellbrook::WebPageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY argumentsChanged)
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY argumentsChanged)
  Q_PROPERTY(QString format READ format WRITE setFormat NOTIFY argumentsChanged)
  Q_PROPERTY(bool isImage READ isImage NOTIFY argumentsChanged)
  // The image viewer's source: the address, once it proved to be a web address.
  Q_PROPERTY(QUrl imageSource READ imageSource NOTIFY changed)
  Q_PROPERTY(bool openedExternally READ openedExternally NOTIFY changed)
  // The error view's headline: that the preview failed, or that the system
  // browser took over; its text is the page's errorText.
  Q_PROPERTY(QString headline READ headline NOTIFY changed)
  Q_PROPERTY(QString browserButtonText READ browserButtonText NOTIFY changed)

 public:
  static inline const QString kUnusableLink = QStringLiteral("预览链接不可用");
  static inline const QString kNoWebView = QStringLiteral("当前设备暂不支持资料预览");
  static inline const QString kLoadFallback = QStringLiteral("预览加载失败，请稍后重试");
  static inline const QString kBrowserFailed = QStringLiteral("无法打开系统浏览器，请返回后点击下载。");
  static constexpr int kBrowserFailedMs = 4000;

  explicit PdfResourcePreviewPageModel(QObject* parent = nullptr);
  // Tests: a model outside QML (no engine: the web view cannot be made).
  PdfResourcePreviewPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QString title,
                              QString url, QString format, QObject* parent = nullptr);
  ~PdfResourcePreviewPageModel() override;

  const QString& title() const { return title_; }
  void setTitle(const QString& title);
  const QString& url() const { return url_; }
  void setUrl(const QString& url);
  const QString& format() const { return format_; }
  void setFormat(const QString& format);

  bool isImage() const;
  QUrl imageSource() const { return imageSource_; }
  bool openedExternally() const { return openedExternally_; }
  QString headline() const;
  QString browserButtonText() const;

  Q_INVOKABLE void openInSystemBrowser();

 signals:
  void argumentsChanged();

 protected:
  void pageReady() override;

 private:
  // Runs once, after the route's entry transition.
  QCoro::Task<> initialize();
  void fail(const QString& text);

  QString title_;
  QString url_;
  QString format_;
  QUrl imageSource_;
  bool openedExternally_ = false;
};

}  // namespace pellbrook
