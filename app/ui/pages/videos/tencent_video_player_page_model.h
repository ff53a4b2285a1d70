#pragma once

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <QCoro/QCoroTask>

#include "ui/page_model/web_page_model.h"

namespace pellbrook {

// The player page: the cloud-VOD web player, in a page built here, in a web
// view the page holds from its start until it is left (off the record: the
// player keeps nothing of the user's).
class TencentVideoPlayerPageModel : public pellbrook::WebPageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString fileId READ fileId WRITE setFileId NOTIFY argumentsChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY argumentsChanged)
  Q_PROPERTY(QString appId READ appId WRITE setAppId NOTIFY argumentsChanged)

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

 signals:
  void argumentsChanged();

 protected:
  void pageReady() override;

 private:
  QCoro::Task<> start();

  QString fileId_;
  QString title_;
  QString appId_;
};

}  // namespace pellbrook
