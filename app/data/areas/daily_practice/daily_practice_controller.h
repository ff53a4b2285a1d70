#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/state/async_value.h"
#include "core/state/provider.h"
#include "data/areas/daily_practice/daily_practice_records.h"

namespace pellbrook {

// The daily check-in dashboard of one subject, for the signed-in user (a
// guest has a mark of their own). It shows at once whatever is known of the
// day (the process-wide memory cache, else the stored snapshot), then asks the
// server. Requests of one user, subject and day that overlap share one call;
// every dashboard received is kept in memory and stored as received, under
// the day the server answered for. Days are counted in Asia/Shanghai.
class DailyPracticeController : public QObject {
  Q_OBJECT
 public:
  using State = state::AsyncValue<DailyPracticeDashboard>;

  // `owner`: whose dashboard it is (userDataOwnerMark).
  DailyPracticeController(std::shared_ptr<state::Ref> ref, QString subjectId, QString owner);
  ~DailyPracticeController() override;

  const State& state() const { return state_; }
  // The day last asked for, or that of the last dashboard received.
  const std::optional<QString>& dayKey() const { return dayKey_; }

  // The dashboard of `dayKey` when given (an empty one forgets the day last
  // named: today), else of the day shown, else of today. A load overtaken by a
  // later one changes nothing shown (its answer is still cached). `silent`
  // keeps a dashboard on screen instead of showing the loading form.
  QCoro::Task<> load(std::optional<QString> dayKey = std::nullopt, bool silent = false);
  // Resets the shown day's set on the server and loads again; the new set.
  // Fails with StateError "每日打卡数据未加载" unless a dashboard is shown.
  QCoro::Task<DailyPracticeToday> reset();
  // The feed's fresh first page, put into the shown dashboard's preview and stored.
  QCoro::Task<> replaceFeedPreviewSnapshot(DailyPracticeFeed feed, QString activeTab);
  // One item's like, put into the shown dashboard's preview and stored.
  QCoro::Task<> patchFeedLikeSnapshot(QString feedItemId, QString activeTab, std::optional<int> likeCount, bool liked);

  // Fetches one dashboard (sharing a call of the same user, subject and day
  // in flight), caches it in memory and in the preferences, and gives it. The
  // request runs to its end even when whoever asked has gone.
  static QCoro::Task<DailyPracticeDashboard> prefetchDashboard(state::Ref& ref, QString subjectId, QString dayKey);
  // The day a dashboard is of: the first non-blank of the calendar's selected
  // day, today's and the theme card's, trimmed; else today.
  static QString resolveDashboardDayKey(const DailyPracticeDashboard& dashboard);
  // Tests: forgets the memory cache and the requests in flight (a restart).
  static void resetProcessCachesForTesting();

 signals:
  void changed();

 private:
  QCoro::Task<> bootstrap();
  QCoro::Task<std::optional<DailyPracticeDashboard>> restoreSnapshot();
  QCoro::Task<> storePreview(DailyPracticeFeedPreview preview);
  std::optional<DailyPracticeDashboard> shown() const;
  void show(State state);
  bool gone() const { return !*live_; }

  std::shared_ptr<state::Ref> ref_;
  QString subjectId_;
  QString owner_;
  std::optional<QString> dayKey_;
  State state_ = State::loading();
  std::shared_ptr<bool> live_ = std::make_shared<bool>(true);
  quint64 loadGeneration_ = 0;
};

// Whose data a dashboard is: "user-<id>" for a signed-in user, "guest" else.
QString userDataOwnerMark(const std::optional<QString>& userId);

// One controller per subject, released when nothing listens; rebuilt for
// another user.
extern const state::NotifierProviderFamily<DailyPracticeController, QString> dailyPracticeControllerProvider;

// A silent load of the subject's dashboard, so that the daily page opens on
// it; never fails.
QCoro::Task<> warmDailyPracticeDashboard(std::shared_ptr<state::Container> container, QString subjectId);

}  // namespace pellbrook
