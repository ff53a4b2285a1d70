/*
 * Keeps one JSON array of entries per account under "accounts" in the shared "gold" state. Reads
 * go through findAccount, which creates nothing, while book goes through account, which creates
 * what is missing. Each entry stores the balance after it, so book computes the next entry from
 * the last one, appends it and saves.
 */
#include "gold_ledger.h"

#include "account_store.h"
#include "core/async/clock.h"
#include "utils/secure_crypto.h"

namespace pellbrook::devserver {
namespace {

using accounts::str;

// An entry without createTime parses from "" to an invalid QDateTime.
QDateTime entryTime(const Json& entry) {
  return QDateTime::fromString(QString::fromStdString(entry.value("createTime", "")), Qt::ISODate);
}

}  // namespace

GoldLedger::GoldLedger(DevServer& server) : file_(server.sharedStateFile(QStringLiteral("gold"))) {}

// Gives null both for an unknown account and for a value of the wrong shape, so readers need only
// one test. The pointer leads into the file's own JSON.
const Json* GoldLedger::findAccount(const QString& userId) const {
  const Json& data = file_.data();
  const auto accounts = data.find("accounts");
  if (accounts == data.end() || !accounts->is_object()) return nullptr;
  const auto entries = accounts->find(str(userId));
  return entries == accounts->end() || !entries->is_array() ? nullptr : &*entries;
}

Json& GoldLedger::account(const QString& userId) {
  Json& accounts = file_.data()["accounts"];
  if (!accounts.is_object()) accounts = Json::object();
  Json& entries = accounts[str(userId)];
  if (!entries.is_array()) entries = Json::array();
  return entries;
}

qint64 GoldLedger::balance(const QString& userId) const {
  const Json* entries = findAccount(userId);
  if (!entries || entries->empty()) return 0;
  return entries->back().value("balanceAfter", qint64(0));
}

Json GoldLedger::entries(const QString& userId) const {
  const Json* entries = findAccount(userId);
  return entries ? *entries : Json::array();
}

bool GoldLedger::hasEntryToday(const QString& userId, const QString& scene) const {
  const QString today = shanghaiDayKey(AppClock::get().now());
  // Compares day keys rather than elapsed hours, so an entry from just before midnight no longer
  // counts just after it.
  for (const Json& entry : entries(userId)) {
    if (entry.value("scene", "") == str(scene) && shanghaiDayKey(entryTime(entry)) == today) return true;
  }
  return false;
}

Json GoldLedger::book(const QString& userId, const QString& scene, const QString& title, qint64 delta,
                      const Related& related) {
  // The change is signed: with a balance of 50, a delta of -20 stores balanceAfter 30, and the
  // next call starts from 30.
  const qint64 after = balance(userId) + delta;
  const QDateTime moment = AppClock::get().now().toOffsetFromUtc(kShanghaiUtcOffsetSeconds);
  Json entry = {{"id", str(QString::fromLatin1(SecureCryptoUtils::randomBytes(8).toHex()))},
                {"title", str(title)},
                {"scene", str(scene)},
                {"delta", delta},
                {"balanceAfter", after},
                {"createTime", str(moment.toString(Qt::ISODate))},
                {"resourceTitle", str(related.resourceTitle)},
                {"counterpartyNickName", str(related.counterpartyNickName)}};
  account(userId).push_back(entry);
  file_.save();
  return entry;
}

}  // namespace pellbrook::devserver
