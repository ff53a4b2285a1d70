/*
 * Keeps credentials and sign-in state in a secure store, and switches to memory and the
 * preferences when that store fails. All methods share one process-wide State. An access first
 * awaits ensureInitialized, which queues a probe of the store, and then queues its own action.
 * Inside an action only the unqueued helpers (readKey, writeKey, deleteKey, readTokensUnqueued)
 * are used, since a queued call there would wait behind the action that awaits it. Steps that
 * belong together run as one action, so other accesses cannot come between them.
 */
#include "data/storage/secure_storage_service.h"

#include <QHash>
#include <QSet>

#include "core/errors/app_error.h"
#include "data/storage/async_serial_queue.h"
#include "data/storage/storage_service.h"
#include "utils/guid.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// These texts are the names the values are stored under; after changing one, values saved under
// the former name would no longer be found.
const QString kAccessToken = QStringLiteral("access_token");
const QString kRefreshToken = QStringLiteral("refresh_token");
const QString kSid = QStringLiteral("sid");
const QString kVer = QStringLiteral("ver");
const QString kIsGuest = QStringLiteral("is_guest");
const QString kSignedOut = QStringLiteral("explicitly_signed_out");
const QString kDeviceId = QStringLiteral("device_id");
const QString kSavedPassword = QStringLiteral("saved_password");
const QString kProbe = QStringLiteral("test");

struct State {
  // Called when the probe runs, and only if no store has been set by then.
  std::function<std::shared_ptr<SecureStore>()> factory = [] {
    return std::make_shared<KeychainSecureStore>();
  };
  std::shared_ptr<SecureStore> store;
  // Cleared by turnOff and set again only by resetForTesting, so one failure decides for the rest
  // of the run.
  bool inUse = true;
  // Says that the probe has been queued, not that it has finished.
  bool opened = false;
  // Null until openFallback runs; the helpers use it only once inUse is false.
  std::shared_ptr<PreferencesStore> fallback;
  QHash<QString, QString> memory;  // secrets while the secure store is off
  // Unset means not read yet, which is different from a known false.
  std::optional<bool> guestCache;
  AsyncSerialQueue queue;
};

State& storeState() {
  static State s;
  return s;
}

// Decides what happens while the secure store is off: these keys are written to memory only and
// are gone when the process ends, while the others go to the preferences.
bool isSecret(const QString& key) {
  return key == kAccessToken || key == kRefreshToken || key == kSavedPassword;
}

void openFallback() {
  auto& s = storeState();
  if (!s.fallback) s.fallback = StorageService::sharedPreferences();
}

// Opens the fallback together with clearing inUse, so a helper that catches a failure can go
// straight on to its fallback branch.
void turnOff(const std::exception& error) {
  auto& s = storeState();
  logger().w(QStringLiteral("安全存储不可用，本次运行改用内存保存凭据: ") + errorText(error));
  s.inUse = false;
  openFallback();
}

// A queued action. g++ 12 destroys a lambda written inside a co_await
// expression twice, so callers name their action before awaiting it.
template <class T>
using Action = std::function<QCoro::Task<T>()>;

template <class T>
QCoro::Task<T> serialized(Action<T> action) {
  return storeState().queue.run<T>(std::move(action));
}

// The probe runs as the first queued action, so every access that starts while
// it runs waits for its verdict.
QCoro::Task<> ensureInitialized() {
  auto& s = storeState();
  if (s.inUse && !s.opened) {
    // Set before the first suspension, so a second caller arriving meanwhile does not queue
    // another probe.
    s.opened = true;
    Action<void> action = []() -> QCoro::Task<> {
      auto& st = storeState();
      if (!st.store) st.store = st.factory();
      try {
        // The answer does not matter, only whether the call throws.
        co_await st.store->contains(kProbe);
      } catch (const std::exception& e) {
        turnOff(e);
      }
    };
    co_await serialized<void>(std::move(action));
  }
  if (!s.inUse) openFallback();
}

// Single accesses, run inside a queued action.
QCoro::Task<std::optional<QString>> readKey(QString key) {
  auto& s = storeState();
  if (s.inUse) {
    try {
      co_return co_await s.store->read(key);
    } catch (const PlatformError& e) {
      turnOff(e);
    }
  }
  if (isSecret(key)) {
    const auto it = s.memory.constFind(key);
    if (it != s.memory.constEnd()) co_return *it;
  }
  co_return s.fallback->getString(key);
}

// Returns early only when the store has taken the value. After a PlatformError the same value goes
// to the fallback, so the write is not lost.
QCoro::Task<> writeKey(QString key, QString value) {
  auto& s = storeState();
  if (s.inUse) {
    try {
      co_await s.store->write(key, value);
      co_return;
    } catch (const PlatformError& e) {
      turnOff(e);
    }
  }
  if (isSecret(key)) {
    s.memory.insert(key, value);
  } else {
    s.fallback->setString(key, value);
  }
}

