// The learners' feed of the daily workspace: the preview taken in, further
// pages, tabs and likes (given and taken back, never on one's own entry).
#include <exception>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/areas/daily_practice/daily_practice_service.h"
#include "data/storage/storage_service.h"
#include "data/session/user_data_owner_provider.h"
#include "ui/navigation/route_transition.h"
#include "ui/pages/daily_practice/daily_practice_page_model.h"

#include <algorithm>
#include "ui/pages/daily_practice/daily_practice_texts.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

// The stored liked ids of a subject, read and written without a page (it may
// have closed): `liked` adds the id, else takes it out; every other id stays.
QCoro::Task<> storeLikedId(QString owner, QString subjectId, QString id, bool liked) {
  auto reading = StorageService::loadDailyPracticeLikedFeedIds(subjectId, owner);
  QSet<QString> stored = co_await reading;
  // Already as wanted, so nothing is written. Otherwise the whole set is saved again: {a, b} with
  // c liked becomes {a, b, c}.
  if (stored.contains(id) == liked) co_return;
  if (liked) {
    stored.insert(id);
  } else {
    stored.remove(id);
  }
  auto saving = StorageService::saveDailyPracticeLikedFeedIds(subjectId, stored.values(), owner);
  co_await saving;
}

}  // namespace

QVariantList DailyPracticePageModel::feedTabs() const {
  const auto d = dashboard();
  QVariantList tabs;
  // Without a dashboard the tabs come from a default preview. The selected mark follows feedTab_,
  // which a tap changes before the reply is in.
  for (const DailyPracticeFeedTab& tab : daily::feedTabs(d ? d->feedPreview : DailyPracticeFeedPreview{})) {
    tabs << QVariantMap{{QStringLiteral("key"), tab.key},
                        {QStringLiteral("title"), tab.title},
                        {QStringLiteral("selected"), tab.key == feedTab_}};
  }
  return tabs;
}

QVariantList DailyPracticePageModel::feedItems() const {
  QVariantList rows;
  for (const DailyPracticeFeedItem& item : feedItems_) {
    // likeEnabled waits for the stored ids because they can still turn an entry's like on after it
    // is first shown, which changes what a tap means.
    rows << QVariantMap{
        {QStringLiteral("id"), item.feedItemId},
        {QStringLiteral("nickName"), item.nickName},
        {QStringLiteral("initial"), daily::avatarInitial(item.nickName)},
        {QStringLiteral("avatarUrl"), item.avatarUrl.trimmed()},
        {QStringLiteral("meta"), formatDailyPracticeFeedMeta(item.relativeTimeText, item.streakCount)},
        {QStringLiteral("liked"), item.liked},
        {QStringLiteral("likeCount"), item.likeCount},
        // A like can be given and taken back, never on one's own entry.
        {QStringLiteral("likeEnabled"),
         likedIdsLoaded_ && !pendingLikeIds_.contains(item.feedItemId) && !isOwnEntry(item)},
        {QStringLiteral("own"), isOwnEntry(item)},
        {QStringLiteral("duration"), daily::logDuration(item.durationSeconds)},
        {QStringLiteral("questionCount"), QString::number(item.questionCount)},
        {QStringLiteral("accuracy"), daily::percent(item.objectiveAccuracy)},
        {QStringLiteral("dayKey"), item.dayKey}};
  }
  return rows;
}

// --- the preview ------------------------------------------------------------------------

void DailyPracticePageModel::syncFeedPreview(const DailyPracticeDashboard& dashboard) {
  // The two tokens name the dashboard last taken in. controllerChanged() calls this whenever its
  // state has data, and without the check each call would schedule another task.
  if (feedContextToken_ == daily::feedContextToken(dashboard) && feedSyncToken_ == daily::feedSyncToken(dashboard)) {
    return;
  }
  scheduleAfterRouteTransition(this, [this, dashboard] { return takeInPreview(dashboard); });
}

