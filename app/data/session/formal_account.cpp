#include "data/session/formal_account.h"

#include "core/errors/app_error.h"
#include "data/services/secure_storage_service.h"
#include "utils/log_utils.h"

namespace pellbrook {

bool isFormalAccount(const std::optional<User>& user, bool guestSession) {
  return !guestSession && user && !user->nickname.trimmed().isEmpty();
}

QCoro::Task<bool> readGuestSessionFlag() {
  try {
    auto reading = SecureStorageService::isGuest();
    co_return co_await reading;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("读取游客状态失败: ") + pellbrook::errorText(e));
  }
  co_return false;
}

}  // namespace pellbrook
