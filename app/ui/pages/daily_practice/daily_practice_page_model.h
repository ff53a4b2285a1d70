#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/state/container.h"
#include "data/areas/daily_practice/daily_practice_controller.h"
#include "data/areas/paging/paged_list.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// The feed's rows are told apart by their feed item id.
inline const QString& pagedListId(const DailyPracticeFeedItem& item) { return item.feedItemId; }

// "每日打卡": the check-in workspace of the current subject (or of the subject
// the route names, shown without switching the app's subject) for the
// selected day (header, month calendar, the day's card with its button, the shortcuts to
// the wrong-answer book and the favourites) and the learners' feed "打卡日志"
// with its likes. The dashboard is the subject's DailyPracticeController's;
// the feed's further pages and the likes are the page's own, written back
// into the controller's dashboard so the next visit opens on them.
class DailyPracticePageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  // The query of the route, applied once after the entry transition.
  Q_PROPERTY(QString subjectId READ subjectId WRITE setSubjectId NOTIFY argumentsChanged)
  Q_PROPERTY(QString dayKey READ dayKey WRITE setDayKey NOTIFY argumentsChanged)
  Q_PROPERTY(bool hasSubject READ hasSubject NOTIFY changed)
  // "每日打卡", or for another subject's day "「高级 信息系统项目管理师」每日打卡":
  // what is started here is that subject's set, while the current one stays.
  Q_PROPERTY(QString title READ title NOTIFY changed)
  // {badge, title, participantsLabel, participants, dayCountLabel, todayCount, streak, validTime, deadline}
  Q_PROPERTY(QVariantMap header READ header NOTIFY changed)
  Q_PROPERTY(QString monthKey READ monthKey NOTIFY changed)
  Q_PROPERTY(bool calendarExpanded READ calendarExpanded NOTIFY changed)
  // The cells shown: {dayKey, label, number, selected, completed, dot, outside, muted, tappable}
  Q_PROPERTY(QVariantList calendarDays READ calendarDays NOTIFY changed)
  // {questionCount, accuracy, buttonText}
  Q_PROPERTY(QVariantMap card READ card NOTIFY changed)
  Q_PROPERTY(bool actionEnabled READ actionEnabled NOTIFY changed)
  Q_PROPERTY(bool actionBusy READ actionBusy NOTIFY changed)
  Q_PROPERTY(bool redoConfirmationOpen READ redoConfirmationOpen NOTIFY changed)
  // [{key, title, selected}]
  Q_PROPERTY(QVariantList feedTabs READ feedTabs NOTIFY changed)
  // [{id, nickName, initial, avatarUrl, meta, liked, likeCount, likeEnabled, own, duration, questionCount, accuracy, dayKey}]
  Q_PROPERTY(QVariantList feedItems READ feedItems NOTIFY changed)
  Q_PROPERTY(bool feedLoading READ feedLoading NOTIFY changed)

 public:
  // How close to the end (logical pixels) the next feed page is asked for.
  static constexpr qreal kFeedPagingDistance = 200;
  static inline const QString kRedoTitle = QStringLiteral("同卷重做");
  static inline const QString kRedoText = QStringLiteral("将重置今日作答进度，但题目保持不变。是否继续？");

  explicit DailyPracticePageModel(QObject* parent = nullptr);
  // Tests: a container and router of their own, and the route's query.
  DailyPracticePageModel(std::shared_ptr<state::Container> container, AppRouter* router, QString subjectId = {},
                         QString dayKey = {}, QObject* parent = nullptr);
  ~DailyPracticePageModel() override;

  QString subjectId() const { return querySubjectId_; }
  void setSubjectId(const QString& id);
  QString dayKey() const { return queryDayKey_; }
  void setDayKey(const QString& day);

  bool hasSubject() const { return !currentSubjectId_.isEmpty(); }
  QString title() const;
  QVariantMap header() const;
  QString monthKey() const;
  bool calendarExpanded() const { return calendarExpanded_; }
  QVariantList calendarDays() const;
  QVariantMap card() const;
  bool actionEnabled() const;
  bool actionBusy() const { return actionInFlight_; }
  bool redoConfirmationOpen() const { return redoAsked_; }
  QVariantList feedTabs() const;
  QVariantList feedItems() const;
  bool feedLoading() const { return feed_->state().isLoading; }

  Q_INVOKABLE void toggleCalendar();
  Q_INVOKABLE void selectDay(const QString& dayKey);
  // Pull to refresh: the day shown again.
  Q_INVOKABLE void refresh();
  // The theme card's button.
  Q_INVOKABLE void runThemeAction();
  Q_INVOKABLE void confirmRedo();
  Q_INVOKABLE void cancelRedo();
  Q_INVOKABLE void openWrongAnswers();
  Q_INVOKABLE void openFavorites();
  Q_INVOKABLE void selectFeedTab(const QString& key);
  // The body scrolled: `distanceToEnd` from the visible end to the end.
  Q_INVOKABLE void scrolled(qreal distanceToEnd);
  // Likes the entry, or takes the like back when it is liked; never one's own entry.
  Q_INVOKABLE void like(const QString& feedItemId);

  // Tests await what the invokables start.
  QCoro::Task<> themeActionTask();
  QCoro::Task<> confirmRedoTask();
  QCoro::Task<> likeTask(QString feedItemId);
  QCoro::Task<> selectFeedTabTask(QString key);
  QList<DailyPracticeFeedItem> feedEntries() const;
  bool likedIdsLoaded() const { return likedIdsLoaded_; }

 signals:
  void changed();
  void argumentsChanged();

 protected:
  void pageReady() override;
  // The error view's "重新加载": the controller's day again.
  void reload() override;

 private:
  // The error view's words for a failed load (its title is "每日打卡加载失败").
  static QString failureWords(const std::exception_ptr& error);
  std::shared_ptr<DailyPracticeController> controller() const;
  std::optional<DailyPracticeDashboard> dashboard() const;
  void followSubject();
  void controllerChanged();
  void applyInitialTargetOnce();
  QCoro::Task<> applyInitialTarget();
  // The query names another subject than the current one: the page shows
  // that one when it exists, without switching the app's subject.
  QCoro::Task<> pinQuerySubject(QString wanted);
  QCoro::Task<> runPracticeAction(std::function<QCoro::Task<>()> action);
  QCoro::Task<> openPractice(DailyPracticeToday today);
  QCoro::Task<> openRoute(QVariantMap extra);

  // The feed.
  void syncFeedPreview(const DailyPracticeDashboard& dashboard);
  QCoro::Task<> takeInPreview(DailyPracticeDashboard dashboard);
  // The feed's list: its pages follow the preview, with the tab and the day
  // shown when each is asked for.
  std::shared_ptr<PagedList<DailyPracticeFeedItem>> makeFeed();
  static QCoro::Task<FetchedPage<DailyPracticeFeedItem>> fetchFeedPage(QPointer<DailyPracticePageModel> self, int page);
  // Completes once the feed's load under way (if any) has ended.
  QCoro::Task<> feedSettled();
  QList<DailyPracticeFeedItem> withLocalLikes(QList<DailyPracticeFeedItem> items) const;
  void replaceFeedItem(const DailyPracticeFeedItem& item);
  std::optional<DailyPracticeFeedItem> feedItem(const QString& id) const;
  // The liked ids belong to the signed-in user and the subject.
  QString likedIdsOwner() const;
  // The signed-in user's own entry (not to be liked by them).
  bool isOwnEntry(const DailyPracticeFeedItem& item) const;
  void ensureLikedIdsLoaded();
  QCoro::Task<> loadLikedIds(QString owner, QString subjectId);
  QCoro::Task<> rememberLikedId(QString owner, QString subjectId, QString id);
  QCoro::Task<> forgetLikedId(QString owner, QString subjectId, QString id);

  QString querySubjectId_;
  QString queryDayKey_;
  // The subject shown: the pinned one, else the app's current subject.
  QString currentSubjectId_;
  QString pinnedSubjectId_;
  QString pinnedSubjectName_;
  bool resolvingQuerySubject_ = false;
  std::optional<state::Subscription> controllerSubscription_;
  std::shared_ptr<DailyPracticeController> controller_;
  bool initialTargetApplied_ = false;
  bool calendarExpanded_ = false;
  bool actionInFlight_ = false;
  bool redoAsked_ = false;

  QString feedTab_ = QStringLiteral("all");
  std::optional<QString> feedContextToken_;
  std::optional<QString> feedSyncToken_;
  // A reply for a tab, day or subject no longer shown (or over a newer
  // preview) is stale: the list drops it.
  std::shared_ptr<PagedList<DailyPracticeFeedItem>> feed_ = makeFeed();

  QSet<QString> pendingLikeIds_;
  QSet<QString> localLikedIds_;
  // Whose and which subject's liked ids are held ("<owner>#<subject>").
  std::optional<QString> likedIdsKey_;
  bool likedIdsLoaded_ = false;
};

}  // namespace pellbrook
