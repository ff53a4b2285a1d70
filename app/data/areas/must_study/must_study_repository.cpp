/*
 * Keeps one learner's deck in the local cache and brings it in line with the server. A local
 * action takes the newest cached snapshot, appends an event to the queue, applies the learning
 * rules and stores the result. sync uploads the queue in batches, with concurrent callers sharing
 * one run; storeBatch clears what was settled and replays the rest over the server's progress.
 * refresh uploads first and then fetches the bootstrap reply. Cache writes go through serialized,
 * while the requests to the server run outside it, so cached data is read again after each reply.
 */
#include "data/areas/must_study/must_study_repository.h"

#include <QHash>

#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>

#include "core/async/clock.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/areas/must_study/must_study_rules.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// The pointer refers into the snapshot's own vector, so it holds only while that snapshot lives
// and its cards do not change. An unknown id gives nullptr.
const MustStudyCard* findCard(const MustStudySnapshot& snapshot, const QString& cardId) {
  const auto found = std::find_if(snapshot.cards.begin(), snapshot.cards.end(),
                                  [&cardId](const MustStudyCard& card) { return card.id == cardId; });
  return found == snapshot.cards.end() ? nullptr : &*found;
}

// The reply answers exactly the batch: one item per event, no id twice, none unknown.
bool answersExactly(const std::vector<MustStudyOfflineEvent>& batch, const std::vector<MustStudyBatchItem>& items) {
  if (items.size() != batch.size()) return false;
  QSet<QString> itemIds;
  for (const auto& item : items) itemIds.insert(item.clientEventId);
  // A set drops repeats, so a smaller set means a repeated id: items a, a for a batch a, b leave
  // one id for two items and fail here.
  if (qsizetype(itemIds.size()) != qsizetype(items.size())) return false;
  QSet<QString> eventIds;
  for (const auto& event : batch) eventIds.insert(event.id());
  // Sets are compared, so the server may answer in any order.
  return eventIds == itemIds;
}

}  // namespace

// Several methods call shared_from_this, so the object has to be owned by a shared_ptr, as
// shared() arranges; on a plain instance those calls would throw.
MustStudyRepository::MustStudyRepository(QString subjectId, QString userKey, std::shared_ptr<MustStudyApiService> api,
                                         std::shared_ptr<MustStudyCacheService> cache)
    : subjectId_(std::move(subjectId)), userKey_(std::move(userKey)), api_(std::move(api)), cache_(std::move(cache)) {}

// Joins "ms-", the time in base 36 and the first eight hex digits of a random UUID. A clock at 1
// ms gives 1000 microseconds, which is "rs" in base 36, so the id starts "ms-rs-". The time
// advances in whole milliseconds, and the random part separates events made within the same one.
QString MustStudyRepository::newEventId() {
  const qint64 micros = AppClock::get().nowMs() * 1000;
  const QString uuid = QUuid::createUuid().toString(QUuid::Id128);
  return QStringLiteral("ms-") + QString::number(micros, 36) + QLatin1Char('-') + uuid.left(8);
}

