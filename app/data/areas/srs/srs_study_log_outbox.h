#pragma once

// The ratings of flash cards the server does not have yet. They belong to
// whoever rated them (the signed-in user's id, the device id when signed
// out), are written to the user database's key-value table as soon as they
// are given, and are removed only once the server took the batch that held
// them; a batch only ever holds its owner's logs, so the next session's batch
// carries what a failure or a restart left behind, and never another user's.
//
// A batch is given its idempotency key before it first goes out, and the key
// is written with its logs: a batch whose answer never came (the app killed,
// the reply lost) goes out again under the same key, so that a server that
// took it already does not count it twice. A log belongs to one batch at a
// time; a new batch takes only the logs no batch holds. Every outbox of the
// same database in this process shares one list per owner, so an outbox made
// anew while a batch is out does not send that batch again.
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/areas/srs/srs_records.h"
#include "data/storage/async_serial_queue.h"

namespace pellbrook {

class KeyValueServiceSqlite;
class SrsApiService;

class SrsStudyLogOutbox {
 public:
  using Owner = std::function<QCoro::Task<QString>()>;
  // Sends one batch under its idempotency key (the same key each time the
  // same batch is sent).
  using Sender = std::function<QCoro::Task<>(std::vector<SrsStudyLog>, QString)>;

  // `store` null: the logs wait in memory for this run only.
  SrsStudyLogOutbox(Sender sender, std::shared_ptr<KeyValueServiceSqlite> store, Owner owner);

  // The key-value key of one owner's logs.
  static QString storageKey(const QString& owner);

  // Appends `log` to the current owner's pending logs and writes them.
  QCoro::Task<> add(SrsStudyLog log);
  // Sends the current owner's pending logs that no batch out holds: first each
  // earlier batch that failed or was cut off (under its own key), then the
  // logs no batch holds as one new batch. Once the server took a batch, its
  // logs go. Logs added meanwhile stay for the next call. Throws the sender's
  // failure; that batch's logs are then pending again, under their key.
  QCoro::Task<> submitPending();
  // The current owner's pending logs, oldest first (those of a batch out included).
  QCoro::Task<std::vector<SrsStudyLog>> pending();

 private:
  struct Entry {
    quint64 key;
    SrsStudyLog log;
    QString batch;  // the idempotency key of the batch holding it; "" for none
  };
  struct Logs {
    std::vector<Entry> entries;
    QSet<QString> out;  // batches on their way now
    quint64 nextKey = 1;
  };
  struct Batch {
    QString owner;
    QString key;
    std::vector<SrsStudyLog> logs;
  };
  QCoro::Task<> addNow(SrsStudyLog log);
  // The next batch to send, marked as out and written; none when every log is out.
  QCoro::Task<std::optional<Batch>> takeBatch();
  QCoro::Task<> settleBatch(QString owner, QString key, bool taken);
  // The owner's logs, read from the store the first time they are asked for.
  QCoro::Task<std::shared_ptr<Logs>> logsOf(QString owner);
  QCoro::Task<> write(QString owner);
  QString sharedKey(const QString& owner) const;

  Sender sender_;
  std::shared_ptr<KeyValueServiceSqlite> store_;
  Owner owner_;
  QHash<QString, std::shared_ptr<Logs>> byOwner_;
  // One change at a time, in the order asked for; sending runs outside it.
  AsyncSerialQueue queue_;
};

}  // namespace pellbrook
