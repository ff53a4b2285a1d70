#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/areas/must_study/must_study_models.h"

namespace pellbrook {

class KeyValueServiceSqlite;

// The must-study decks kept in the user database's key-value table, one
// snapshot per user key and subject and, per user key and deck, the queue of
// events not yet on the server, the events set aside after repeated refusals
// and the refusal counts. Values are JSON texts; nothing inconsistent is ever
// handed back (a bad snapshot reads as none, bad queue entries are dropped).
// Reads that clean a queue write, so callers run every operation on one
// user's deck one after another (MustStudyRepository's chain does).
class MustStudyCacheService {
 public:
  explicit MustStudyCacheService(std::shared_ptr<KeyValueServiceSqlite> store) : store_(std::move(store)) {}

  // The database file the cache lives in ("" without one).
  QString databasePath() const;

  static QString snapshotKey(const QString& userKey, const QString& subjectId);
  static QString eventsKey(const QString& userKey, const QString& deckId);
  static QString rejectedKey(const QString& userKey, const QString& deckId);
  static QString refusalsKey(const QString& userKey, const QString& deckId);
  // Where a stored list under `key` that is not JSON is moved, `stamp` apart.
  static QString damagedCopyKey(const QString& key, const QString& stamp);

  QCoro::Task<> saveSnapshot(QString userKey, QString subjectId, MustStudySnapshot snapshot);
  // None when nothing usable is stored; never changes what is stored.
  QCoro::Task<std::optional<MustStudySnapshot>> loadSnapshot(QString userKey, QString subjectId);

  // The queue, oldest first. Entries that are not valid events of the deck are
  // dropped and the cleaned queue written back (only when something was
  // dropped); a text that is not JSON is moved under damagedCopyKey, logged,
  // and the queue starts empty; another JSON value reads as empty and stays.
  QCoro::Task<std::vector<MustStudyOfflineEvent>> loadEvents(QString userKey, QString deckId);
  QCoro::Task<> saveEvents(QString userKey, QString deckId, std::vector<MustStudyOfflineEvent> events);
  // Appends the event unless one with its id is queued already.
  QCoro::Task<> appendEvent(QString userKey, QString deckId, MustStudyOfflineEvent event);

  // Events the server refused too often: kept, never sent, never replayed.
  QCoro::Task<std::vector<MustStudyOfflineEvent>> loadRejected(QString userKey, QString deckId);
  QCoro::Task<> saveRejected(QString userKey, QString deckId, std::vector<MustStudyOfflineEvent> events);
  // The server's words on the last event it set aside ("" for none said).
  QCoro::Task<QString> loadSetAsideReason(QString userKey, QString deckId);
  QCoro::Task<> saveSetAsideReason(QString userKey, QString deckId, QString reason);
  // How often the server refused each queued event (by id).
  QCoro::Task<QHash<QString, int>> loadRefusals(QString userKey, QString deckId);
  QCoro::Task<> saveRefusals(QString userKey, QString deckId, QHash<QString, int> refusals);

  // Moves everything one user key holds (snapshots, queues, set-aside lists,
  // counts) to another: queues and lists are joined (no id twice, the target's
  // first), a snapshot already there is kept. For a guest whose session became
  // an account.
  QCoro::Task<> moveUserKey(QString fromKey, QString toKey);

  static bool isValidSnapshot(const MustStudySnapshot& snapshot, const QString& subjectId);
  static bool isValidEvent(const MustStudyOfflineEvent& event, const QString& deckId);

 private:
  QCoro::Task<std::vector<MustStudyOfflineEvent>> readEventList(QString key, QString deckId, bool moveDamaged);
  QCoro::Task<> writeEventList(QString key, const std::vector<MustStudyOfflineEvent>& events);

  std::shared_ptr<KeyValueServiceSqlite> store_;
};

}  // namespace pellbrook