QCoro::Task<> deleteKey(QString key) {
  auto& s = storeState();
  if (s.inUse) {
    try {
      co_await s.store->remove(key);
      co_return;
    } catch (const PlatformError& e) {
      turnOff(e);
    }
  }
  // readKey looks for a secret in memory and then in the preferences, so both places are cleared.
  if (isSecret(key)) s.memory.remove(key);
  if (s.fallback->contains(key)) s.fallback->remove(key);
}

QCoro::Task<std::optional<QString>> queuedRead(QString key) {
  co_await ensureInitialized();
  // The action may run after others in the queue, so it owns its key. The lambda is a plain
  // function; readKey takes the key by value, and its coroutine does not depend on the lambda's
  // captures.
  Action<std::optional<QString>> action = [key] { return readKey(key); };
  co_return co_await serialized<std::optional<QString>>(std::move(action));
}

QCoro::Task<> queuedWrite(QString key, QString value) {
  co_await ensureInitialized();
  Action<void> action = [key, value] { return writeKey(key, value); };
  co_await serialized<void>(std::move(action));
}

QCoro::Task<> queuedDelete(QString key) {
  co_await ensureInitialized();
  Action<void> action = [key] { return deleteKey(key); };
  co_await serialized<void>(std::move(action));
}

// Call it inside a queued action. Without an access token or a device id there is no result, while
// a missing refresh token becomes an empty text.
QCoro::Task<std::optional<AuthTokens>> readTokensUnqueued() {
  const auto access = co_await readKey(kAccessToken);
  const auto device = co_await readKey(kDeviceId);
  const auto refresh = co_await readKey(kRefreshToken);
  if (!access || !device) co_return std::nullopt;
  co_return AuthTokens{*access, *device, refresh.value_or(QString())};
}

// Lets the log tell whether a value is there without showing the value.
const char* presence(const std::optional<QString>& value) { return value ? "exists" : "missing"; }

}  // namespace

QCoro::Task<std::optional<QString>> SecureStorageService::getAccessToken() {
  auto token = co_await queuedRead(kAccessToken);
  logger().d(QStringLiteral("access_token: %1").arg(QLatin1String(presence(token))));
  co_return token;
}

QCoro::Task<std::optional<QString>> SecureStorageService::getRefreshToken() {
  auto token = co_await queuedRead(kRefreshToken);
  logger().d(QStringLiteral("refresh_token: %1").arg(QLatin1String(presence(token))));
  co_return token;
}

QCoro::Task<> SecureStorageService::saveAccessToken(QString token) {
  co_await queuedWrite(kAccessToken, token);
}

QCoro::Task<> SecureStorageService::saveRefreshToken(QString token) {
  co_await queuedWrite(kRefreshToken, token);
  // Reads the value back so that the log reports what the store holds, not what was passed in.
  const auto stored = co_await queuedRead(kRefreshToken);
  logger().d(QStringLiteral("refresh_token saved: %1").arg(QLatin1String(presence(stored))));
}

QCoro::Task<> SecureStorageService::saveSid(QString sid) { co_await queuedWrite(kSid, sid); }

// A missing text and one that is not a whole number both give nullopt.
QCoro::Task<std::optional<qint64>> SecureStorageService::getVer() {
  const auto text = co_await queuedRead(kVer);
  if (!text) co_return std::nullopt;
  bool ok = false;
  const qint64 ver = text->toLongLong(&ok);
  if (!ok) co_return std::nullopt;
  co_return ver;
}

QCoro::Task<> SecureStorageService::saveVer(qint64 ver) {
  co_await queuedWrite(kVer, QString::number(ver));
}

// Reading and creating are one action, so two callers that both find no id cannot each make one:
// the second reads what the first wrote. An empty stored id counts as missing.
QCoro::Task<QString> SecureStorageService::getDeviceId() {
  co_await ensureInitialized();
  Action<QString> action = []() -> QCoro::Task<QString> {
    const auto stored = co_await readKey(kDeviceId);
    if (stored && !stored->isEmpty()) co_return *stored;
    const QString id = Guid::newGuidStr();
    co_await writeKey(kDeviceId, id);
    co_return id;
  };
  co_return co_await serialized<QString>(std::move(action));
}

QCoro::Task<> SecureStorageService::saveDeviceId(QString id) { co_await queuedWrite(kDeviceId, id); }

QCoro::Task<std::optional<QString>> SecureStorageService::getSavedPassword() {
  co_return co_await queuedRead(kSavedPassword);
}

QCoro::Task<> SecureStorageService::savePassword(QString password) {
  co_await queuedWrite(kSavedPassword, password);
}

// A missing value does not equal "true", so it reads as not being a guest.
QCoro::Task<bool> SecureStorageService::isGuest() {
  auto& s = storeState();
  if (s.guestCache) co_return *s.guestCache;
  const auto text = co_await queuedRead(kIsGuest);
  // A saveIsGuest that ran meanwhile has the newer answer.
  if (!s.guestCache) s.guestCache = (text == QStringLiteral("true"));
  co_return *s.guestCache;
}

