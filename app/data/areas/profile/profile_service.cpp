/*
 * Binds a guest account to a phone number, reads the server's data counts and asks the server to
 * erase the user's data. Each method sends a request through one of two API services and then
 * judges the reply. Binding and resetting report trouble by throwing, while the statistics path
 * logs it and returns lines without counts.
 */
#include "data/areas/profile/profile_service.h"

#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "data/api/reply_reading.h"
#include "data/areas/profile/user_api_service.h"
#include "data/session/auth_api_service.h"
#include "data/storage/secure_storage_service.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

struct OnlineCount {
  const char* label;
  const char* key;
};

constexpr OnlineCount kOnlineCounts[] = {
    {"答题记录（在线）", "answerCount"},
    {"考试记录（在线）", "examCount"},
    {"笔记（在线）", "commentCount"},
    {"收藏（在线）", "favoriteCount"},
};

// "ver" as an integer: a number is cut, a text is parsed.
std::optional<qint64> verOf(const Json& body) {
  const Json* ver = presentField(body, "ver");
  return ver ? lenientInteger(*ver) : std::nullopt;
}

}  // namespace

// The loop runs even when the reply is not a success, so callers get the same four lines in the
// same order, just without counts.
ResetStatistics onlineStatisticsFrom(const Json& reply) {
  ResetStatistics out;
  const bool yes = succeeded(reply);
  const Json data = replyData(reply);
  for (const auto& c : kOnlineCounts) {
    std::optional<qint64> count;
    if (yes) {
      try {
        // The cast cuts fractions, so 12.7 becomes 12. A value of the wrong kind is caught inside
        // the loop and costs only its own line, not the ones after it.
        if (const auto n = strictReal(data, c.key)) count = static_cast<qint64>(*n);
      } catch (const JsonFieldError&) {
        LogUtils::log(QStringLiteral("加载在线统计失败: %1 不是数字").arg(QString::fromLatin1(c.key)));
      }
    }
    out.push_back({QString::fromUtf8(c.label), count});
  }
  if (!yes) LogUtils::log(QStringLiteral("加载在线统计失败: ") + serverMessage(reply, QStringLiteral("服务器未返回统计")));
  return out;
}

QCoro::Task<> ProfileService::bindGuestAccount(QString phone, QString password) {
  auto readDevice = SecureStorageService::getDeviceId();
  const QString deviceId = co_await std::move(readDevice);
  if (deviceId.isEmpty()) throw ServiceError(QStringLiteral("设备信息获取失败，请重启应用后重试"));
  // bindPhone is given device id, password, phone, whereas this method takes the phone first. They
  // are all strings, so a swap would still compile.
  auto request = auth_->bindPhone(deviceId, password, phone);
  const ApiResponse reply = co_await std::move(request);
  const Json body = requireSucceededOrCodeZero(reply.data, QStringLiteral("绑定失败"));
  const auto access = lenientText(body, "access_token");
  const auto refresh = lenientText(body, "refresh_token");
  if (!access || access->isEmpty() || !refresh || refresh->isEmpty()) {
    throw ServiceError(QStringLiteral("绑定成功响应缺少登录凭据"));
  }
  // Nothing is stored before both checks passed; then in this order.
  co_await SecureStorageService::saveAuthTokens(*access, *refresh);
  // sid and ver are optional: when the reply lacks one, this method leaves the stored value
  // untouched.
  if (const auto sid = lenientText(body, "sid"); sid && !sid->isEmpty()) co_await SecureStorageService::saveSid(*sid);
  if (const auto ver = verOf(body)) co_await SecureStorageService::saveVer(*ver);
  // Comes last so that a save that throws leaves the guest flag unchanged, although the tokens may
  // already be stored by then.
  co_await SecureStorageService::saveIsGuest(false);
}

QCoro::Task<ResetStatistics> ProfileService::onlineStatistics() {
  // Stays a null JSON value if the request throws, which onlineStatisticsFrom then turns into four
  // unknown counts.
  Json reply;
  try {
    auto asking = user_->getDataStats();
    reply = (co_await asking).data;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("加载在线统计失败: ") + errorText(e));
  }
  co_return onlineStatisticsFrom(reply);
}

// Returning normally means that the server agreed. Refusals and transport errors both leave as
// exceptions, and resetUserData relies on that before it clears local records.
QCoro::Task<> ProfileService::resetServerData() {
  auto asking = user_->resetData();
  const Json reply = (co_await asking).data;
  requireSucceeded(reply, QStringLiteral("服务器未能重置数据"));
}

const state::Provider<std::shared_ptr<ProfileService>> profileServiceProvider(
    [](state::Ref& ref) {
      return std::make_shared<ProfileService>(ref.watch(authApiServiceProvider), ref.watch(userApiServiceProvider));
    },
    QStringLiteral("profileServiceProvider"));

}  // namespace pellbrook
