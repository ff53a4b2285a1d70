#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/async/one_shot.h"
#include "core/state/provider.h"
#include "core/wechat/wechat_sdk.h"
#include "data/session/wechat_config_api_service.h"

namespace pellbrook {

// The WeChat app configuration from the server (or the built-in defaults) and
// its registration with the WeChat SDK. Never fails: a failed registration is
// an answer of false, and the next call tries again.
class WechatConfigService : public QObject {
  Q_OBJECT
 public:
  struct Defaults {
    QString wxAppId;        // the build's WeChat app id
    QString universalLink;  // the API server's origin with the path "/ql/"
    QString apiPrefix = QStringLiteral("v1/WxAppOpen");

    static Defaults fromBuild();
  };

  // The build's defaults and a 5 s limit on each SDK call.
  WechatConfigService(std::shared_ptr<WechatConfigApiService> api, std::shared_ptr<WechatSdk> sdk);
  WechatConfigService(std::shared_ptr<WechatConfigApiService> api, std::shared_ptr<WechatSdk> sdk, Defaults defaults,
                      std::chrono::milliseconds sdkTimeout = std::chrono::seconds(5));

  // True once registered. Callers that arrive while a run is under way share
  // it (also with `force`).
  QCoro::Task<bool> initialize(bool force = false);
  QCoro::Task<bool> reinitialize() { return initialize(true); }

  const std::optional<QString>& wxAppId() const { return wxAppId_; }
  const std::optional<QString>& universalLink() const { return universalLink_; }
  const std::optional<QString>& apiPrefix() const { return apiPrefix_; }
  bool registered() const { return registered_; }

  // The error's text for a log line; network-like failures read "网络暂时不可用".
  static QString wechatErrorMessage(const std::exception& error);

 private:
  struct Run {
    bool done = false;
    bool result = false;
    std::vector<OneShot<bool>> waiters;
  };

  QCoro::Task<> drive(std::shared_ptr<Run> run);
  QCoro::Task<bool> initializeInternal();
  QCoro::Task<bool> registerWithDefaults();
  QCoro::Task<bool> registerSdk();

  std::shared_ptr<WechatConfigApiService> api_;
  std::shared_ptr<WechatSdk> sdk_;
  Defaults defaults_;
  std::chrono::milliseconds sdkTimeout_;
  std::optional<QString> wxAppId_;
  std::optional<QString> universalLink_;
  std::optional<QString> apiPrefix_;
  bool registered_ = false;
  std::shared_ptr<Run> running_;
};

// One per provider container, on the shared API client and the process-wide SDK.
extern const state::Provider<std::shared_ptr<WechatConfigService>> wechatConfigServiceProvider;

}  // namespace pellbrook