// The Z in the format is literal text, so the conversion to UTC has to come first; otherwise local
// time would be labelled as UTC. 09:30 at UTC+8 becomes 01:30 with a Z.
QString MustStudyRepository::nowText() {
  // The clock keeps milliseconds only, so there are never microseconds to add.
  return AppClock::get().now().toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

// Finds the server's wording for updated content, an updated version, a missing topic or a missing
// must-study item, anywhere in the message. No error counts as an empty text and does not match.
// The phrases must keep step with the server's: a reworded message would be handled as an ordinary
// refusal.
bool MustStudyRepository::isStaleEventError(const std::optional<QString>& error) {
  static const QRegularExpression stale(QStringLiteral("内容已更新|版本已更新|专题不存在|必背题不存在"));
  return stale.match(error.value_or(QString())).hasMatch();
}

QCoro::Task<std::optional<MustStudySnapshot>> MustStudyRepository::loadCached() {
  // Held in the coroutine's frame so that the repository outlives the wait, even if the caller
  // lets go of it meanwhile.
  auto self = shared_from_this();
  auto reading = cache_->loadSnapshot(userKey_, subjectId_);
  co_return co_await reading;
}

// ---- local actions ----

QCoro::Task<MustStudySnapshot> MustStudyRepository::latestCompatible(MustStudySnapshot snapshot) {
  auto reading = loadCached();
  std::optional<MustStudySnapshot> cached = co_await reading;
  // The caller's snapshot may lag behind earlier actions, so the cached one wins even at an equal
  // version. For a caller at version 3, a cached version 3 or 4 of the same deck is used; a cached
  // version 2 or another deck is passed over.
  if (cached && cached->deck.id == snapshot.deck.id && cached->deck.contentVersion >= snapshot.deck.contentVersion) {
    co_return *cached;
  }
  co_return snapshot;
}

QCoro::Task<MustStudyAttemptOutcome> MustStudyRepository::applyAttempt(MustStudySnapshot snapshot, MustStudyCard card,
                                                                       QString answer, qint64 elapsedMilliseconds) {
  auto self = shared_from_this();
  // The action captures copies and a shared owner, so it does not depend on the caller's objects
  // when it runs. The read, the queue entry and the store in applyAttemptNow then form one
  // serialized action.
  std::function<QCoro::Task<MustStudyAttemptOutcome>()> action = [self, snapshot, card, answer, elapsedMilliseconds] {
    return self->applyAttemptNow(snapshot, card, answer, elapsedMilliseconds);
  };
  auto running = serialized<MustStudyAttemptOutcome>(std::move(action));
  co_return co_await std::move(running);
}

QCoro::Task<MustStudyAttemptOutcome> MustStudyRepository::applyAttemptNow(MustStudySnapshot snapshot,
                                                                          MustStudyCard card, QString answer,
                                                                          qint64 elapsedMilliseconds) {
  auto finding = latestCompatible(snapshot);
  const MustStudySnapshot base = co_await finding;
  // The stored card replaces the caller's, so the answer is judged against the content version
  // that the event will name.
  if (const MustStudyCard* stored = findCard(base, card.id)) {
    card = *stored;
  } else if (base.deck.contentVersion != snapshot.deck.contentVersion) {
    // Thrown before anything is queued. It applies only if the content moved on: a card missing
    // from version 4 while the caller holds version 3 is gone, whereas at equal versions the
    // caller's own card is used.
    throw ServiceError(kCardGone);
  }
  // Deck, version and round come from the base and not from the caller's snapshot, which may be
  // older. A negative duration is raised to 0.
  MustStudyAttemptRequest attempt{
      .clientEventId = newEventId(),
      .deckId = base.deck.id,
      .cardId = card.id,
      .contentVersion = base.deck.contentVersion,
      .answer = answer,
      .round = base.progress.currentRound,
      .elapsedMilliseconds = std::max<qint64>(0, elapsedMilliseconds),
      .answeredAt = nowText(),
  };
  // The queue is written before the snapshot. If storing fails, the answer is still queued for
  // upload and for the replay in storeBootstrap; the other way round, progress could show an
  // answer that the server never gets.
  auto appending = cache_->appendEvent(userKey_, base.deck.id, MustStudyOfflineEvent::ofAttempt(attempt));
  co_await appending;
  const MustStudyProgress progress = applyLocalMustStudyAttempt(base.progress, card, attempt);
  auto storing = store(base.copyWith(progress, nowText()));
  MustStudySnapshot stored = co_await storing;
  co_return MustStudyAttemptOutcome{isMustStudyAnswerCorrect(answer, card.quiz.rightAnswer), std::move(stored)};
}

QCoro::Task<MustStudySnapshot> MustStudyRepository::toggleFavorite(MustStudySnapshot snapshot, QString cardId) {
  auto self = shared_from_this();
  std::function<QCoro::Task<MustStudySnapshot>()> action = [self, snapshot, cardId] {
    return self->toggleFavoriteNow(snapshot, cardId);
  };
  auto running = serialized<MustStudySnapshot>(std::move(action));
  co_return co_await std::move(running);
}

// The present mark is read from the base, so two toggles in a row cancel out even if the caller
// passes the same old snapshot twice.
QCoro::Task<MustStudySnapshot> MustStudyRepository::toggleFavoriteNow(MustStudySnapshot snapshot, QString cardId) {
  auto finding = latestCompatible(snapshot);
  const MustStudySnapshot base = co_await finding;
  if (base.deck.contentVersion != snapshot.deck.contentVersion && !findCard(base, cardId)) {
    throw ServiceError(kCardGone);
  }
  // A card without a state entry has no mark yet, so its first toggle sets one.
  bool favorite = true;
  for (const auto& state : base.progress.cards) {
    if (state.cardId == cardId) favorite = !state.isFavorite;
  }
  auto applying = applyStateMutation(base, cardId, favorite, std::nullopt);
  co_return co_await applying;
}

QCoro::Task<MustStudySnapshot> MustStudyRepository::applyState(MustStudySnapshot snapshot, qint64 currentOrder) {
  auto self = shared_from_this();
  std::function<QCoro::Task<MustStudySnapshot>()> action = [self, snapshot, currentOrder] {
    return self->applyStateNow(snapshot, currentOrder);
  };
  auto running = serialized<MustStudySnapshot>(std::move(action));
  co_return co_await std::move(running);
}

// Only the position changes, so no card is looked up and the other two arguments stay empty. The
// order is passed on without a range check here.
QCoro::Task<MustStudySnapshot> MustStudyRepository::applyStateNow(MustStudySnapshot snapshot, qint64 currentOrder) {
  auto finding = latestCompatible(snapshot);
  const MustStudySnapshot base = co_await finding;
  auto applying = applyStateMutation(base, std::nullopt, std::nullopt, currentOrder);
  co_return co_await applying;
}

QCoro::Task<MustStudySnapshot> MustStudyRepository::applyStateMutation(MustStudySnapshot base,
                                                                       std::optional<QString> cardId,
                                                                       std::optional<bool> isFavorite,
                                                                       std::optional<qint64> currentOrder) {
  MustStudyStateRequest request{
      .clientEventId = newEventId(),
      .deckId = base.deck.id,
      .cardId = cardId,
      .contentVersion = base.deck.contentVersion,
      .currentOrder = currentOrder,
      .isFavorite = isFavorite,
      .occurredAt = nowText(),
  };
  auto appending = cache_->appendEvent(userKey_, base.deck.id, MustStudyOfflineEvent::ofState(request));
  co_await appending;
  auto storing = store(base.copyWith(applyLocalMustStudyState(base.progress, request), nowText()));
  co_return co_await storing;
}

// Hands the snapshot back only after the save has finished, so a caller that receives it knows it
// was written; a failed save surfaces as an exception.
QCoro::Task<MustStudySnapshot> MustStudyRepository::store(MustStudySnapshot snapshot) {
  auto saving = cache_->saveSnapshot(userKey_, subjectId_, snapshot);
  co_await saving;
  co_return snapshot;
}

// Looks in the cache before writing, so that an old snapshot handed to sync does not overwrite
// newer local progress.
QCoro::Task<MustStudySnapshot> MustStudyRepository::storeLatest(MustStudySnapshot snapshot) {
  auto finding = latestCompatible(std::move(snapshot));
  MustStudySnapshot latest = co_await finding;
  auto storing = store(std::move(latest));
  co_return co_await storing;
}

QCoro::Task<int> MustStudyRepository::setAsideCount(QString deckId) {
  // Runs as a serialized action like storeBatch, which is what writes the list counted here.
  std::function<QCoro::Task<int>()> action = [self = shared_from_this(), deckId] { return self->countSetAside(deckId); };
  auto running = serialized<int>(std::move(action));
  co_return co_await std::move(running);
}

QCoro::Task<QString> MustStudyRepository::setAsideReason(QString deckId) {
  std::function<QCoro::Task<QString>()> action = [self = shared_from_this(), deckId] {
    return self->cache_->loadSetAsideReason(self->userKey_, deckId);
  };
  auto running = serialized<QString>(std::move(action));
  co_return co_await std::move(running);
}

QCoro::Task<int> MustStudyRepository::countSetAside(QString deckId) {
  auto reading = cache_->loadRejected(userKey_, deckId);
  const auto rejected = co_await reading;
  co_return int(rejected.size());
}

// ---- the server ----

std::shared_ptr<MustStudyRepository> MustStudyRepository::shared(QString subjectId, QString userKey,
                                                                std::shared_ptr<MustStudyApiService> api,
                                                                std::shared_ptr<MustStudyCacheService> cache) {
  // Weak pointers let a repository go once its last user drops it; the entry then fails to lock
  // and is replaced by the next call. Sharing matters because the sync counters and the running
  // flight belong to the instance: two instances for one learner could upload the same queue side
  // by side.
  static QHash<QString, std::weak_ptr<MustStudyRepository>> inUse;
  const QString database = cache ? cache->databasePath() : QString();
  // Without a database path there is nothing to recognise the cache by, so each call gets its own
  // repository.
  if (database.isEmpty()) return std::make_shared<MustStudyRepository>(subjectId, userKey, api, cache);
  // The line breaks keep the parts apart: "ab" with "c" and "a" with "bc" would otherwise give the
  // same key.
  const QString key = database + QLatin1Char('\n') + subjectId + QLatin1Char('\n') + userKey;
  if (auto existing = inUse.value(key).lock()) return existing;
  auto made = std::make_shared<MustStudyRepository>(subjectId, userKey, std::move(api), std::move(cache));
  inUse.insert(key, made);
  return made;
}

// Uploading first lets the server's reply already include the local answers. A failed upload is
// logged and passed over, but a failure of the bootstrap itself reaches the caller. With nothing
// cached there is no deck whose queue could be sent, so the upload is skipped.
QCoro::Task<MustStudySnapshot> MustStudyRepository::refresh() {
  auto self = shared_from_this();
  auto reading = loadCached();
  std::optional<MustStudySnapshot> cached = co_await reading;
  if (cached) {
    try {
      auto syncing = sync(*cached);
      std::optional<MustStudySnapshot> synced = co_await syncing;
      if (synced) cached = std::move(synced);
    } catch (const std::exception& e) {
      // The bootstrap below tells whether the server is there; the queue stays for the next upload.
      LogUtils::log(QStringLiteral("⚠️ [MustStudy] 刷新前上传学习记录失败: ") + errorText(e));
    }
  }
  auto fetching = fetchBootstrap(std::move(cached));
  co_return co_await fetching;
}

QCoro::Task<MustStudySnapshot> MustStudyRepository::fetchBootstrap(std::optional<MustStudySnapshot> known) {
  std::optional<MustStudyKnownDeck> knownDeck;
  if (known) {
    knownDeck = MustStudyKnownDeck{known->deck.id, known->deck.contentVersion, known->deck.manifestHash,
                                   qint64(known->cards.size())};
  }
  auto asking = api_->bootstrap(subjectId_, std::move(knownDeck));
  MustStudyBootstrapPayload payload = co_await asking;
  // Only the storing is serialized; the request before it is not, so local actions need not wait
  // for the network. `known` goes along as a second source of cards.
  std::function<QCoro::Task<MustStudySnapshot>()> action = [self = shared_from_this(), payload, known] {
    return self->storeBootstrap(payload, known);
  };
  auto running = serialized<MustStudySnapshot>(std::move(action));
  co_return co_await std::move(running);
}

QCoro::Task<MustStudySnapshot> MustStudyRepository::storeBootstrap(MustStudyBootstrapPayload payload,
                                                                   std::optional<MustStudySnapshot> known) {
  // Read again because a local action may have stored a newer snapshot while the request was under
  // way.
  auto reading = loadCached();
  const std::optional<MustStudySnapshot> cached = co_await reading;
  std::vector<MustStudyCard> cards;
  if (payload.contentChanged) {
    cards = payload.cards;
  } else if (cached) {
    cards = cached->cards;
  } else if (known) {
    cards = known->cards;
  }
  // Checked before any write, so an incomplete deck leaves the old snapshot in place: a count of
  // 40 with 39 cards throws. It also catches an "unchanged" reply when no cards are held locally,
  // unless the deck is empty.
  if (payload.deck.cardCount != qint64(cards.size())) throw ServiceError(kIncompleteContent);
  auto queued = cache_->loadEvents(userKey_, payload.deck.id);
  const std::vector<MustStudyOfflineEvent> events = co_await queued;
  MustStudySnapshot snapshot{.deck = payload.deck, .cards = std::move(cards), .progress = {}, .savedAt = nowText()};
  // The server does not yet know the events still queued, so they are replayed on top of its
  // progress; without this, recent answers would vanish from view until the next upload. The
  // snapshot's own progress is only a blank until this line.
  snapshot.progress = replayMustStudyEvents(snapshot, payload.progress, events);
  auto storing = store(std::move(snapshot));
  co_return co_await storing;
}

QCoro::Task<std::optional<MustStudySnapshot>> MustStudyRepository::sync(MustStudySnapshot snapshot) {
  auto self = shared_from_this();
  std::function<QCoro::Task<MustStudySnapshot>()> storing = [self, snapshot] { return self->storeLatest(snapshot); };
  auto stored = serialized<MustStudySnapshot>(std::move(storing));
  co_await std::move(stored);

  // A ticket is served only by a run that started after it was taken. Say A takes ticket 1 and
  // starts a run, and B takes ticket 2 during it: B waits for that run, sees completed_ at 1, and
  // goes round again to start a second run that picks up its events.
  const quint64 ticket = ++requested_;
  while (completed_ < ticket) {
    std::shared_ptr<SharedFlight> flight = running_;
    if (!flight) {
      flight = std::make_shared<SharedFlight>();
      running_ = flight;
      // Taken at launch, so this run covers every ticket handed out up to now but none that arrive
      // later.
      const quint64 start = requested_;
      SharedFlight::Operation operation = [self, start] { return self->runSync(start); };
      std::function<void()> landed = [self, flight] {
        // Clears the slot only if it still holds this flight, so a later one is not forgotten.
        if (self->running_ == flight) self->running_.reset();
      };
      launch(SharedFlight::drive(flight, std::move(operation), std::move(landed)), QStringLiteral("必背题同步"));
    }
    SharedFlight::Awaiter awaiter(flight);
    co_await awaiter;
  }
  // Read afresh, since local actions may have changed the snapshot after the run stored it.
  auto reading = loadCached();
  co_return co_await reading;
}

// completed_ moves only after success: if performSync throws, no waiting ticket counts as served.
// The maximum keeps the counter from going back.
QCoro::Task<> MustStudyRepository::runSync(quint64 start) {
  auto performing = performSync();
  co_await std::move(performing);
  completed_ = std::max(completed_, start);
}

// performSync runs outside serialized and so reads the queue through this method; storeBatch is
// already inside an action and asks the cache directly.
QCoro::Task<std::vector<MustStudyOfflineEvent>> MustStudyRepository::readQueue(QString deckId) {
  std::function<QCoro::Task<std::vector<MustStudyOfflineEvent>>()> action = [self = shared_from_this(), deckId] {
    return self->cache_->loadEvents(self->userKey_, deckId);
  };
  auto running = serialized<std::vector<MustStudyOfflineEvent>>(std::move(action));
  co_return co_await std::move(running);
}

QCoro::Task<std::optional<MustStudySnapshot>> MustStudyRepository::performSync() {
  auto reading = loadCached();
  std::optional<MustStudySnapshot> current = co_await reading;
  if (!current) co_return std::nullopt;
  while (true) {
    auto queueReading = readQueue(current->deck.id);
    const std::vector<MustStudyOfflineEvent> events = co_await queueReading;
    if (events.empty()) break;
    // Taken from the front of the queue. If kBatchSize were 2, five accepted events would go out
    // as 2, 2 and 1.
    const std::vector<MustStudyOfflineEvent> batch(events.begin(),
                                                   events.begin() + std::min<qsizetype>(kBatchSize, events.size()));
    auto sending = api_->syncEvents(batch);
    const std::vector<MustStudyBatchItem> items = co_await sending;
    // Thrown before the queue is touched, so after a reply that does not fit, all events stay for
    // a later sync.
    if (!answersExactly(batch, items)) throw ServiceError(MustStudyApiService::kSyncIncomplete);

    BatchVerdict verdict;
    bool needsBootstrap = false;
    for (const MustStudyBatchItem& item : items) {
      const bool stale = isStaleEventError(item.error);
      // A stale event counts as settled although it failed: its content no longer exists on the
      // server, so sending it again could not succeed. It leaves the queue, and the bootstrap
      // below brings the current content.
      if (item.success || stale) {
        verdict.acknowledged.insert(item.clientEventId);
      } else {
        verdict.refused.insert(item.clientEventId);
        // Blank messages are not kept. storeBatch later saves the words of the last event it sets
        // aside, or an empty text if there are none.
        if (item.error && !item.error->trimmed().isEmpty()) {
          verdict.refusalWords.insert(item.clientEventId, item.error->trimmed());
        }
      }
      if (stale) needsBootstrap = true;
      // The last successful item with progress wins, as each one overwrites the one before.
      if (item.success && item.progress) verdict.serverProgress = item.progress;
    }
    const bool acknowledgedAny = !verdict.acknowledged.isEmpty();
    const bool rejection = !verdict.refused.isEmpty();
    std::function<QCoro::Task<std::pair<MustStudySnapshot, bool>>()> storing =
        [self = shared_from_this(), current = *current, verdict] { return self->storeBatch(current, verdict); };
    auto stored = serialized<std::pair<MustStudySnapshot, bool>>(std::move(storing));
    auto [snapshot, setAside] = co_await std::move(stored);
    current = std::move(snapshot);
    // What was set aside still counts in the local progress: the server's own takes it out.
    if (needsBootstrap || setAside) {
      // Ends the run even if events are left over. They stay queued, and storeBootstrap replays
      // them over the fetched progress.
      auto fetching = fetchBootstrap(current);
      MustStudySnapshot fetched = co_await fetching;
      co_return fetched;
    }
    auto afterReading = readQueue(current->deck.id);
    const std::vector<MustStudyOfflineEvent> after = co_await afterReading;
    // Goes on only if the whole batch was settled and events remain, including those added during
    // the upload. Stopping at a refusal matters: the same event would otherwise be sent again at
    // once and could reach kRefusalLimit within a single sync.
    if (rejection || !acknowledgedAny || after.empty()) break;
  }
  co_return current;
}

QCoro::Task<std::pair<MustStudySnapshot, bool>> MustStudyRepository::storeBatch(MustStudySnapshot current,
                                                                                BatchVerdict verdict) {
  const QString deckId = current.deck.id;
  // Read again and not taken from the uploaded batch, because events appended during the upload
  // must survive the rewrite below.
  auto queueReading = cache_->loadEvents(userKey_, deckId);
  const std::vector<MustStudyOfflineEvent> queue = co_await queueReading;
  auto countsReading = cache_->loadRefusals(userKey_, deckId);
  QHash<QString, int> refusals = co_await countsReading;
  const QHash<QString, int> countsBefore = refusals;

  std::vector<MustStudyOfflineEvent> remaining;
  std::vector<MustStudyOfflineEvent> setAside;
  for (const MustStudyOfflineEvent& event : queue) {
    const QString id = event.id();
    if (verdict.acknowledged.contains(id)) {
      refusals.remove(id);
      continue;
    }
    // The && keeps events that were not refused from being counted. A new id starts at 0, so its
    // first refusal makes 1; with a limit of 3, the third refusal would set the event aside. Its
    // count is then dropped, as it is for an acknowledged event.
    if (verdict.refused.contains(id) && ++refusals[id] >= kRefusalLimit) {
      refusals.remove(id);
      setAside.push_back(event);
      continue;
    }
    // Events not yet uploaded and those refused below the limit stay, in their old order, which
    // the replay below follows.
    remaining.push_back(event);
  }
  if (!setAside.empty()) {
    // Kept before it leaves the queue: a failure in between never loses it.
    auto rejectedReading = cache_->loadRejected(userKey_, deckId);
    std::vector<MustStudyOfflineEvent> rejected = co_await rejectedReading;
    for (const auto& event : setAside) {
      LogUtils::log(QStringLiteral("⚠️ [MustStudy] 学习记录多次被服务器拒绝，已搁置: ") + event.id());
      rejected.push_back(event);
    }
    auto keeping = cache_->saveRejected(userKey_, deckId, std::move(rejected));
    co_await keeping;
    // Why, for the learner to read beside the count.
    auto saying = cache_->saveSetAsideReason(userKey_, deckId, verdict.refusalWords.value(setAside.back().id()));
    co_await saying;
  }
  auto queueWriting = cache_->saveEvents(userKey_, deckId, remaining);
  co_await queueWriting;
  // Compared with the copy taken at the start, so a batch that changed no count costs no extra
  // write.
  if (refusals != countsBefore) {
    auto countsWriting = cache_->saveRefusals(userKey_, deckId, refusals);
    co_await countsWriting;
  }
  auto reading = loadCached();
  const std::optional<MustStudySnapshot> cached = co_await reading;
  // The cached snapshot may hold local actions made during the upload; the one passed in serves
  // only if the cache has none.
  const MustStudySnapshot base = cached ? *cached : current;
  // The server's progress lacks the events still queued, so they are replayed over it. Without a
  // server progress the local one stays, since it already contains the acknowledged events.
  const MustStudyProgress progress =
      verdict.serverProgress ? replayMustStudyEvents(base, *verdict.serverProgress, remaining) : base.progress;
  auto storing = store(base.copyWith(progress, nowText()));
  MustStudySnapshot stored = co_await storing;
  // The flag tells performSync that events were set aside, so it fetches the bootstrap next.
  co_return std::pair<MustStudySnapshot, bool>{std::move(stored), !setAside.empty()};
}

}  // namespace pellbrook
