#include "ui/providers/practice_swipe_paging_provider.h"

#include "data/models/user_data_models.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/user_data/key_value_service_sqlite.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"

namespace pellbrook {

namespace {
// The user database's key_value table as the settings see it.
class UserDatabaseSettingsStore final : public SettingsKeyValueStore {
 public:
  explicit UserDatabaseSettingsStore(std::shared_ptr<KeyValueServiceSqlite> service)
      : service_(std::move(service)) {}
  QCoro::Task<std::optional<QString>> getValue(QString key) override {
    auto service = service_;
    std::optional<KeyValue> row = co_await service->getById(std::move(key));
    if (!row) co_return std::nullopt;
    QString value = row->value;
    co_return value;
  }
  QCoro::Task<> insertOrUpdate(QString key, QString value) override {
    auto service = service_;
    co_await service->insertOrUpdate(std::move(key), std::move(value));
  }

 private:
  std::shared_ptr<KeyValueServiceSqlite> service_;
};
}  // namespace

const state::FutureProvider<std::shared_ptr<SettingsKeyValueStore>> settingsKeyValueStoreProvider(
    [](state::Ref& ref) -> QCoro::Task<std::shared_ptr<SettingsKeyValueStore>> {
      auto& container = ref.container();
      std::shared_ptr<KeyValueServiceSqlite> service = co_await state::awaitFuture(container, keyValueServiceProvider);
      std::shared_ptr<SettingsKeyValueStore> store = std::make_shared<UserDatabaseSettingsStore>(std::move(service));
      co_return store;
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
