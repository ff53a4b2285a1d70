/*
 * Supplies the SDK handle for a platform without WeChat: each call ends in
 * MissingPlatformImplementation naming the method.
 */
#include "core/wechat/wechat_sdk.h"

#include "core/platform/method_channel.h"

namespace pellbrook {
namespace {

const QString kChannel = QStringLiteral("pellbrook/wechat");

}  // namespace

// The unreachable co_return makes this a coroutine, so the exception is kept in the task and
// reaches whoever awaits it, not the plain call.
QCoro::Task<bool> UnavailableWechatSdk::registerApp(QString, QString) {
  throw MissingPlatformImplementation(QStringLiteral("registerApp"), kChannel);
  co_return false;
}

QCoro::Task<bool> UnavailableWechatSdk::isWechatInstalled() {
  throw MissingPlatformImplementation(QStringLiteral("isWeChatInstalled"), kChannel);
  co_return false;
}

QCoro::Task<bool> UnavailableWechatSdk::sendAuth(QString, QString) {
  throw MissingPlatformImplementation(QStringLiteral("sendAuth"), kChannel);
  co_return false;
}

std::shared_ptr<WechatSdk> wechat() {
  static const std::shared_ptr<WechatSdk> handle = std::make_shared<UnavailableWechatSdk>();
  return handle;
}

}  // namespace pellbrook
