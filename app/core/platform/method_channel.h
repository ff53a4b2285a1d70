#pragma once

#include <QString>
#include <QVariant>

#include <functional>

#include <QCoro/QCoroTask>

#include "core/errors/app_error.h"

namespace pellbrook {

// A channel with no native side behind it on this platform: every call fails
// with this, unlike a PlatformError, which the native side itself reports.
class MissingPlatformImplementation : public AppError {
 public:
  MissingPlatformImplementation(QString method, QString channel)
      : AppError(QStringLiteral("No implementation found for method %1 on channel %2").arg(method, channel)) {}
  QString text() const override { return QStringLiteral("MissingPluginException(%1)").arg(message()); }
};

// A named two-way channel to a native component of the app (the phone-maker
// sign-in, the Huawei profile). Values travel as QVariant: maps are
// QVariantMap, lists QVariantList, texts, numbers and bools as such.
class MethodChannel {
 public:
  // Calls from the native side into the app.
  using CallHandler = std::function<QCoro::Task<>(QString method, QVariant arguments)>;

  virtual ~MethodChannel() = default;
  virtual QString name() const = 0;
  // The native side's answer (an invalid QVariant when it answers nothing).
  // Fails with PlatformError (the native side's code and message) or
  // MissingPlatformImplementation.
  virtual QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) = 0;
  virtual void setMethodCallHandler(CallHandler handler) = 0;
};

// The desktop channel: there is no native side, so every call fails with
// MissingPlatformImplementation and nothing ever calls the app.
class UnimplementedMethodChannel : public MethodChannel {
 public:
  explicit UnimplementedMethodChannel(QString name) : name_(std::move(name)) {}
  QString name() const override { return name_; }
  QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) override;
  void setMethodCallHandler(CallHandler handler) override { handler_ = std::move(handler); }

 private:
  QString name_;
  CallHandler handler_;
};

}  // namespace pellbrook
