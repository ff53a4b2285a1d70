#pragma once

// The must-study deck of one subject for one user key, offline first.
//
// For page models (through MustStudyController, which owns one repository):
//   loadCached()                 the stored snapshot, or none
//   refresh()                    uploads what is queued (a failure there is
//                                ignored), then fetches the deck and the
//                                server's progress; the new stored snapshot
//   sync(snapshot)               stores the newest compatible snapshot and
//                                uploads the queue; the stored snapshot after
//   applyAttempt(snapshot, card, answer, elapsedMs)
//                                queues an answer, applies it locally at once;
//                                whether it is right and the stored snapshot
//   toggleFavorite(snapshot, cardId), applyState(snapshot, order)
//                                queue a favourite flip or a move to a card
//   setAsideCount(deckId)        events the server refused three times
//
// Every change of the stored snapshot and queue runs in one chain, one after
// another; requests to the server run outside it, so the learner can go on
// while an upload is out. An action always builds on the stored snapshot when
// that is of the same deck and not older than the page's copy: a stored deck
// never goes back to an older content version.

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/async/shared_flight.h"
#include "data/areas/must_study/must_study_api_service.h"
#include "data/areas/must_study/must_study_cache_service.h"
#include "data/areas/must_study/must_study_models.h"
#include "data/storage/async_serial_queue.h"

namespace pellbrook {

struct MustStudyAttemptOutcome {
  bool isCorrect = false;
  MustStudySnapshot snapshot;
};

class MustStudyRepository : public std::enable_shared_from_this<MustStudyRepository> {
 public:
  static constexpr int kBatchSize = 100;
  // Refusals of one event before it is set aside.
  static constexpr int kRefusalLimit = 3;
  static inline const QString kIncompleteContent = QStringLiteral("必背题内容未完整下载，请刷新后重试");
  // An action on a card that a newer stored version of the deck no longer has.
  static inline const QString kCardGone = QStringLiteral("这道必背题的内容已更新，请返回后重新打开");

  MustStudyRepository(QString subjectId, QString userKey, std::shared_ptr<MustStudyApiService> api,
                      std::shared_ptr<MustStudyCacheService> cache);

  // The repository of the subject and user key over the same database that
  // is still in use in this process (a controller made anew while an upload
  // runs), else a new one: one sender per queue, so no event goes out twice.
  static std::shared_ptr<MustStudyRepository> shared(QString subjectId, QString userKey,
                                                     std::shared_ptr<MustStudyApiService> api,
                                                     std::shared_ptr<MustStudyCacheService> cache);

  const QString& subjectId() const { return subjectId_; }
  const QString& userKey() const { return userKey_; }

  QCoro::Task<std::optional<MustStudySnapshot>> loadCached();
  QCoro::Task<MustStudySnapshot> refresh();
  QCoro::Task<std::optional<MustStudySnapshot>> sync(MustStudySnapshot snapshot);
  QCoro::Task<MustStudyAttemptOutcome> applyAttempt(MustStudySnapshot snapshot, MustStudyCard card, QString answer,
                                                    qint64 elapsedMilliseconds);
  QCoro::Task<MustStudySnapshot> toggleFavorite(MustStudySnapshot snapshot, QString cardId);
  QCoro::Task<MustStudySnapshot> applyState(MustStudySnapshot snapshot, qint64 currentOrder);
  QCoro::Task<int> setAsideCount(QString deckId);
  // The server's words on the last event set aside ("" when it said none).
  QCoro::Task<QString> setAsideReason(QString deckId);

  // "ms-" + the time in microseconds in base 36 + "-" + 8 hex digits of a UUID v4.
  static QString newEventId();
  // The app clock's now in UTC, ISO 8601 with milliseconds and "Z".
  static QString nowText();
  // The server's error says the event's content or deck is gone.
  static bool isStaleEventError(const std::optional<QString>& error);

 private:
  template <class T>
  QCoro::Task<T> serialized(std::function<QCoro::Task<T>()> action) {
    auto running = chain_.run<T>(std::move(action));
    co_return co_await std::move(running);
  }

  QCoro::Task<MustStudySnapshot> latestCompatible(MustStudySnapshot snapshot);
  QCoro::Task<MustStudyAttemptOutcome> applyAttemptNow(MustStudySnapshot snapshot, MustStudyCard card, QString answer,
                                                       qint64 elapsedMilliseconds);
  QCoro::Task<MustStudySnapshot> toggleFavoriteNow(MustStudySnapshot snapshot, QString cardId);
  QCoro::Task<MustStudySnapshot> applyStateNow(MustStudySnapshot snapshot, qint64 currentOrder);
  QCoro::Task<MustStudySnapshot> applyStateMutation(MustStudySnapshot base, std::optional<QString> cardId,
                                                    std::optional<bool> isFavorite, std::optional<qint64> currentOrder);
  QCoro::Task<MustStudySnapshot> store(MustStudySnapshot snapshot);
  QCoro::Task<MustStudySnapshot> storeLatest(MustStudySnapshot snapshot);
  QCoro::Task<MustStudySnapshot> fetchBootstrap(std::optional<MustStudySnapshot> known);
  QCoro::Task<MustStudySnapshot> storeBootstrap(MustStudyBootstrapPayload payload,
                                                std::optional<MustStudySnapshot> known);
  QCoro::Task<std::vector<MustStudyOfflineEvent>> readQueue(QString deckId);
  QCoro::Task<int> countSetAside(QString deckId);
  struct BatchVerdict {
    QSet<QString> acknowledged;
    QSet<QString> refused;
    QHash<QString, QString> refusalWords;  // what the server said of a refused event
    std::optional<MustStudyProgress> serverProgress;
  };
  // Drops the acknowledged events, counts the refusals (setting aside those
  // refused too often) and takes the server's progress with the rest replayed.
  // Gives the stored snapshot and whether something was set aside.
  QCoro::Task<std::pair<MustStudySnapshot, bool>> storeBatch(MustStudySnapshot current, BatchVerdict verdict);
  QCoro::Task<> runSync(quint64 start);
  QCoro::Task<std::optional<MustStudySnapshot>> performSync();

  QString subjectId_;
  QString userKey_;
  std::shared_ptr<MustStudyApiService> api_;
  std::shared_ptr<MustStudyCacheService> cache_;
  AsyncSerialQueue chain_;
  std::shared_ptr<SharedFlight> running_;
  quint64 requested_ = 0;
  quint64 completed_ = 0;
};

}  // namespace pellbrook
