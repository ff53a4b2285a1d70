#include "ui/providers/practice_swipe_paging_provider.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"

namespace pellbrook {

const state::FutureProvider<std::shared_ptr<SettingsKeyValueStore>> settingsKeyValueStoreProvider(
    [](state::Ref&) -> QCoro::Task<std::shared_ptr<SettingsKeyValueStore>> {
      throw PlatformError(QStringLiteral("the user database's key-value table is not available"));
      co_return std::shared_ptr<SettingsKeyValueStore>();
    },
    QStringLiteral("settingsKeyValueStoreProvider"));

const state::FutureProvider<std::shared_ptr<PracticeSwipePagingNotifier>> practiceSwipePagingNotifierProvider(
    [](state::Ref& ref) -> QCoro::Task<std::shared_ptr<PracticeSwipePagingNotifier>> {
      auto& container = ref.container();
      std::shared_ptr<SettingsKeyValueStore> store =
          co_await state::awaitFuture(container, settingsKeyValueStoreProvider);
      co_return std::make_shared<PracticeSwipePagingNotifier>(std::move(store));
    },
    QStringLiteral("practiceSwipePagingNotifierProvider"));

const state::NotifierProvider<PracticeSwipePagingNotifier> practiceSwipePagingSettingProvider(
    [](state::Ref& ref) {
      auto loaded = ref.watch(practiceSwipePagingNotifierProvider);
      if (loaded.hasData()) return loaded.value();
      return std::make_shared<PracticeSwipePagingNotifier>(nullptr);
    },
    QStringLiteral("practiceSwipePagingSettingProvider"));

PracticeSwipePagingNotifier::PracticeSwipePagingNotifier(std::shared_ptr<SettingsKeyValueStore> keyValueService)
    : keyValueService_(std::move(keyValueService)) {
  if (keyValueService_) launch(loadInitialState(), QStringLiteral("读取翻页设置"));
}

void PracticeSwipePagingNotifier::setState(bool value) {
  if (state_ == value) return;
  state_ = value;
  emit changed();
}

QCoro::Task<> PracticeSwipePagingNotifier::loadInitialState() {
  auto alive = guardOf(this);
  const int generation = loadGeneration_;
  auto store = keyValueService_;
  std::optional<QString> stored = co_await store->getValue(kKey);
  if (!alive || generation != loadGeneration_) co_return;
  setState(stored != QStringLiteral("0"));
}

QCoro::Task<> PracticeSwipePagingNotifier::setEnabled(bool enabled) {
  if (!keyValueService_ || enabled == state_) co_return;
  ++loadGeneration_;
  setState(enabled);
  auto store = keyValueService_;
  co_await store->insertOrUpdate(kKey, enabled ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace pellbrook