QCoro::Task<> DailyPracticePageModel::takeInPreview(DailyPracticeDashboard dashboard) {
  // Only the newest dashboard counts (several may wait for the transition).
  const auto shown = this->dashboard();
  if (shown) dashboard = *shown;
  const QString context = daily::feedContextToken(dashboard);
  const QString sync = daily::feedSyncToken(dashboard);
  // Checked again after the wait: of several scheduled tasks the first takes the newest dashboard
  // and the rest end here.
  if (feedContextToken_ == context && feedSyncToken_ == sync) co_return;
  const DailyPracticeFeedPreview& preview = dashboard.feedPreview;
  // Must be worked out before feedContextToken_ is overwritten below.
  const bool contextChanged = feedContextToken_ != context;
  const QString tabKey = daily::feedTabKey(preview);
  // When the two keys differ, the preview's items belong to another tab than the one about to be
  // selected and must not appear under it.
  const bool matches = preview.activeTab == tabKey;
  const QList<DailyPracticeFeedItem> items = withLocalLikes(preview.items);
  // Stored before the emit and the launches below, so a call that comes back in through them finds
  // this dashboard already taken in.
  feedContextToken_ = context;
  feedSyncToken_ = sync;
  if (contextChanged) {
    feedTab_ = tabKey;
    if (matches && !items.isEmpty()) {
      feedItems_ = items;
      // The preview stands for page 1, so the next page to ask for is 2.
      feedPage_ = 2;
      feedHasMore_ = preview.hasMore;
    } else {
      feedItems_.clear();
      feedPage_ = 1;
      // Keeps scrolled() from asking for a further page until loadFeed() has brought the first
      // one.
      feedHasMore_ = false;
    }
  }
  // Also reached when the context is unchanged but the preview is newer. It then replaces the
  // shown list, pages added by scrolling included: with three pages shown, feedPage_ goes from 4
  // back to 2.
  if (feedTab_ == preview.activeTab && !items.isEmpty()) {
    feedItems_ = items;
    feedPage_ = 2;
    feedHasMore_ = preview.hasMore;
  }
  emit changed();
  // A new context loads its first page even when the preview had items, which only bridge the
  // wait. In a known context a load starts only if the shown tab has nothing to show and no load
  // is running.
  if (contextChanged) {
    launch(loadFeed(true, tabKey), QStringLiteral("打卡日志"));
  } else if (feedTab_ == preview.activeTab && items.isEmpty() && feedItems_.isEmpty() && !feedLoading_) {
    launch(loadFeed(true, feedTab_), QStringLiteral("打卡日志"));
  }
}

// --- pages and tabs -----------------------------------------------------------------------

