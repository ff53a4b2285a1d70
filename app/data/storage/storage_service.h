#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/json/json_fwd.h"
#include "core/platform/preferences_store.h"
#include "core/state/provider.h"
#include "data/models/user_model.h"

namespace pellbrook {

// The app's named preferences.
//
// An instance (through storageServiceProvider) handles the privacy flag and the
// theme name of its container's store. The static operations fetch the one
// process-wide store themselves: the cached user, legacy session values, the
// remembered login and the daily-practice caches.
class StorageService {
 public:
  static inline const QString kPrivacyAgreementAcceptedKey = QStringLiteral("privacy_agreement_accepted");
  static inline const QString kThemeModeKey = QStringLiteral("theme_mode");
  static inline const QString kUserDataKey = QStringLiteral("user_data");
  static inline const QString kSessionTokenKey = QStringLiteral("session_token");
  static inline const QString kDeviceIdKey = QStringLiteral("device_id");
  static inline const QString kSavedMobileKey = QStringLiteral("saved_mobile");
  static inline const QString kSavedPasswordKey = QStringLiteral("saved_password");
  static inline const QString kDailyPracticeDashboardKey = QStringLiteral("daily_practice_dashboard");
  static inline const QString kDailyPracticeLikedFeedIdsKey = QStringLiteral("daily_practice_liked_feed_ids");
  static inline const QString kDailyPracticeLikedFeedIdsAllKey =
      QStringLiteral("daily_practice_liked_feed_ids_all");

  explicit StorageService(std::shared_ptr<PreferencesStore> preferences)
      : preferences_(std::move(preferences)) {}

  // False when missing or unreadable.
  bool getPrivacyAgreementAccepted() const;
  QCoro::Task<> savePrivacyAgreementAccepted(bool accepted);
  // None when missing or unreadable.
  std::optional<QString> getThemeMode() const;
  QCoro::Task<> saveThemeMode(const QString& name);

  // --- the process-wide store -----------------------------------------------

  // The one store of the process, opened in the data folder on first use.
  static std::shared_ptr<PreferencesStore> sharedPreferences();
  // Tests (and the start-up sequence) put a store of their choice in place;
  // nullptr forgets it.
  static void setSharedPreferences(std::shared_ptr<PreferencesStore> store);
  // Whether the preferences hold a cached signed-in user (a JSON object).
  static bool hasCachedUser(const PreferencesStore& preferences);

  // The cached signed-in user, as its camelCase JSON object.
  static QCoro::Task<> saveUser(User user);
  // None when missing, empty or not a JSON object (the stored text stays).
  static QCoro::Task<std::optional<User>> loadUser();
  // The cached user's id, "" when there is none: whose credentials the
  // requests carry (what waits to be sent goes out only under its own user).
  static QCoro::Task<QString> loadUserId();
  static QCoro::Task<> clearUser();
  // Removes the cached user and the legacy session token, nothing else.
  static QCoro::Task<> clearAll();
  static QCoro::Task<std::optional<QString>> loadToken();
  static QCoro::Task<std::optional<QString>> loadDeviceId();
  static QCoro::Task<> saveDeviceId(QString id);
  static QCoro::Task<std::optional<QString>> getSavedMobile();
  static QCoro::Task<> saveMobile(QString mobile);
  static QCoro::Task<> savePassword(QString password);
  // Moves a password that an earlier version kept in the preferences into the
  // secure store on the way.
  static QCoro::Task<std::optional<QString>> getSavedPassword();
  // The remembered sign-in is `mobile`'s: its password becomes `password`
  // (after a password change the old one signs in no more). Nothing is
  // remembered that was not before.
  static QCoro::Task<> replaceRememberedPassword(QString mobile, QString password);
  // A daily dashboard snapshot per subject and day, and per `owner` when one
  // is named (whose dashboard it is: another account never reads it).
  static QCoro::Task<> saveDailyPracticeDashboard(QString subjectId, QString dayKey, Json dashboard,
                                                  QString owner = {});
  // A stored text that is not a JSON object is removed.
  static QCoro::Task<std::optional<Json>> loadDailyPracticeDashboard(QString subjectId, QString dayKey,
                                                                     QString owner = {});
  // The feed items liked on this device, per `owner` when one is named (another
  // account on this machine likes on its own): the subject's list with the
  // list of every subject; a save writes the set to both.
  static QCoro::Task<> saveDailyPracticeLikedFeedIds(QString subjectId, QStringList ids, QString owner = {});
  static QCoro::Task<QSet<QString>> loadDailyPracticeLikedFeedIds(QString subjectId, QString owner = {});

 private:
  std::shared_ptr<PreferencesStore> preferences_;
};

extern const state::Provider<std::shared_ptr<StorageService>> storageServiceProvider;

// The stored agreement flag of `container`'s storage; a flag that cannot be
// read counts as not accepted (the privacy gate asks again).
bool privacyAgreementAcceptedIn(state::Container& container);

}  // namespace pellbrook
