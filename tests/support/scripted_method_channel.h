#pragma once

#include <QHash>
#include <QStringList>
#include <QVariant>

#include <functional>

#include "core/platform/method_channel.h"

namespace pellbrook::test {

// A channel whose native side is a script: each method answers with a value
// or fails with the error its answer function throws. Records the calls made,
// and lets a test call into the app as the native side would.
class ScriptedMethodChannel : public MethodChannel {
 public:
  using Answer = std::function<QVariant(const QVariant& arguments)>;

  explicit ScriptedMethodChannel(QString name = QStringLiteral("test/channel")) : name_(std::move(name)) {}

  QString name() const override { return name_; }
  QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) override {
    calls << method;
    const auto it = answers.constFind(method);
    if (it == answers.constEnd()) throw MissingPlatformImplementation(method, name_);
    co_return (*it)(arguments);
  }
  void setMethodCallHandler(CallHandler handler) override { handler_ = std::move(handler); }

  // The native side calls the app.
  QCoro::Task<> callApp(const QString& method, const QVariant& arguments) { return handler_(method, arguments); }
  bool hasHandler() const { return static_cast<bool>(handler_); }

  QHash<QString, Answer> answers;
  QStringList calls;

 private:
  QString name_;
  CallHandler handler_;
};

}  // namespace pellbrook::test
