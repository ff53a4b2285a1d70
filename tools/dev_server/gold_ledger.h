#pragma once

#include <QString>

#include "dev_server.h"

namespace pellbrook::devserver {

// Every account's gold: a ledger of changes, newest last, each with its id,
// scene, title, change, balance after it and time, kept in "gold.json". The
// balance is the last entry's; the auth routes report it as the user's
// `gold`. One per server (`DevServer::shared`).
class GoldLedger {
 public:
  explicit GoldLedger(DevServer& server);

  qint64 balance(const QString& userId) const;
  // The account's entries, oldest first.
  Json entries(const QString& userId) const;
  // Whether the account has an entry of `scene` on the Asia/Shanghai day of now.
  bool hasEntryToday(const QString& userId, const QString& scene) const;
  // Books a change and gives its entry; `related` names what it was about
  // (`resourceTitle`, `counterpartyNickName`, "" when none).
  struct Related {
    QString resourceTitle;
    QString counterpartyNickName;
  };
  Json book(const QString& userId, const QString& scene, const QString& title, qint64 delta,
            const Related& related = {});

 private:
  Json& account(const QString& userId);
  const Json* findAccount(const QString& userId) const;

  StateFile& file_;
};

}  // namespace pellbrook::devserver