QCoro::Task<> DailyPracticePageModel::loadFeed(bool reset, std::optional<QString> tab) {
  const QString subjectId = currentSubjectId_;
  const auto shown = dashboard();
  // Returns before the request number is raised, so a call that cannot run does not supersede one
  // under way.
  if (subjectId.isEmpty() || !shown || !hasContainer()) co_return;
  const QString day = shown->calendar.selectedDayKey;
  const QString tabKey = tab.value_or(feedTab_);
  // Subject, day, tab and page are fixed before the await, so a change on the page meanwhile
  // cannot alter what this request stands for.
  const int page = reset ? 1 : feedPage_;
  // A later request (another tab, day or subject, or a fresh first page)
  // supersedes this one: its reply is then dropped, never merged.
  const quint64 request = ++feedRequest_;
  feedLoading_ = true;
  emit changed();
  auto alive = guardOf(this);
  // Holds the controller of this moment: the snapshot below goes to the dashboard the request was
  // made for, even if controller_ has been replaced since.
  auto owner = controller_;
  try {
    auto service = container()->read(dailyPracticeServiceProvider);
    auto fetching = service->feed(subjectId, tabKey, day, page);
    DailyPracticeFeed feed = co_await fetching;
    // A superseded reply leaves feedLoading_ alone, as the flag now belongs to the later request.
    if (!alive || request != feedRequest_) co_return;
    feed.items = withLocalLikes(feed.items);
    feedTab_ = tabKey;
    if (reset) {
      feedItems_ = feed.items;
    } else {
      // A page that overlaps what is shown (the feed moved on meanwhile) adds only what is new.
      QSet<QString> shownIds;
      for (const DailyPracticeFeedItem& item : feedItems_) shownIds.insert(item.feedItemId);
      for (const DailyPracticeFeedItem& item : feed.items) {
        if (shownIds.contains(item.feedItemId)) continue;
        // Adding the id here also catches an entry that comes twice within the page. With a, b, c
        // shown, a page of c, d, d adds one d.
        shownIds.insert(item.feedItemId);
        feedItems_ << item;
      }
    }
    feedHasMore_ = feed.hasMore;
    // Moves on only after success, so a failed page 3 is asked for again as page 3.
    feedPage_ = page + 1;
    feedLoading_ = false;
    emit changed();
    // Only a first page goes into the dashboard's preview; further pages stay in this model.
    if (reset && owner) {
      auto storing = owner->replaceFeedPreviewSnapshot(feed, tabKey);
      co_await storing;
    }
  } catch (const std::exception&) {
    // A failed page changes nothing shown; scrolling or a tab tries again.
    if (alive && request == feedRequest_) {
      feedLoading_ = false;
      emit changed();
    }
  }
}

void DailyPracticePageModel::scrolled(qreal distanceToEnd) {
  // Scrolling can report many times near the end; feedLoading_ keeps those reports from
  // superseding the request that is already running.
  if (distanceToEnd > kFeedPagingDistance || feedLoading_ || !feedHasMore_) return;
  launch(loadFeed(false), QStringLiteral("打卡日志"));
}

void DailyPracticePageModel::selectFeedTab(const QString& key) {
  launch(selectFeedTabTask(key), QStringLiteral("打卡日志"));
}

QCoro::Task<> DailyPracticePageModel::selectFeedTabTask(QString key) {
  // Set ahead of the request so the tapped tab is marked as selected without waiting for the
  // reply.
  feedTab_ = key;
  emit changed();
  auto loading = loadFeed(true, key);
  co_await loading;
}

// --- likes ------------------------------------------------------------------------------------

QList<DailyPracticeFeedItem> DailyPracticePageModel::withLocalLikes(QList<DailyPracticeFeedItem> items) const {
  // Stored ids only turn likes on: an entry the server marks as liked stays liked even when its id
  // is not in the set.
  for (DailyPracticeFeedItem& item : items) {
    if (localLikedIds_.contains(item.feedItemId)) item = item.copyWith(true);
  }
  return items;
}

std::optional<DailyPracticeFeedItem> DailyPracticePageModel::feedItem(const QString& id) const {
  for (const DailyPracticeFeedItem& item : feedItems_) {
    // The result is a copy, so likeTask() can keep it across awaits while feedItems_ is replaced.
    if (item.feedItemId == id) return item;
  }
  return std::nullopt;
}

void DailyPracticePageModel::replaceFeedItem(const DailyPracticeFeedItem& changed) {
  // An entry that has left the list, for instance after a change of tab, is not put back.
  for (DailyPracticeFeedItem& item : feedItems_) {
    if (item.feedItemId == changed.feedItemId) item = changed;
  }
}

QString DailyPracticePageModel::likedIdsOwner() const {
  if (!hasContainer()) return {};
  return userDataOwnerMark(container()->read(userDataOwnerProvider)->userId());
}

