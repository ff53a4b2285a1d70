/*
 * Builds the theme notifier from the watched storage service and applies theme changes in memory
 * before saving their name.
 */
#include "ui/theme/theme_provider.h"

#include "core/errors/app_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

const state::NotifierProvider<ThemeNotifier> themeProvider(
    [](state::Ref& ref) { return std::make_shared<ThemeNotifier>(ref.watch(storageServiceProvider)); },
    QStringLiteral("themeProvider"));

ThemeNotifier::ThemeNotifier(std::shared_ptr<StorageService> storage)
    : storage_(std::move(storage)), state_(createAppTheme(storage_->getThemeMode().value_or(kDefaultThemeName))) {}

// The signal fires before the save, so listeners repaint without waiting for storage.
QCoro::Task<> ThemeNotifier::setTheme(QString name) {
  if (!isThemeName(name)) co_return;
  state_ = createAppTheme(name);
  emit changed();
  // This local copy keeps the storage alive across the suspension, and nothing after it touches
  // the notifier's members.
  auto storage = storage_;
  try {
    co_await storage->saveThemeMode(name);
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ 保存主题失败: ") + errorText(e) + QLatin1Char('\n'));
  }
}

}  // namespace pellbrook
