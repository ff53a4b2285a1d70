#pragma once

// The ratings of flash cards the server does not have yet. They belong to
// whoever rated them (the signed-in user's id, the device id when signed
// out), are written to the user database's key-value table as soon as they
// are given, and are removed only once the server took the batch that held
// them; a batch only ever holds its owner's logs, so the next session's batch
// carries what a failure or a restart left behind, and never another user's.
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/areas/srs/srs_records.h"
#include "data/services/async_serial_queue.h"

namespace pellbrook {

class KeyValueServiceSqlite;
class SrsApiService;

class SrsStudyLogOutbox {
 public:
  using Owner = std::function<QCoro::Task<QString>()>;
  using Sender = std::function<QCoro::Task<>(std::vector<SrsStudyLog>)>;

  // `store` null: the logs wait in memory for this run only.
  SrsStudyLogOutbox(Sender sender, std::shared_ptr<KeyValueServiceSqlite> store, Owner owner);

  // The key-value key of one owner's logs.
  static QString storageKey(const QString& owner);

  // Appends `log` to the current owner's pending logs and writes them.
  QCoro::Task<> add(SrsStudyLog log);
  // Sends the current owner's pending logs as one batch (nothing when there
  // are none) and, once the server took it, removes exactly those. Logs
  // added meanwhile stay for the next batch. Throws the sender's failure;
  // the logs then stay.
  QCoro::Task<> submitPending();
  // The current owner's pending logs, oldest first.
  QCoro::Task<std::vector<SrsStudyLog>> pending();

 private:
  struct Entry {
    quint64 key;
    SrsStudyLog log;
  };
  QCoro::Task<> addNow(SrsStudyLog log);
  QCoro::Task<> submitNow();
  // The owner's logs, read from the store the first time they are asked for.
  QCoro::Task<std::vector<Entry>*> entriesOf(QString owner);
  QCoro::Task<> write(QString owner);

  Sender sender_;
  std::shared_ptr<KeyValueServiceSqlite> store_;
  Owner owner_;
  QHash<QString, std::vector<Entry>> byOwner_;
  quint64 nextKey_ = 1;
  // One change or batch at a time, in the order asked for.
  AsyncSerialQueue queue_;
};

}  // namespace pellbrook
