#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/async/one_shot.h"
#include "core/platform/method_channel.h"

namespace pellbrook {

struct HuaweiProfileAuthorization {
  QString authorizationCode;
  QString openId;
  QString unionId;
  QString nickName;
  QString avatarUrl;

  bool isComplete() const { return !authorizationCode.isEmpty() && !openId.isEmpty() && !unionId.isEmpty(); }
  // Each field is the map's value of the same key as trimmed text (empty when missing).
  static HuaweiProfileAuthorization fromPayload(const std::optional<QVariantMap>& map);

  friend bool operator==(const HuaweiProfileAuthorization&, const HuaweiProfileAuthorization&) = default;
};

inline const QString kHuaweiProfileChannel = QStringLiteral("tech.ambervale.pellbrook/huaweiProfile");

// Asks the OpenHarmony Huawei account component for the user's profile. One
// request at a time; the component answers through calls into the app.
class HuaweiProfileAuthorizer {
 public:
  using IsSupported = std::function<bool()>;

  // The process-wide authorizer on the desktop channel (never supported here).
  static HuaweiProfileAuthorizer& instance();

  HuaweiProfileAuthorizer(std::shared_ptr<MethodChannel> channel, IsSupported isSupported);
  HuaweiProfileAuthorizer(const HuaweiProfileAuthorizer&) = delete;
  HuaweiProfileAuthorizer& operator=(const HuaweiProfileAuthorizer&) = delete;

  // The profile; none when the user cancelled or the platform has no such component.
  QCoro::Task<std::optional<HuaweiProfileAuthorization>> authorize();

  // A call from the native side.
  QCoro::Task<> handleNativeCall(QString method, QVariant arguments);

  static std::optional<QVariantMap> parsePayload(const QVariant& arguments);
  static std::optional<qint64> parseCode(const QVariant& value);
  static QString extractMessage(const QVariant& arguments);

 private:
  // Either a profile (none: cancelled) or a failure message.
  struct Outcome {
    std::optional<HuaweiProfileAuthorization> authorization;
    std::optional<QString> failure;
  };

  std::shared_ptr<MethodChannel> channel_;
  IsSupported isSupported_;
  std::optional<OneShot<Outcome>> pending_;
};

}  // namespace pellbrook
