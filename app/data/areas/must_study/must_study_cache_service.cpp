/*
 * Stores a learner's deck snapshot, event lists, refusal counts and set-aside reason as text in a
 * key-value store. Each entry's key joins a kind, a user key and a scope: the subject id for
 * snapshots, the deck id for the rest. The JSON entries are checked as they are read, and missing
 * or unusable ones come back as an empty result. Event lists are read, changed and written back
 * whole, and moveUserKey merges one user key's entries into another's through the same readers and
 * writers.
 */
#include "data/areas/must_study/must_study_cache_service.h"

#include <QSet>

#include <set>

#include "core/async/clock.h"
#include "core/json/json.h"
#include "core/json/json_input.h"
#include "data/storage/user_data/key_value_service_sqlite.h"
#include "utils/log_utils.h"

namespace pellbrook {

// Gives an empty path when there is no store; the reading and writing methods below dereference
// the store and so need one.
QString MustStudyCacheService::databasePath() const { return store_ ? store_->databasePath() : QString(); }
namespace {

const QString kPrefix = QStringLiteral("must-study:v1:");

// For example "events", "u1" and "d9" give "must-study:v1:events:u1:d9". An empty scope leaves the
// final colon in place, which moveUserKey uses as a prefix: "…:u1:" does not match the keys of
// "u10".
QString keyOf(const char* kind, const QString& userKey, const QString& scope) {
  return kPrefix + QLatin1String(kind) + QLatin1Char(':') + userKey + QLatin1Char(':') + scope;
}

std::optional<Json> parseStored(const QString& text) {
  return tryParseJson(text.toStdString(), json_limits::kStored);
}

// The first list, then every event of the second whose id it lacks.
std::vector<MustStudyOfflineEvent> joined(std::vector<MustStudyOfflineEvent> first,
                                          const std::vector<MustStudyOfflineEvent>& second) {
  // Ids are added as events are taken, so repeats within the second list are dropped too: [a, b]
  // with [b, c, c] gives [a, b, c].
  QSet<QString> ids;
  for (const auto& event : first) ids.insert(event.id());
  for (const auto& event : second) {
    if (!ids.contains(event.id())) {
      ids.insert(event.id());
      first.push_back(event);
    }
  }
  return first;
}

}  // namespace

// Scoped by subject, unlike the other kinds, so a snapshot can be found before its deck id is
// known. A subject holds one snapshot per user, and saving replaces it.
QString MustStudyCacheService::snapshotKey(const QString& userKey, const QString& subjectId) {
  return keyOf("snapshot", userKey, subjectId);
}
QString MustStudyCacheService::eventsKey(const QString& userKey, const QString& deckId) {
  return keyOf("events", userKey, deckId);
}
QString MustStudyCacheService::rejectedKey(const QString& userKey, const QString& deckId) {
  return keyOf("rejected", userKey, deckId);
}
QString MustStudyCacheService::refusalsKey(const QString& userKey, const QString& deckId) {
  return keyOf("refusals", userKey, deckId);
}
// "must-study:v1:events:u1:d9" with stamp "1700" becomes
// "must-study:v1:damaged:events:u1:d9:1700". With "damaged" in the place of the kind, the copy
// falls outside the prefixes moveUserKey lists and stays under its old user key.
QString MustStudyCacheService::damagedCopyKey(const QString& key, const QString& stamp) {
  const QString rest = key.startsWith(kPrefix) ? key.mid(kPrefix.size()) : key;
  return kPrefix + QStringLiteral("damaged:") + rest + QLatin1Char(':') + stamp;
}

// The snapshot is written unchecked; loadSnapshot does the checking and gives none for one that
// fails.
QCoro::Task<> MustStudyCacheService::saveSnapshot(QString userKey, QString subjectId, MustStudySnapshot snapshot) {
  auto writing = store_->insertOrUpdate(snapshotKey(userKey, subjectId), toQString(snapshot.toJson().dump()));
  co_await writing;
}

QCoro::Task<std::optional<MustStudySnapshot>> MustStudyCacheService::loadSnapshot(QString userKey, QString subjectId) {
  auto reading = store_->getValue(snapshotKey(userKey, subjectId));
  const QString text = co_await reading;
  if (text.isEmpty()) co_return std::nullopt;
  const auto json = parseStored(text);
  if (!json || !json->is_object()) co_return std::nullopt;
  MustStudySnapshot snapshot = MustStudySnapshot::fromJson(*json);
  if (!isValidSnapshot(snapshot, subjectId)) co_return std::nullopt;
  co_return snapshot;
}

// Reads the queue or the rejected list, leaving out elements that are not valid events of
// `deckId`. With `clean` the shortened list is also written back; without it the left-out elements
// stay in the store until the next save. Text that does not parse is set aside in either case.
QCoro::Task<std::vector<MustStudyOfflineEvent>> MustStudyCacheService::readEventList(QString key, QString deckId,
                                                                                    bool clean) {
  auto reading = store_->getValue(key);
  const QString text = co_await reading;
  std::vector<MustStudyOfflineEvent> events;
  if (text.isEmpty()) co_return events;
  const auto json = parseStored(text);
  if (!json) {
    // Kept for whoever can still read it; the queue starts over.
    const QString aside = damagedCopyKey(key, QString::number(AppClock::get().nowMs()));
    // The copy is written before the key is reset, so a failure between the two writes still
    // leaves the original text in place.
    auto keeping = store_->insertOrUpdate(aside, text);
    co_await keeping;
    auto resetting = store_->insertOrUpdate(key, QStringLiteral("[]"));
    co_await resetting;
    LogUtils::log(QStringLiteral("⚠️ [MustStudy] 本地学习记录已损坏，已另存为 ") + aside);
    co_return events;
  }
  if (!json->is_array()) co_return events;
  for (const Json& element : *json) {
    if (!element.is_object()) continue;
    MustStudyOfflineEvent event = MustStudyOfflineEvent::fromJson(element);
    if (isValidEvent(event, deckId)) events.push_back(std::move(event));
  }
  // A difference in size means something was left out: 5 stored elements with 4 valid ones are
  // rewritten as 4. An intact list costs no write.
  if (clean && events.size() != json->size()) {
    auto writing = writeEventList(key, events);
    co_await writing;
  }
  co_return events;
}

// `events` is a reference and moveUserKey passes a temporary, so the whole list must be turned
// into text before the first wait. Reading `events` after the co_await would touch a vector that
// may be gone.
QCoro::Task<> MustStudyCacheService::writeEventList(QString key, const std::vector<MustStudyOfflineEvent>& events) {
  // Starting from an explicit array makes an empty list store as "[]", which readEventList accepts
  // as a list.
  Json list = Json::array();
  for (const auto& event : events) list.push_back(event.toJson());
  auto writing = store_->insertOrUpdate(key, toQString(list.dump()));
  co_await writing;
}

QCoro::Task<std::vector<MustStudyOfflineEvent>> MustStudyCacheService::loadEvents(QString userKey, QString deckId) {
  auto reading = readEventList(eventsKey(userKey, deckId), deckId, /*clean=*/true);
  co_return co_await reading;
}

QCoro::Task<> MustStudyCacheService::saveEvents(QString userKey, QString deckId,
                                                std::vector<MustStudyOfflineEvent> events) {
  auto writing = writeEventList(eventsKey(userKey, deckId), events);
  co_await writing;
}

// Adding an event whose id is already queued writes nothing, so a repeated call is harmless and
// the first event stands.
QCoro::Task<> MustStudyCacheService::appendEvent(QString userKey, QString deckId, MustStudyOfflineEvent event) {
  auto reading = loadEvents(userKey, deckId);
  std::vector<MustStudyOfflineEvent> events = co_await reading;
  for (const auto& queued : events) {
    if (queued.id() == event.id()) co_return;
  }
  events.push_back(std::move(event));
  auto writing = saveEvents(userKey, deckId, std::move(events));
  co_await writing;
}

QCoro::Task<std::vector<MustStudyOfflineEvent>> MustStudyCacheService::loadRejected(QString userKey, QString deckId) {
  auto reading = readEventList(rejectedKey(userKey, deckId), deckId, /*clean=*/false);
  co_return co_await reading;
}

QCoro::Task<> MustStudyCacheService::saveRejected(QString userKey, QString deckId,
                                                  std::vector<MustStudyOfflineEvent> events) {
  auto writing = writeEventList(rejectedKey(userKey, deckId), events);
  co_await writing;
}

// Keeps only whole counts above zero: {"a": 2, "b": 0, "c": "3"} gives just a → 2. Missing or
// unreadable text gives an empty map, and the stored text is left as it is.
QCoro::Task<QHash<QString, int>> MustStudyCacheService::loadRefusals(QString userKey, QString deckId) {
  auto reading = store_->getValue(refusalsKey(userKey, deckId));
  const QString text = co_await reading;
  QHash<QString, int> refusals;
  const auto json = text.isEmpty() ? std::nullopt : parseStored(text);
  if (!json || !json->is_object()) co_return refusals;
  for (const auto& [id, count] : json->items()) {
    if (count.is_number_integer() && count.get<qint64>() > 0) refusals.insert(toQString(id), int(count.get<qint64>()));
  }
  co_return refusals;
}

// Replaces the stored map as a whole, so an id missing from `refusals` loses its count.
QCoro::Task<> MustStudyCacheService::saveRefusals(QString userKey, QString deckId, QHash<QString, int> refusals) {
  Json counts = Json::object();
  for (auto it = refusals.cbegin(); it != refusals.cend(); ++it) counts[toStd(it.key())] = it.value();
  auto writing = store_->insertOrUpdate(refusalsKey(userKey, deckId), toQString(counts.dump()));
  co_await writing;
}

// The reason is plain text, not JSON, and comes back exactly as the store gives it.
QCoro::Task<QString> MustStudyCacheService::loadSetAsideReason(QString userKey, QString deckId) {
  auto reading = store_->getValue(keyOf("setaside-reason", userKey, deckId));
  co_return co_await reading;
}

QCoro::Task<> MustStudyCacheService::saveSetAsideReason(QString userKey, QString deckId, QString reason) {
  auto writing = store_->insertOrUpdate(keyOf("setaside-reason", userKey, deckId), reason);
  co_await writing;
}

QCoro::Task<> MustStudyCacheService::moveUserKey(QString fromKey, QString toKey) {
  // With equal keys the source and the target would be the same entry, and the removal at the end
  // would delete the data just written.
  if (fromKey == toKey || fromKey.isEmpty() || toKey.isEmpty()) co_return;
  for (const char* kind : {"snapshot", "events", "rejected", "refusals"}) {
    const QString fromPrefix = keyOf(kind, fromKey, {});
    auto listing = store_->keysWithPrefix(fromPrefix);
    const QStringList keys = co_await listing;
    for (const QString& key : keys) {
      // What follows the prefix is the subject or deck id: "must-study:v1:events:u1:d9" leaves
      // "d9".
      const QString scope = key.mid(fromPrefix.size());
      const QString target = keyOf(kind, toKey, scope);
      const QString kindName = QLatin1String(kind);
      if (kindName == QLatin1String("snapshot")) {
        auto existing = store_->getValue(target);
        const QString there = co_await existing;
        // Snapshots are not merged: one already under the target key stands, and the moved one is
        // dropped with its key.
        if (there.isEmpty()) {
          auto reading = store_->getValue(key);
          const QString text = co_await reading;
          auto writing = store_->insertOrUpdate(target, text);
          co_await writing;
        }
      } else if (kindName == QLatin1String("refusals")) {
        auto readingFrom = loadRefusals(fromKey, scope);
        QHash<QString, int> counts = co_await readingFrom;
        auto readingTo = loadRefusals(toKey, scope);
        const QHash<QString, int> there = co_await readingTo;
        // On a shared id the target's count overwrites the moved one and the two are not added:
        // {a: 3, b: 1} moved onto {a: 2} gives {a: 2, b: 1}.
        counts.insert(there);
        auto writing = saveRefusals(toKey, scope, counts);
        co_await writing;
      } else {
        // Only the queue is cleaned while it is read, as in loadEvents and loadRejected.
        const bool queue = kindName == QLatin1String("events");
        auto readingFrom = readEventList(key, scope, queue);
        const auto moving = co_await readingFrom;
        auto readingTo = readEventList(target, scope, queue);
        const auto there = co_await readingTo;
        // The target's events come first and win on equal ids. A move repeated after a failed
        // removal therefore adds no event twice.
        auto writing = writeEventList(target, joined(there, moving));
        co_await writing;
      }
      // Removed only once the target holds it: a failure in between leaves a copy, never a loss.
      auto removing = store_->remove(key);
      co_await removing;
    }
  }
}

// Accepts a snapshot only when deck, cards and progress describe the same content: matching ids
// and version, equal counts, and one progress state for each card.
bool MustStudyCacheService::isValidSnapshot(const MustStudySnapshot& snapshot, const QString& subjectId) {
  const MustStudyDeck& deck = snapshot.deck;
  const MustStudyProgress& progress = snapshot.progress;
  if (deck.subjectId != subjectId || deck.id.isEmpty() || deck.contentVersion <= 0 || deck.cardCount <= 0) return false;
  if (qint64(snapshot.cards.size()) != deck.cardCount) return false;
  if (progress.deckId != deck.id || progress.contentVersion != deck.contentVersion) return false;
  if (progress.cards.size() != snapshot.cards.size()) return false;
  std::set<QString> cardIds;
  std::set<qint64> orders;
  std::set<QString> stateIds;
  QHash<QString, const MustStudyCardState*> states;
  for (const auto& card : snapshot.cards) {
    // Ids and orders must each be unique, but orders may have gaps: 1, 3, 7 passes and 1, 3, 3
    // fails.
    if (!cardIds.insert(card.id).second || !orders.insert(card.order).second) return false;
  }
  for (const auto& state : progress.cards) {
    if (!stateIds.insert(state.cardId).second) return false;
    states.insert(state.cardId, &state);
  }
  for (const auto& card : snapshot.cards) {
    if (card.id.isEmpty() || card.order < 1 || card.contentHash.isEmpty()) return false;
    const MustStudyCardState* state = states.value(card.id);
    // As both lists have the same length and no repeated ids, finding a state for each card also
    // proves that no state is left over.
    if (!state || state->order != card.order || state->contentHash != card.contentHash) return false;
  }
  // Progress without a next card is valid; a named one must be in the deck.
  return !progress.nextCardId || cardIds.count(*progress.nextCardId) == 1;
}

// An event must carry the request that matches its type and belong to `deckId`; any other type is
// invalid. An attempt may take 0 milliseconds, but its round starts at 1.
bool MustStudyCacheService::isValidEvent(const MustStudyOfflineEvent& event, const QString& deckId) {
  if (event.type == QLatin1String("attempt")) {
    if (!event.attempt) return false;
    const MustStudyAttemptRequest& a = *event.attempt;
    return !a.clientEventId.isEmpty() && a.deckId == deckId && a.contentVersion > 0 && !a.cardId.isEmpty() &&
           !a.answer.isEmpty() && a.round > 0 && a.elapsedMilliseconds >= 0 && !a.answeredAt.isEmpty();
  }
  if (event.type != QLatin1String("state") || !event.state) return false;
  const MustStudyStateRequest& s = *event.state;
  if (s.clientEventId.isEmpty() || s.deckId != deckId || s.contentVersion <= 0 || s.occurredAt.isEmpty()) return false;
  // A state event must change something: a position, a favourite or both. A position alone needs
  // no card id, so currentOrder 4 without a cardId passes, while a favourite has to name its card.
  if (!s.currentOrder && !s.isFavorite) return false;
  if (s.currentOrder && *s.currentOrder <= 0) return false;
  return !s.isFavorite || (s.cardId && !s.cardId->isEmpty());
}

}  // namespace pellbrook