void DailyPracticePageModel::ensureLikedIdsLoaded() {
  const QString owner = likedIdsOwner();
  // The key joins user and subject, so an owner mark A and a subject 7 give A#7. A change of
  // either one makes the loaded ids stale.
  const QString key = owner + QLatin1Char('#') + currentSubjectId_;
  if (likedIdsKey_ == key) return;
  // Set before the read is scheduled, so repeated calls for the same user and subject start one
  // read. The old ids are cleared at once to keep them off the next user's or subject's entries.
  likedIdsKey_ = key;
  likedIdsLoaded_ = false;
  localLikedIds_.clear();
  scheduleAfterRouteTransition(this, [this, owner, subjectId = currentSubjectId_] {
    return loadLikedIds(owner, subjectId);
  });
}

QCoro::Task<> DailyPracticePageModel::loadLikedIds(QString owner, QString subjectId) {
  auto alive = guardOf(this);
  auto reading = StorageService::loadDailyPracticeLikedFeedIds(subjectId, owner);
  const QSet<QString> ids = co_await reading;
  // A read for a user or subject no longer shown is dropped.
  if (!alive || likedIdsKey_ != owner + QLatin1Char('#') + subjectId) co_return;
  localLikedIds_ = ids;
  likedIdsLoaded_ = true;
  // The feed may have arrived before the ids, so entries already shown take their likes now.
  feedItems_ = withLocalLikes(feedItems_);
  emit changed();
}

QCoro::Task<> DailyPracticePageModel::rememberLikedId(QString owner, QString subjectId, QString id) {
  if (subjectId.isEmpty() || id.isEmpty()) co_return;
  auto alive = guardOf(this);
  if (alive && likedIdsKey_ == owner + QLatin1Char('#') + subjectId) {
    likedIdsLoaded_ = true;
    if (localLikedIds_.contains(id)) co_return;
    // The set in memory changes before the save is awaited, so a feed page arriving meanwhile
    // already shows the like.
    localLikedIds_.insert(id);
    auto saving = StorageService::saveDailyPracticeLikedFeedIds(subjectId, localLikedIds_.values(), owner);
    co_await saving;
    co_return;
  }
  // The page went on to another subject: the stored set of the like's subject
  // takes the id, and keeps every id it held.
  auto storing = storeLikedId(owner, subjectId, id, true);
  co_await storing;
}

QCoro::Task<> DailyPracticePageModel::forgetLikedId(QString owner, QString subjectId, QString id) {
  if (subjectId.isEmpty() || id.isEmpty()) co_return;
  auto alive = guardOf(this);
  if (alive && likedIdsKey_ == owner + QLatin1Char('#') + subjectId) {
    // An id that was not in the set leaves nothing to save.
    if (!localLikedIds_.remove(id)) co_return;
    auto saving = StorageService::saveDailyPracticeLikedFeedIds(subjectId, localLikedIds_.values(), owner);
    co_await saving;
    co_return;
  }
  // The set shown is another subject's: the like is undone in the stored list.
  auto storing = storeLikedId(owner, subjectId, id, false);
  co_await storing;
}

void DailyPracticePageModel::like(const QString& feedItemId) { launch(likeTask(feedItemId), QStringLiteral("点赞")); }

bool DailyPracticePageModel::isOwnEntry(const DailyPracticeFeedItem& item) const {
  // An entry without a user id cannot be matched to anyone and counts as another's; so does any
  // entry while no user id is known.
  if (!hasContainer() || item.userId.isEmpty()) return false;
  const std::optional<QString> me = container()->read(userDataOwnerProvider)->userId();
  return me && *me == item.userId;
}

