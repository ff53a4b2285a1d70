/*
 * Reads and writes two settings in the shared preferences store, one key each. The save methods
 * never suspend: they write first, and turn a store exception into a ServiceError.
 */
#include "data/services/storage_service.h"

#include "core/errors/app_error.h"
#include "data/providers/preferences_provider.h"

namespace pellbrook {

const state::Provider<std::shared_ptr<StorageService>> storageServiceProvider(
    [](state::Ref& ref) { return std::make_shared<StorageService>(ref.watch(sharedPreferencesProvider)); },
    QStringLiteral("storageServiceProvider"));

bool StorageService::getPrivacyAgreementAccepted() const {
  // A user with no stored choice counts as not having agreed.
  return preferences_->getBool(kPrivacyAgreementAcceptedKey).value_or(false);
}

QCoro::Task<> StorageService::savePrivacyAgreementAccepted(bool accepted) {
  try {
    preferences_->setBool(kPrivacyAgreementAcceptedKey, accepted);
  } catch (const std::exception& e) {
    // Inside a coroutine this is kept in the task and reaches the caller only when the task is
    // awaited.
    throw ServiceError(QStringLiteral("保存隐私同意状态失败: ") + errorText(e));
  }
  co_return;
}

std::optional<QString> StorageService::getThemeMode() const {
  return preferences_->getString(kThemeModeKey);
}

QCoro::Task<> StorageService::saveThemeMode(const QString& name) {
  try {
    preferences_->setString(kThemeModeKey, name);
  } catch (const std::exception& e) {
    throw ServiceError(QStringLiteral("保存主题模式失败: ") + errorText(e));
  }
  co_return;
}

}  // namespace pellbrook
