#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"

namespace pellbrook {

// What the swipe-paging switch needs of the user database's key-value table.
class SettingsKeyValueStore {
 public:
  virtual ~SettingsKeyValueStore() = default;
  // The row's value, or none when there is no row.
  virtual QCoro::Task<std::optional<QString>> getValue(QString key) = 0;
  virtual QCoro::Task<> insertOrUpdate(QString key, QString value) = 0;
};

// Whether the practice screen pages by swiping. Starts on; with a store it
// loads the stored value at once. A change made while that load runs wins.
class PracticeSwipePagingNotifier : public QObject {
  Q_OBJECT
 public:
  static inline const QString kKey = QStringLiteral("practiceSwipePagingEnabled");

  explicit PracticeSwipePagingNotifier(std::shared_ptr<SettingsKeyValueStore> keyValueService);

  bool state() const { return state_; }
  bool hasService() const { return keyValueService_ != nullptr; }
  // Does nothing without a store or when the value is unchanged; else stores "1" or "0".
  QCoro::Task<> setEnabled(bool enabled);

 signals:
  void changed();

 private:
  QCoro::Task<> loadInitialState();
  void setState(bool value);

  std::shared_ptr<SettingsKeyValueStore> keyValueService_;
  bool state_ = true;
  int loadGeneration_ = 0;
};

// The user database's key-value store; the user database fills it in.
extern const state::FutureProvider<std::shared_ptr<SettingsKeyValueStore>> settingsKeyValueStoreProvider;
// The notifier over the loaded store.
extern const state::FutureProvider<std::shared_ptr<PracticeSwipePagingNotifier>> practiceSwipePagingNotifierProvider;
// What pages read: a notifier without a store (always on) until the store is
// there, then the loaded one.
extern const state::NotifierProvider<PracticeSwipePagingNotifier> practiceSwipePagingSettingProvider;

}  // namespace pellbrook
