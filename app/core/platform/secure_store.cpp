/*
 * Implements the secure store three ways behind one coroutine interface: over the OS keychain, in
 * a hash in memory, and as a store that fails on each access. The keychain methods each build one
 * QtKeychain job, hand it to runJob, and turn its outcome into a value or a PlatformError. A
 * missing entry is an ordinary answer in both working stores, so callers see an exception only
 * when the keychain itself fails.
 */
#include "core/platform/secure_store.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

#include "core/errors/app_error.h"

namespace pellbrook {
namespace {

// Has no default case, so a compiler can warn when the enum gains a value; such a value still gets
// the generic code after the switch.
QString keychainErrorCode(QKeychain::Error error) {
  switch (error) {
    case QKeychain::NoError: return QStringLiteral("no_error");
    case QKeychain::EntryNotFound: return QStringLiteral("entry_not_found");
    case QKeychain::CouldNotDeleteEntry: return QStringLiteral("could_not_delete");
    case QKeychain::AccessDeniedByUser: return QStringLiteral("access_denied_by_user");
    case QKeychain::AccessDenied: return QStringLiteral("access_denied");
    case QKeychain::NoBackendAvailable: return QStringLiteral("no_backend");
    case QKeychain::NotImplemented: return QStringLiteral("not_implemented");
    case QKeychain::OtherError: break;
  }
  return QStringLiteral("keychain_error");
}

struct JobOutcome {
  QKeychain::Error error = QKeychain::NoError;
  QString message;
  QString text;  // what a read job found
};

// Runs a job to its end; the job is owned and deleted here.
QCoro::Task<JobOutcome> runJob(QKeychain::Job* job) {
  // QtKeychain jobs delete themselves after finishing by default; that would free the job before
  // its results are read below and again through `owner`.
  job->setAutoDelete(false);
  std::unique_ptr<QKeychain::Job> owner(job);
  job->start();
  co_await qCoro(job, &QKeychain::Job::finished);
  JobOutcome outcome{job->error(), job->errorString(), {}};
  // Write and delete jobs fail this cast and leave the text empty.
  if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job)) outcome.text = read->textData();
  co_return outcome;
}

[[noreturn]] void throwPlatform(QKeychain::Error error, const QString& message) {
  throw PlatformError(keychainErrorCode(error), message);
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
  auto* job = new QKeychain::ReadPasswordJob(service_);
  job->setKey(key);
  const auto outcome = co_await runJob(job);
  // Must precede the general error check, or a key that was never stored would throw instead of
  // giving nullopt.
  if (outcome.error == QKeychain::EntryNotFound) co_return std::nullopt;
  if (outcome.error != QKeychain::NoError) throwPlatform(outcome.error, outcome.message);
  co_return outcome.text;
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value) {
  auto* job = new QKeychain::WritePasswordJob(service_);
  job->setKey(key);
  job->setTextData(value);
  const auto outcome = co_await runJob(job);
  if (outcome.error != QKeychain::NoError) throwPlatform(outcome.error, outcome.message);
}

QCoro::Task<> KeychainSecureStore::remove(QString key) {
  auto* job = new QKeychain::DeletePasswordJob(service_);
  job->setKey(key);
  const auto outcome = co_await runJob(job);
  // Removing an absent key succeeds, as it does in the memory store.
  if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound) {
    throwPlatform(outcome.error, outcome.message);
  }
}

// Fetches the whole value, so a keychain failure throws rather than returning false, and an entry
// holding empty text still counts as present.
QCoro::Task<bool> KeychainSecureStore::contains(QString key) {
  const auto value = co_await read(std::move(key));
  co_return value.has_value();
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key) {
  const auto it = values_.constFind(key);
  if (it == values_.constEnd()) co_return std::nullopt;
  co_return *it;
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value) {
  values_.insert(key, value);
  co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key) {
  values_.remove(key);
  co_return;
}

QCoro::Task<bool> MemorySecureStore::contains(QString key) { co_return values_.contains(key); }

namespace {
PlatformError unreachable() {
  return PlatformError(QStringLiteral("no_backend"), QStringLiteral("secure store unreachable"));
}
}  // namespace

// The co_return after the throw is never reached, but it makes the function a coroutine: the
// exception is kept in the task and surfaces when the caller awaits it, not at the call.
QCoro::Task<std::optional<QString>> FailingSecureStore::read(QString) {
  ++accesses_;
  throw unreachable();
  co_return std::nullopt;
}

QCoro::Task<> FailingSecureStore::write(QString, QString) {
  ++accesses_;
  throw unreachable();
  co_return;
}

QCoro::Task<> FailingSecureStore::remove(QString) {
  ++accesses_;
  throw unreachable();
  co_return;
}

QCoro::Task<bool> FailingSecureStore::contains(QString) {
  ++accesses_;
  throw unreachable();
  co_return false;
}

}  // namespace pellbrook
