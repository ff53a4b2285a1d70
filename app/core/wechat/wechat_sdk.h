#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

namespace pellbrook {

// One answer of WeChat to the app.
struct WechatResponse {
  bool isAuth = false;  // an answer to an authorisation request
  int errorCode = 0;    // 0 is success, -2 refused, -4 cancelled
  std::optional<QString> errorText;
  std::optional<QString> code;  // the authorisation code, on success
};

// The WeChat Open Platform SDK as the app uses it. Calls fail with a
// PlatformError (code "Unassigned WxApi" when no app is registered) or with
// MissingPlatformImplementation where the platform has no SDK.
class WechatSdk : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual QCoro::Task<bool> registerApp(QString appId, QString universalLink) = 0;
  virtual QCoro::Task<bool> isWechatInstalled() = 0;
  // True when the request reached WeChat.
  virtual QCoro::Task<bool> sendAuth(QString scope, QString state) = 0;

 signals:
  void responded(const pellbrook::WechatResponse& response);
};

// The desktop build: WeChat is not offered, every call fails as a missing
// native side and no answer ever comes.
class UnavailableWechatSdk : public WechatSdk {
  Q_OBJECT
 public:
  using WechatSdk::WechatSdk;

  QCoro::Task<bool> registerApp(QString appId, QString universalLink) override;
  QCoro::Task<bool> isWechatInstalled() override;
  QCoro::Task<bool> sendAuth(QString scope, QString state) override;
};

// The process-wide handle, made once.
std::shared_ptr<WechatSdk> wechat();

}  // namespace pellbrook
