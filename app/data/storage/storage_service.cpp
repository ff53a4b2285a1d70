/*
 * Keeps small settings and caches as key-value entries in a preferences store. The privacy flag
 * and theme go through an instance holding the store its provider supplied, while the static
 * operations fetch the shared store at call time, so a replacement takes effect from the next
 * call. Structured values are stored as JSON text and pass through one tolerant parser on reading,
 * and the daily-practice entries build their keys from owner, subject and day. The remembered
 * password is the exception: it lives in SecureStorageService, and the preferences are consulted
 * only for a copy left from before.
 */
#include "data/storage/storage_service.h"

#include "data/storage/secure_storage_service.h"

#include "core/errors/app_error.h"
#include "core/json/json_input.h"
#include "data/storage/preferences_provider.h"
#include "data/storage/app_storage_paths.h"

namespace pellbrook {

const state::Provider<std::shared_ptr<StorageService>> storageServiceProvider(
    [](state::Ref& ref) { return std::make_shared<StorageService>(ref.watch(sharedPreferencesProvider)); },
    QStringLiteral("storageServiceProvider"));

// The try also covers building the service: if its preferences provider throws, the answer is
// false as well.
bool privacyAgreementAcceptedIn(state::Container& container) {
  try {
    return container.read(storageServiceProvider)->getPrivacyAgreementAccepted();
  } catch (const std::exception&) {
    return false;
  }
}

bool StorageService::getPrivacyAgreementAccepted() const {
  return preferences_->getBool(kPrivacyAgreementAcceptedKey).value_or(false);
}

// A failed write reaches whoever awaits the task as a ServiceError with the cause appended to its
// message.
QCoro::Task<> StorageService::savePrivacyAgreementAccepted(bool accepted) {
  try {
    preferences_->setBool(kPrivacyAgreementAcceptedKey, accepted);
  } catch (const std::exception& e) {
    throw ServiceError(QStringLiteral("保存隐私同意状态失败: ") + errorText(e));
  }
  // Makes the function a coroutine; without it the body would be a plain function that returns no
  // task.
  co_return;
}

std::optional<QString> StorageService::getThemeMode() const {
  return preferences_->getString(kThemeModeKey);
}

// `name` is a reference, not a copy in the coroutine frame, so it must be read before any
// suspension. A co_await added ahead of the write would need the parameter taken by value.
QCoro::Task<> StorageService::saveThemeMode(const QString& name) {
  try {
    preferences_->setString(kThemeModeKey, name);
  } catch (const std::exception& e) {
    throw ServiceError(QStringLiteral("保存主题模式失败: ") + errorText(e));
  }
  co_return;
}

// --- the process-wide store ---------------------------------------------------

namespace {
// Returned by reference so that opening and replacing act on the same pointer. It is empty until
// one of them fills it.
std::shared_ptr<PreferencesStore>& sharedStoreSlot() {
  static std::shared_ptr<PreferencesStore> store;
  return store;
}

// Missing text, empty text, malformed JSON and valid JSON of another kind, such as `[1]`, all give
// none. Nothing is deleted here; each caller decides what becomes of a damaged entry.
std::optional<Json> parseObject(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  auto value = tryParseJson(text->toStdString(), json_limits::kStored);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

QString jsonText(const Json& value) { return QString::fromStdString(value.dump()); }

// An empty owner adds no separator either. With subject "7" and day "d1", owner "u1" gives
// `daily_practice_dashboard_u1_7_d1` and no owner gives `daily_practice_dashboard_7_d1`. Changing
// this layout makes entries already stored unreachable.
QString ownerPrefix(const QString& owner) { return owner.isEmpty() ? QString() : owner + QLatin1Char('_'); }
QString dashboardKey(const QString& owner, const QString& subjectId, const QString& dayKey) {
  return StorageService::kDailyPracticeDashboardKey + QLatin1Char('_') + ownerPrefix(owner) + subjectId + QLatin1Char('_') +
         dayKey;
}
QString likedFeedKey(const QString& owner, const QString& subjectId) {
  return StorageService::kDailyPracticeLikedFeedIdsKey + QLatin1Char('_') + ownerPrefix(owner) + subjectId;
}
// For owner "u1" the key is `daily_practice_liked_feed_ids_u1_all`.
QString likedFeedAllKey(const QString& owner) {
  return owner.isEmpty() ? StorageService::kDailyPracticeLikedFeedIdsAllKey : likedFeedKey(owner, QStringLiteral("all"));
}
// Trimming serves only the test: kept ids retain their spaces, order and duplicates.
QStringList withoutBlank(const QStringList& ids) {
  QStringList out;
  for (const QString& id : ids) {
    if (!id.trimmed().isEmpty()) out << id;
  }
  return out;
}
}  // namespace

// Putting a store in place before the first call keeps the default one from being opened. After a
// reset to nullptr the next call opens the data folder's store again.
std::shared_ptr<PreferencesStore> StorageService::sharedPreferences() {
  auto& store = sharedStoreSlot();
  if (!store) store = PreferencesStore::open(AppStoragePaths::writableDataDirectory());
  return store;
}

void StorageService::setSharedPreferences(std::shared_ptr<PreferencesStore> store) {
  sharedStoreSlot() = std::move(store);
}

// Uses the same parse as loadUser but builds no User, so true says only that an object is stored,
// not that its fields are usable.
bool StorageService::hasCachedUser(const PreferencesStore& preferences) {
  return parseObject(preferences.getString(kUserDataKey)).has_value();
}

QCoro::Task<> StorageService::saveUser(User user) {
  sharedPreferences()->setString(kUserDataKey, jsonText(user.toJson()));
  co_return;
}

QCoro::Task<std::optional<User>> StorageService::loadUser() {
  const auto object = parseObject(sharedPreferences()->getString(kUserDataKey));
  if (!object) co_return std::nullopt;
  co_return User::fromJson(*object);
}

QCoro::Task<QString> StorageService::loadUserId() {
  auto loading = loadUser();
  const std::optional<User> user = co_await loading;
  co_return user ? user->id : QString();
}

QCoro::Task<> StorageService::clearUser() {
  sharedPreferences()->remove(kUserDataKey);
  co_return;
}

// The device id, the remembered mobile and whatever SecureStorageService holds stay.
QCoro::Task<> StorageService::clearAll() {
  auto store = sharedPreferences();
  store->remove(kUserDataKey);
  store->remove(kSessionTokenKey);
  co_return;
}

QCoro::Task<std::optional<QString>> StorageService::loadToken() {
  co_return sharedPreferences()->getString(kSessionTokenKey);
}

QCoro::Task<std::optional<QString>> StorageService::loadDeviceId() {
  co_return sharedPreferences()->getString(kDeviceIdKey);
}

QCoro::Task<> StorageService::saveDeviceId(QString id) {
  sharedPreferences()->setString(kDeviceIdKey, id);
  co_return;
}

QCoro::Task<std::optional<QString>> StorageService::getSavedMobile() {
  co_return sharedPreferences()->getString(kSavedMobileKey);
}

QCoro::Task<> StorageService::saveMobile(QString mobile) {
  sharedPreferences()->setString(kSavedMobileKey, mobile);
  co_return;
}

QCoro::Task<> StorageService::savePassword(QString password) {
  co_await SecureStorageService::savePassword(std::move(password));
}

// The secure store's value wins; the old key is read only when there is none.
QCoro::Task<std::optional<QString>> StorageService::getSavedPassword() {
  std::optional<QString> saved = co_await SecureStorageService::getSavedPassword();
  if (saved) co_return saved;
  // An earlier version kept it in the clear: move it over, then forget it here.
  auto preferences = sharedPreferences();
  std::optional<QString> legacy = preferences->getString(kSavedPasswordKey);
  if (!legacy) co_return std::nullopt;
  // Save first, remove second: if the save throws, the removal is not reached and the next call
  // finds the old entry again.
  co_await SecureStorageService::savePassword(*legacy);
  preferences->remove(kSavedPasswordKey);
  co_return legacy;
}

QCoro::Task<> StorageService::replaceRememberedPassword(QString mobile, QString password) {
  // A missing mobile compares unequal to every string, so with no remembered login nothing is
  // changed.
  if (mobile.isEmpty() || sharedPreferences()->getString(kSavedMobileKey) != mobile) co_return;
  // This read may itself move an old password over, so one still in the preferences counts as
  // remembered too.
  const std::optional<QString> remembered = co_await getSavedPassword();
  if (!remembered) co_return;
  co_await savePassword(std::move(password));
}

// An empty subject or day is ignored without an error, since the key needs both.
QCoro::Task<> StorageService::saveDailyPracticeDashboard(QString subjectId, QString dayKey, Json dashboard,
                                                         QString owner) {
  if (subjectId.isEmpty() || dayKey.isEmpty()) co_return;
  sharedPreferences()->setString(dashboardKey(owner, subjectId, dayKey), jsonText(dashboard));
}

QCoro::Task<std::optional<Json>> StorageService::loadDailyPracticeDashboard(QString subjectId, QString dayKey,
                                                                            QString owner) {
  if (subjectId.isEmpty() || dayKey.isEmpty()) co_return std::nullopt;
  auto store = sharedPreferences();
  const QString key = dashboardKey(owner, subjectId, dayKey);
  // Tells an absent entry from a damaged one, so that the removal below concerns only keys that
  // exist.
  if (!store->contains(key)) co_return std::nullopt;
  std::optional<Json> dashboard = parseObject(store->getString(key));
  if (!dashboard) store->remove(key);
  co_return dashboard;
}

// Both lists are replaced, not merged, so `ids` has to be the complete set rather than the newly
// liked items. An empty list clears both.
QCoro::Task<> StorageService::saveDailyPracticeLikedFeedIds(QString subjectId, QStringList ids, QString owner) {
  if (subjectId.isEmpty()) co_return;
  auto store = sharedPreferences();
  const QStringList kept = withoutBlank(ids);
  store->setStringList(likedFeedAllKey(owner), kept);
  store->setStringList(likedFeedKey(owner, subjectId), kept);
}

// An empty subject reads the overall list alone. Otherwise the two are united: `[a, b]` overall
// and `[b, c]` for the subject give {a, b, c}. Blank ids are dropped here too, whatever the stored
// lists contain.
QCoro::Task<QSet<QString>> StorageService::loadDailyPracticeLikedFeedIds(QString subjectId, QString owner) {
  auto store = sharedPreferences();
  QStringList all = store->getStringList(likedFeedAllKey(owner)).value_or(QStringList{});
  if (!subjectId.isEmpty()) all += store->getStringList(likedFeedKey(owner, subjectId)).value_or(QStringList{});
  QSet<QString> out;
  for (const QString& id : withoutBlank(all)) out.insert(id);
  co_return out;
}

}  // namespace pellbrook