// A like given, or taken back when the entry is liked already.
QCoro::Task<> DailyPracticePageModel::likeTask(QString feedItemId) {
  const QString subjectId = currentSubjectId_;
  if (subjectId.isEmpty() || !hasContainer()) co_return;
  auto alive = guardOf(this);
  const QString owner = likedIdsOwner();
  const QString key = owner + QLatin1Char('#') + subjectId;
  // The direction of the tap depends on the stored ids, so they are read first if they are not in
  // yet. The key is set beforehand because loadLikedIds() drops a result whose key is not the
  // current one.
  if (likedIdsKey_ != key || !likedIdsLoaded_) {
    likedIdsKey_ = key;
    likedIdsLoaded_ = false;
    localLikedIds_.clear();
    auto reading = loadLikedIds(owner, subjectId);
    co_await reading;
    if (!alive) co_return;
  }
  // Looked up after the await above, since the list may have changed during it. `before` is also
  // the state to go back to if the request fails.
  const std::optional<DailyPracticeFeedItem> before = feedItem(feedItemId);
  if (!before || pendingLikeIds_.contains(feedItemId) || isOwnEntry(*before)) co_return;
  const bool wanted = !(before->liked || localLikedIds_.contains(feedItemId));
  // From here until the answer is settled, a second tap on this entry ends at the check above.
  pendingLikeIds_.insert(feedItemId);
  // A new like on a count of 4 shows 5, and taking back a like on a count of 1 shows 0. The lower
  // bound keeps a liked entry with a count of 0 from showing -1.
  const int optimisticCount = std::max(0, before->likeCount + (wanted ? 1 : -1));
  auto snapshot = controller_;
  const QString tab = feedTab_;
  // Captures `this`, so it may be called only while the page is alive; the path for a closed page
  // uses storeLikedId() instead.
  const auto keepLocally = [this, owner, subjectId, feedItemId](bool liked) {
    return liked ? rememberLikedId(owner, subjectId, feedItemId) : forgetLikedId(owner, subjectId, feedItemId);
  };
  // Launched rather than awaited, so the entry changes on screen without waiting for storage.
  launch(keepLocally(wanted), QStringLiteral("点赞"));
  replaceFeedItem(before->copyWith(wanted, optimisticCount));
  emit changed();
  if (snapshot) {
    auto patching = snapshot->patchFeedLikeSnapshot(feedItemId, feedTab_, optimisticCount, wanted);
    co_await patching;
    if (!alive) co_return;
  }

  std::optional<int> accepted;
  QString failure;
  try {
    auto service = container()->read(dailyPracticeServiceProvider);
    auto sending = wanted ? service->likeFeed(feedItemId) : service->unlikeFeed(feedItemId);
    const std::optional<int> count = co_await sending;
    // The server's count wins; when the reply has none, the optimistic count stands.
    accepted = count.value_or(optimisticCount);
  } catch (const std::exception& error) {
    failure = friendlyErrorMessage(error);
  }
  const bool nowLiked = accepted ? wanted : before->liked;
  if (!alive) {
    // The page closed meanwhile: only the stored ids and the snapshot follow the answer.
    auto storing = storeLikedId(owner, subjectId, feedItemId, nowLiked);
    co_await storing;
    // After success the snapshot already carries the like from the optimistic patch, so only a
    // failure has to be put back.
    if (snapshot && !accepted) {
      auto patching = snapshot->patchFeedLikeSnapshot(feedItemId, tab, before->likeCount, before->liked);
      co_await patching;
    }
    co_return;
  }

  // After success this normally finds the id already in the wanted state; after a failure it
  // undoes the change kept before the request.
  auto keeping = keepLocally(nowLiked);
  co_await keeping;
  if (!alive) co_return;
  const int count = accepted ? *accepted : before->likeCount;
  replaceFeedItem(before->copyWith(nowLiked, count));
  // Released after the final state is stored, so the next tap starts from a settled entry.
  pendingLikeIds_.remove(feedItemId);
  emit changed();
  if (!accepted) showFailure((wanted ? QStringLiteral("点赞失败：") : QStringLiteral("取消点赞失败：")) + failure);
  if (controller_) {
    auto patching = controller_->patchFeedLikeSnapshot(feedItemId, feedTab_, count, nowLiked);
    co_await patching;
  }
}

}  // namespace pellbrook
