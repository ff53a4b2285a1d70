#pragma once

#include <QStringList>

#include <functional>
#include <optional>

#include "core/async/one_shot.h"
#include "core/wechat/wechat_sdk.h"

namespace pellbrook::test {

// A WeChat SDK whose answers a test scripts: each call either answers the
// given bool, fails with the error its function throws, or never answers.
// Records every call as "<name>:<arguments>".
class FakeWechatSdk : public WechatSdk {
 public:
  using Answer = std::function<bool()>;

  QCoro::Task<bool> registerApp(QString appId, QString universalLink) override {
    calls << QStringLiteral("register:%1:%2").arg(appId, universalLink);
    co_return co_await answerWith(registerAnswer);
  }
  QCoro::Task<bool> isWechatInstalled() override {
    calls << QStringLiteral("installed");
    co_return co_await answerWith(installedAnswer);
  }
  QCoro::Task<bool> sendAuth(QString scope, QString state) override {
    calls << QStringLiteral("auth:%1:%2").arg(scope, state);
    co_return co_await answerWith(authAnswer);
  }

  void answer(const WechatResponse& response) { emit responded(response); }

  // None: the call never answers.
  std::optional<Answer> registerAnswer = Answer([] { return true; });
  std::optional<Answer> installedAnswer = Answer([] { return true; });
  std::optional<Answer> authAnswer = Answer([] { return true; });
  QStringList calls;

 private:
  static QCoro::Task<bool> answerWith(std::optional<Answer> answer) {
    if (answer) co_return (*answer)();
    OneShot<bool> never;
    auto waiting = never.wait(std::chrono::milliseconds(-1));
    co_await waiting;
    co_return false;
  }
};

}  // namespace pellbrook::test
