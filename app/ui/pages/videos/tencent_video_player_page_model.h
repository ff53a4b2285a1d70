#pragma once

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <QCoro/QCoroTask>

#include "core/platform/web_view/shared_web_view_slot.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// The player page: the cloud-VOD web player, in a page built here, in the
// shared web view the page holds from its start until it is left.
class TencentVideoPlayerPageModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString fileId READ fileId WRITE setFileId NOTIFY argumentsChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY argumentsChanged)
  Q_PROPERTY(QString appId READ appId WRITE setAppId NOTIFY argumentsChanged)
  Q_PROPERTY(QQuickItem* webView READ webView NOTIFY changed)

 public:
  static inline const QString kUnsupported = QStringLiteral("当前设备暂不支持视频播放");

  explicit TencentVideoPlayerPageModel(QObject* parent = nullptr);
  ~TencentVideoPlayerPageModel() override;

  const QString& fileId() const { return fileId_; }
  void setFileId(const QString& fileId);
  const QString& title() const { return title_; }
  void setTitle(const QString& title);
  const QString& appId() const { return appId_; }
  void setAppId(const QString& appId);
  QQuickItem* webView() const { return webView_.view(); }
  const std::shared_ptr<WebViewController>& controller() const { return webView_.controller(); }

 signals:
  void argumentsChanged();
  void changed();

 protected:
  void pageReady() override;

 private:
  QCoro::Task<> start();

  QString fileId_;
  QString title_;
  QString appId_;
  SharedWebViewSlot webView_;
};

}  // namespace pellbrook
