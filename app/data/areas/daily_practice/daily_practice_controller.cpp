/*
 * Keeps one subject's daily dashboard on display and up to date. A new controller takes today's
 * entry from the process-wide cache, or else restores the stored snapshot, and then loads from the
 * server through prefetchDashboard, where overlapping requests share one flight. Fetched
 * dashboards and feed edits are written to both memory and storage under the day that
 * resolveDashboardDayKey finds. Since a controller can go away or start another load while a
 * coroutine waits, the loading steps check that it is alive, not disposed and still on the same
 * load generation before they touch the state.
 */
#include "data/areas/daily_practice/daily_practice_controller.h"

#include <QHash>

#include <exception>
#include <functional>

#include "core/async/clock.h"
#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/async/shared_flight.h"
#include "core/errors/state_error.h"
#include "core/json/json_fields.h"
#include "data/areas/daily_practice/daily_practice_service.h"
#include "data/storage/storage_service.h"
#include "data/session/user_data_owner_provider.h"

namespace pellbrook {
namespace {

QString today() { return shanghaiDayKey(AppClock::get().now()); }

// Guest, subject "s1" and day "d1" give "guest#s1#d1". The owner comes first so that two users of
// one machine never read each other's entry.
QString cacheKey(const QString& owner, const QString& subjectId, const QString& dayKey) {
  return owner + QLatin1Char('#') + subjectId + QLatin1Char('#') + dayKey;
}

// One request in flight; every caller of the same key waits for it and reads
// the dashboard it received.
struct PendingDashboard {
  std::shared_ptr<SharedFlight> flight = std::make_shared<SharedFlight>();
  std::optional<DailyPracticeDashboard> dashboard;
};

// Shared by every controller of the process, whatever its container.
QHash<QString, DailyPracticeDashboard>& memoryCache() {
  static QHash<QString, DailyPracticeDashboard> cache;
  return cache;
}
// Keyed by the day asked for, while memoryCache is filled under the day answered; the two can
// differ for one request.
QHash<QString, std::shared_ptr<PendingDashboard>>& inflightRequests() {
  static QHash<QString, std::shared_ptr<PendingDashboard>> requests;
  return requests;
}

// Uses read, not watch: a prefetch needs the owner once and should not tie the caller's provider
// to later changes of user.
QString ownerOf(state::Ref& ref) { return userDataOwnerMark(ref.read(userDataOwnerProvider)->userId()); }

// A free function holding all it needs by value, so it can finish, cache and store after the
// controller that asked has gone.
QCoro::Task<> fetchDashboard(std::shared_ptr<DailyPracticeService> service, QString owner, QString subjectId,
                             QString dayKey, std::shared_ptr<PendingDashboard> pending) {
  auto request = service->dashboard(subjectId, dayKey);
  DailyPracticeDashboardReply reply = co_await request;
  // Cached under the day the server answered for, which may not be the one asked.
  const QString day = DailyPracticeController::resolveDashboardDayKey(reply.dashboard);
  memoryCache().insert(cacheKey(owner, subjectId, day), reply.dashboard);
  auto storing = StorageService::saveDailyPracticeDashboard(subjectId, day, reply.data, owner);
  co_await storing;
  // Moved out last, because the cache insert and the day lookup above still read from the reply.
  pending->dashboard = std::move(reply.dashboard);
}

}  // namespace

// The prefix keeps the two kinds apart: a user whose id is "guest" becomes "user-guest", never the
// plain "guest" of someone not signed in.
QString userDataOwnerMark(const std::optional<QString>& userId) {
  return userId ? QStringLiteral("user-") + *userId : QStringLiteral("guest");
}

DailyPracticeController::DailyPracticeController(std::shared_ptr<state::Ref> ref, QString subjectId, QString owner)
    : ref_(std::move(ref)), subjectId_(std::move(subjectId)), owner_(std::move(owner)) {
  const auto cached = memoryCache().constFind(cacheKey(owner_, subjectId_, today()));
  // Set without emitting changed(): nothing can be connected to an object still under
  // construction.
  if (cached != memoryCache().constEnd()) state_ = State::data(*cached);
  // The callback holds its own share of the flag, not `this`, so it may run after the controller
  // is destroyed.
  ref_->onDispose([live = live_] { *live = false; });
  launch(bootstrap(), QStringLiteral("每日打卡"));
}

DailyPracticeController::~DailyPracticeController() { *live_ = false; }

std::optional<DailyPracticeDashboard> DailyPracticeController::shown() const {
  if (!state_.hasData()) return std::nullopt;
  return state_.valueOrNull();
}

void DailyPracticeController::show(State state) {
  state_ = std::move(state);
  emit changed();
}

QCoro::Task<> DailyPracticeController::bootstrap() {
  auto alive = guardOf(this);
  // Taken before the wait. load() raises the counter, so a load started during the restore makes
  // the numbers differ, say 0 against 1, and bootstrap steps back.
  const quint64 generation = loadGeneration_;
  if (!state_.hasData()) {
    auto restoring = restoreSnapshot();
    std::optional<DailyPracticeDashboard> snapshot = co_await restoring;
    // The order matters: gone() reads a member, so it may be called only once `alive` has shown
    // that the object still exists.
    if (!alive || gone()) co_return;
    // A load asked for meanwhile has the say.
    if (generation != loadGeneration_) co_return;
    if (snapshot) show(State::data(*snapshot));
  }
  auto loading = load(std::nullopt, state_.hasData());
  co_await loading;
}

// Looks in memory first, then in storage. Gives nothing for an empty day, which load() leaves in
// dayKey_ when asked to forget the named day.
QCoro::Task<std::optional<DailyPracticeDashboard>> DailyPracticeController::restoreSnapshot() {
  const QString day = dayKey_ ? *dayKey_ : today();
  if (day.isEmpty()) co_return std::nullopt;
  // Fixed before the read waits: dayKey_ may change meanwhile, and the snapshot belongs to the day
  // it was read for.
  const QString key = cacheKey(owner_, subjectId_, day);
  const auto cached = memoryCache().constFind(key);
  if (cached != memoryCache().constEnd()) {
    DailyPracticeDashboard dashboard = *cached;
    co_return dashboard;
  }
  auto reading = StorageService::loadDailyPracticeDashboard(subjectId_, day, owner_);
  const std::optional<Json> stored = co_await reading;
  if (!stored) co_return std::nullopt;
  std::optional<DailyPracticeDashboard> dashboard;
  try {
    dashboard = DailyPracticeDashboard::fromMap(*stored);
  } catch (const JsonFieldError&) {
    // Not written by this version: as good as none; the next fetch replaces it.
    co_return std::nullopt;
  }
  memoryCache().insert(key, *dashboard);
  co_return dashboard;
}

QCoro::Task<> DailyPracticeController::load(std::optional<QString> dayKey, bool silent) {
  auto alive = guardOf(this);
  // An empty key is given but names no day. It still replaces dayKey_ below, and prefetchDashboard
  // then turns it into today.
  const bool named = dayKey && !dayKey->isEmpty();
  if (dayKey) dayKey_ = *dayKey;
  // Makes this the newest load; an older one still waiting finds another number and shows nothing.
  const quint64 generation = ++loadGeneration_;
  const QString day = dayKey_ ? *dayKey_ : today();
  const std::optional<DailyPracticeDashboard> previous = shown();

  auto restoring = restoreSnapshot();
  std::optional<DailyPracticeDashboard> snapshot = co_await restoring;
  if (!alive || gone() || generation != loadGeneration_) co_return;
  // With no day named, the dashboard on screen stands in for a missing snapshot. For a named day
  // it must not, since it may belong to another day.
  if (!snapshot && !named) snapshot = previous;
  if (snapshot) {
    show(State::data(*snapshot));
  } else if (!silent || !previous) {
    show(State::loading());
  }

  std::optional<DailyPracticeDashboard> received;
  std::exception_ptr failure;
  try {
    // Asked with `day` as worked out before the waits, so a later change of dayKey_ cannot
    // redirect this request.
    auto fetching = prefetchDashboard(*ref_, subjectId_, day);
    received = co_await fetching;
  } catch (...) {
    failure = std::current_exception();
  }
  // Gone, or overtaken by a later load: what came is cached, nothing is shown.
  if (!alive || gone() || generation != loadGeneration_) co_return;
  if (received) {
    // Follows the server's answer, so the next load without a day asks for the day now on screen.
    dayKey_ = resolveDashboardDayKey(*received);
    show(State::data(*received));
  } else if (snapshot) {
    // A failed fetch is not reported while there is something to show; the error state is kept for
    // a screen with no snapshot.
    show(State::data(*snapshot));
  } else {
    show(State::error(failure));
  }
}

QCoro::Task<DailyPracticeToday> DailyPracticeController::reset() {
  if (!state_.hasData()) throw StateError(QStringLiteral("每日打卡数据未加载"));
  auto alive = guardOf(this);
  auto service = ref_->read(dailyPracticeServiceProvider);
  auto resetting = service->reset(subjectId_, state_.valueOrNull()->today.dailyPracticeId);
  DailyPracticeToday fresh = co_await resetting;
  // The server has reset the set by now, so the new set is returned even if the controller has
  // gone; only the reload is skipped.
  if (alive && !gone()) {
    auto reloading = load(std::nullopt, false);
    co_await reloading;
  }
  co_return fresh;
}

// Replaces the items, the tab and the hasMore mark but keeps the preview's list of tabs, which a
// feed page does not carry. Does nothing when no dashboard is shown.
QCoro::Task<> DailyPracticeController::replaceFeedPreviewSnapshot(DailyPracticeFeed feed, QString activeTab) {
  const auto current = shown();
  if (!current) co_return;
  DailyPracticeFeedPreview preview = current->feedPreview;
  preview.activeTab = activeTab;
  preview.hasMore = feed.hasMore;
  preview.items = feed.items;
  auto storing = storePreview(std::move(preview));
  co_await storing;
}

QCoro::Task<> DailyPracticeController::patchFeedLikeSnapshot(QString feedItemId, QString activeTab,
                                                             std::optional<int> likeCount, bool liked) {
  const auto current = shown();
  if (!current) co_return;
  DailyPracticeFeedPreview preview = current->feedPreview;
  preview.activeTab = activeTab;
  for (DailyPracticeFeedItem& item : preview.items) {
    // Without a count the item keeps its own: one with 4 likes stays at 4 while its liked mark
    // changes.
    if (item.feedItemId == feedItemId) item = item.copyWith(liked, likeCount);
  }
  auto storing = storePreview(std::move(preview));
  co_await storing;
}

// Needs a dashboard on display, since it dereferences shown(); both callers check this first, with
// no wait in between. Memory is updated before the save, and the screen after it.
QCoro::Task<> DailyPracticeController::storePreview(DailyPracticeFeedPreview preview) {
  auto alive = guardOf(this);
  DailyPracticeDashboard next = *shown();
  next.feedPreview = std::move(preview);
  dayKey_ = resolveDashboardDayKey(next);
  memoryCache().insert(cacheKey(owner_, subjectId_, *dayKey_), next);
  auto storing = StorageService::saveDailyPracticeDashboard(subjectId_, *dayKey_, next.toMap(), owner_);
  co_await storing;
  if (alive && !gone()) show(State::data(next));
}

// `ref` is used only before the first wait, so it need not outlive the request. The texts are
// taken by value for the same reason.
QCoro::Task<DailyPracticeDashboard> DailyPracticeController::prefetchDashboard(state::Ref& ref, QString subjectId,
                                                                               QString dayKey) {
  if (dayKey.isEmpty()) dayKey = today();
  const QString owner = ownerOf(ref);
  const QString key = cacheKey(owner, subjectId, dayKey);
  std::shared_ptr<PendingDashboard> pending = inflightRequests().value(key);
  if (!pending) {
    pending = std::make_shared<PendingDashboard>();
    // Registered before the launch, so that a second caller finds the request and `landed` finds
    // an entry to remove.
    inflightRequests().insert(key, pending);
    auto service = ref.read(dailyPracticeServiceProvider);
    SharedFlight::Operation operation = [service, owner, subjectId, dayKey, pending] {
      return fetchDashboard(service, owner, subjectId, dayKey, pending);
    };
    std::function<void()> landed = [key, pending] {
      // Compares the pointer, not just the key: after the caches are cleared, an old request that
      // lands must not remove a newer one under the same key.
      if (inflightRequests().value(key) == pending) inflightRequests().remove(key);
    };
    launch(SharedFlight::drive(pending->flight, std::move(operation), std::move(landed)),
           QStringLiteral("每日打卡数据"));
  }
  SharedFlight::Awaiter waiting(pending->flight);
  co_await waiting;
  // A copy, because other callers waiting on the same flight read the same object.
  DailyPracticeDashboard dashboard = *pending->dashboard;
  co_return dashboard;
}

// Both writers of fresh data, the fetch and storePreview, take their key from here, so a like is
// stored over the dashboard it belongs to. A blank selected day followed by a today of " d1 "
// gives "d1".
QString DailyPracticeController::resolveDashboardDayKey(const DailyPracticeDashboard& dashboard) {
  for (const QString& day : {dashboard.calendar.selectedDayKey, dashboard.today.dayKey, dashboard.themeCard.dayKey}) {
    if (!day.trimmed().isEmpty()) return day.trimmed();
  }
  return today();
}

void DailyPracticeController::resetProcessCachesForTesting() {
  memoryCache().clear();
  inflightRequests().clear();
}

const state::NotifierProviderFamily<DailyPracticeController, QString> dailyPracticeControllerProvider(
    [](state::Ref& ref, const QString& subjectId) {
      // The streak, the attempts and the likes are the user's: another user gets a controller of their own.
      belongsToSignedInUser(ref);
      // Watched, so that signing in or out rebuilds the controller under the new owner mark.
      const QString owner = userDataOwnerMark(ref.watch(userDataOwnerProvider)->userId());
      return std::make_shared<DailyPracticeController>(ref.shared(), subjectId, owner);
    },
    QStringLiteral("dailyPracticeControllerProvider"), /*autoDispose=*/true);

QCoro::Task<> warmDailyPracticeDashboard(std::shared_ptr<state::Container> container, QString subjectId) {
  // The container may have been disposed before this runs; reading a provider from it would then
  // make no sense.
  if (subjectId.isEmpty() || !container || container->isDisposed()) co_return;
  try {
    const auto provider = dailyPracticeControllerProvider(subjectId);
    // Held while the load runs, so that the controller is not released under it.
    state::Subscription holding = container->listen(provider, [](const auto&) {});
    auto controller = container->read(provider);
    auto loading = controller->load(std::nullopt, true);
    co_await loading;
  } catch (...) {
    // A warm-up that fails leaves the page to load on its own.
  }
}

}  // namespace pellbrook
