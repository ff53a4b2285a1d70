/*
 * Runs phone login and guest binding through one shared coroutine. The server's reply is stored as
 * credentials first, then the user is read, committed, cached and handed to background analytics.
 * Between these steps it checks that the holder still exists and that no newer sign-in or sign-out
 * has begun. An overtaken attempt returns without an error, so normal completion does not prove
 * that this user was signed in.
 */
#include "data/session/current_user_provider.h"

#include "core/async/guard.h"
#include "core/errors/app_error.h"
#include "data/session/auth_service.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/current_user_internal.h"
#include "data/session/guest_account_upgrade.h"

// Sign-in and binding with a phone number and a password.

namespace pellbrook {

using namespace current_user_internal;

QCoro::Task<> CurrentUserNotifier::login(QString phone, QString password) {
  co_await signInByPhone(std::move(phone), std::move(password), /*bind=*/false);
}

QCoro::Task<> CurrentUserNotifier::bindPhone(QString phone, QString password) {
  co_await signInByPhone(std::move(phone), std::move(password), /*bind=*/true);
}

QCoro::Task<> CurrentUserNotifier::signInByPhone(QString phone, QString password, bool bind) {
  auto alive = guardOf(this);
  const QString what = bind ? QStringLiteral("PHONE bind") : QStringLiteral("PHONE login");
  const int epoch = beginSessionEpoch(what + QStringLiteral(" start"));
  const auto stage = [&](const char* name) { return what + QLatin1Char(' ') + QLatin1String(name); };
  std::exception_ptr failure;
  try {
    const QString deviceId = co_await SecureStorageService::getDeviceId();
    if (!alive) co_return;
    auto service = authService();
    Json reply;
    if (bind) {
      // Only a binding needs the device id; a login sends even an empty one. The throw lands in
      // the outer catch.
      if (deviceId.isEmpty()) throw ServiceError(QStringLiteral("绑定手机号失败: 设备信息不可用"));
      reply = co_await service->bindPhone(deviceId, password, phone);
    } else {
      reply = co_await service->loginPhone(phone, password, deviceId);
    }
    // If this attempt holds epoch 4 and a logout takes 5 during the call, the reply is dropped
    // before its tokens are stored.
    if (!alive || !isSessionEpochActive(epoch, stage("after auth"))) co_return;

    co_await persistAuthSession(reply, QStringLiteral("PHONE"));
    if (!alive || !isSessionEpochActive(epoch, stage("after persist"))) co_return;
    if (!bind) {
      const auto refresh = co_await SecureStorageService::getRefreshToken();
      if (!alive) co_return;
      log(QStringLiteral("🔑 Saved refresh token: ") + presence(refresh, "missing"));
    }

    const User user = co_await service->getUserInfo();
    if (!alive || !isSessionEpochActive(epoch, stage("after getUserInfo"))) co_return;
    if (bind) {
      // The guest's local data follows the account; the binding stands even when it cannot.
      try {
        // Runs before the commit, so listeners woken by setState come after the move has finished
        // or failed.
        auto upgrade = ref_->read(guestAccountUpgradeProvider);
        co_await upgrade->moveGuestData(deviceId, user.id);
      } catch (const std::exception& e) {
        log(QStringLiteral("⚠️ [UserProvider] 游客数据迁移失败: ") + errorText(e));
      }
      if (!alive || !isSessionEpochActive(epoch, stage("after guest data"))) co_return;
    }
    setState(user);
    co_await collaborators_.saveUser(user);
    if (!alive || !isSessionEpochActive(epoch, stage("after saveUser"))) co_return;
    schedulePostLoginWarmup(user, epoch, QStringLiteral("PHONE"));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  // Even a failed saveUser undoes the commit above. An overtaken attempt leaves the newer one's
  // state alone, but its caller still gets the error.
  if (alive && isSessionEpochActive(epoch, stage("error"))) setState(std::nullopt);
  std::rethrow_exception(failure);
}

}  // namespace pellbrook