QCoro::Task<> SecureStorageService::saveIsGuest(bool guest) {
  // Set before the first await, so an isGuest still waiting for its read finds this value and
  // keeps it.
  storeState().guestCache = guest;
  co_await ensureInitialized();
  Action<void> action = [guest]() -> QCoro::Task<> {
    co_await writeKey(kIsGuest, guest ? QStringLiteral("true") : QStringLiteral("false"));
    // Saving a non-guest state also removes the sign-out mark, in the same action as the flag.
    if (!guest) co_await deleteKey(kSignedOut);
  };
  co_await serialized<void>(std::move(action));
}

QCoro::Task<bool> SecureStorageService::isExplicitlySignedOut() {
  const auto text = co_await queuedRead(kSignedOut);
  co_return text == QStringLiteral("true");
}

// Leaves the device id, the saved password and the sign-out mark in place.
QCoro::Task<> SecureStorageService::clearAuth() {
  for (const auto& key : {kAccessToken, kRefreshToken, kSid, kVer, kIsGuest}) co_await queuedDelete(key);
}

// Removes the same keys as clearAuth except the guest flag.
QCoro::Task<> SecureStorageService::clearTokens() {
  for (const auto& key : {kAccessToken, kRefreshToken, kSid, kVer}) co_await queuedDelete(key);
}

// Deletions and mark form one action, so no other access sees the tokens gone but the mark still
// absent.
QCoro::Task<> SecureStorageService::clearAuthAndMarkExplicitlySignedOut() {
  co_await ensureInitialized();
  Action<void> action = []() -> QCoro::Task<> {
    for (const auto& key : {kAccessToken, kRefreshToken, kSid, kVer, kIsGuest}) co_await deleteKey(key);
    co_await writeKey(kSignedOut, QStringLiteral("true"));
  };
  co_await serialized<void>(std::move(action));
}

// Reads the three values in one action, so they cannot come from before and after a
// saveAuthTokens.
QCoro::Task<std::optional<AuthTokens>> SecureStorageService::readAuthTokens() {
  co_await ensureInitialized();
  Action<std::optional<AuthTokens>> action = [] { return readTokensUnqueued(); };
  co_return co_await serialized<std::optional<AuthTokens>>(std::move(action));
}

QCoro::Task<> SecureStorageService::saveAuthTokens(QString accessToken, QString refreshToken) {
  co_await ensureInitialized();
  Action<void> action = [accessToken, refreshToken]() -> QCoro::Task<> {
    co_await writeKey(kAccessToken, accessToken);
    co_await writeKey(kRefreshToken, refreshToken);
  };
  co_await serialized<void>(std::move(action));
}

// Replaces the tokens only if the stored ones still equal `expected`. False means nothing was
// written, true means the new tokens were read back and match, and an exception means the
// replacement failed and the expected tokens were written back first.
QCoro::Task<bool> SecureStorageService::replaceAuthTokens(AuthTokens expected, AuthTokens next) {
  co_await ensureInitialized();
  Action<bool> action = [expected, next]() -> QCoro::Task<bool> {
    // The device id is compared but never written here, so a different one could not be stored and
    // the read-back would not match.
    if (next.deviceId != expected.deviceId || next.accessToken.isEmpty() || next.refreshToken.isEmpty()) {
      co_return false;
    }
    const auto current = co_await readTokensUnqueued();
    if (!current || !(*current == expected)) co_return false;
    // co_await is not allowed inside a catch handler, so the exception is kept and the restoring
    // writes happen after it.
    std::exception_ptr failure;
    try {
      co_await writeKey(kAccessToken, next.accessToken);
      co_await writeKey(kRefreshToken, next.refreshToken);
      const auto after = co_await readTokensUnqueued();
      if (after && *after == next) co_return true;
      throw AppError(QStringLiteral("Token persistence did not complete"));
    } catch (...) {
      failure = std::current_exception();
    }
    co_await writeKey(kAccessToken, expected.accessToken);
    co_await writeKey(kRefreshToken, expected.refreshToken);
    std::rethrow_exception(failure);
  };
  co_return co_await serialized<bool>(std::move(action));
}

// A refresh starts only after those queued ahead of it have finished.
QCoro::Task<> SecureStorageService::refreshInTurn(std::function<QCoro::Task<>()> refresh) {
  // Not the store's own queue: a refresh reads and writes the store.
  static AsyncSerialQueue refreshes;
  co_await refreshes.run<void>(std::move(refresh));
}

// Also true before the probe has run, because inUse starts out true.
bool SecureStorageService::secureStoreInUse() { return storeState().inUse; }

// Has an effect only before the store is created, or after a reset that passes a null store.
void SecureStorageService::setStoreFactory(std::function<std::shared_ptr<SecureStore>()> factory) {
  storeState().factory = std::move(factory);
}

// With a null store the next access makes one from the factory. The factory and the queue stay as
// they are.
void SecureStorageService::resetForTesting(std::shared_ptr<SecureStore> store) {
  auto& s = storeState();
  s.store = std::move(store);
  s.inUse = true;
  s.opened = false;
  s.fallback.reset();
  s.memory.clear();
  s.guestCache.reset();
}

}  // namespace pellbrook
