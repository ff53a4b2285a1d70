/*
 * Loads one subject's leaderboard for the chosen range and turns it into the maps and lists the
 * view binds to. The first load waits for the route's entry transition, while a refresh or a
 * change of range or subject can start one directly. Every load goes through the same coroutine,
 * which raises a shared generation number so that only the load started last may store its board,
 * page status or error. The getters build their values from the stored board on each read, so the
 * view follows through the changed signal.
 */
#include "ui/pages/daily_practice/ranking_page_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/areas/daily_practice/daily_practice_service.h"
#include "data/storage/subject_providers.h"
#include "ui/navigation/route_transition.h"
#include "ui/pages/daily_practice/daily_practice_texts.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

// Ranks outside 1 to 3 give a null string, which the view receives as "".
QString medalOf(int rank) {
  if (rank == 1) return QStringLiteral("gold");
  if (rank == 2) return QStringLiteral("silver");
  if (rank == 3) return QStringLiteral("bronze");
  return {};
}

// A blank or spaces-only name still shows someone.
QString shownNickName(const QString& nickName, const QString& fallback) {
  const QString trimmed = nickName.trimmed();
  return trimmed.isEmpty() ? fallback : trimmed;
}

}  // namespace

RankingPageModel::RankingPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                   RouteLifecycle* route, QString subjectId, QObject* parent)
    : PageModel(std::move(container), router, parent), subjectId_(subjectId.trimmed()) {
  // The QML engine does not call componentComplete() on an object built from C++, so it is called
  // here, once the route is in place.
  setRoute(route);
  componentComplete();
}

void RankingPageModel::setSubjectId(const QString& id) {
  const QString trimmed = id.trimmed();
  // Compared after trimming, so " 7 " over "7" neither emits nor loads.
  if (trimmed == subjectId_) return;
  subjectId_ = trimmed;
  emit changed();
  // Set by QML before the first load; a later change loads that subject's board.
  if (isReady() && !loading_) reload();
}

QString RankingPageModel::title() const {
  const QString plain = QStringLiteral("每日打卡排行榜");
  if (!boardSubject_ || boardSubject_->name.isEmpty() || !hasContainer()) return plain;
  const auto current = container()->read(currentSubjectProvider)->subject();
  // Compared on each read, with no current subject the board's own name is shown: a board of 数学
  // reads "「数学」每日打卡排行榜".
  if (current && current->id == boardSubject_->id) return plain;
  return QStringLiteral("「%1」").arg(boardSubject_->name) + plain;
}

void RankingPageModel::pageReady() {
  // Raised before the wait for the transition, so a subject id set meanwhile starts no second
  // load; load() reads the id when it begins.
  loading_ = true;
  launch(firstLoad(), QStringLiteral("排行榜"));
}

QCoro::Task<> RankingPageModel::firstLoad() {
  auto alive = guardOf(this);
  // A page closed before its entry transition ends asks for nothing.
  auto entering = waitForRouteTransition(QPointer<QObject>(this));
  const bool entered = co_await entering;
  if (!alive || !entered) co_return;
  auto loading = load();
  co_await loading;
}

void RankingPageModel::reload() { launch(load(), QStringLiteral("排行榜")); }

QCoro::Task<> RankingPageModel::loadTask() { return load(); }

void RankingPageModel::selectRange(const QString& range) {
  // Unknown strings are ignored, which keeps range_ at one of its two values.
  if (range == range_ || (range != QLatin1String("weekly") && range != QLatin1String("monthly"))) return;
  range_ = range;
  emit changed();
  reload();
}

QCoro::Task<> RankingPageModel::load() {
  auto alive = guardOf(this);
  // If the weekly load takes 1 and a switch to monthly takes 2, the weekly answer finds 1 != 2
  // below and is dropped.
  const quint64 generation = ++generation_;
  loading_ = true;
  // After an error the spinner shows; a list shown stays.
  if (!board_) showLoading();
  emit changed();
  std::optional<DailyPracticeLeaderboard> board;
  QString failure;
  try {
    std::optional<Subject> subject;
    if (hasContainer()) subject = container()->read(currentSubjectProvider)->subject();
    if (!subjectId_.isEmpty() && (!subject || subject->id != subjectId_)) {
      // Another subject's board (its day's set was just finished): named, the current subject untouched.
      auto listing = state::awaitFuture(*container(), allSubjectsProvider);
      const std::vector<Subject> subjects = co_await listing;
      if (!alive) co_return;
      subject.reset();
      for (const Subject& known : subjects) {
        if (known.id == subjectId_) subject = known;
      }
      // An id missing from the list still loads its board; the empty name makes title() fall back
      // to the plain text.
      if (!subject) subject = Subject{subjectId_, QString(), 0};
    }
    if (!subject) throw ServiceError(QStringLiteral("请先选择科目"));
    boardSubject_ = subject;
    auto service = container()->read(dailyPracticeServiceProvider);
    auto fetching = service->leaderboard(subject->id, range_);
    board = co_await fetching;
  } catch (const std::exception& error) {
    failure = friendlyErrorMessage(error, QStringLiteral("加载排行榜失败"));
  }
  // An outdated load leaves before touching loading_, because the flag now belongs to the newer
  // load.
  if (!alive || generation != generation_) co_return;
  loading_ = false;
  if (board) {
    board_ = std::move(board);
    setPageStatus(PageStatus::Ready);
  } else {
    // A failed refresh drops the old board too, so hasBoard() turns false and the error view can
    // take over.
    board_.reset();
    showError(QStringLiteral("加载失败：") + failure);
  }
  emit changed();
}

QVariantMap RankingPageModel::currentUser() const {
  // Empty both before a board has come and when the board carries no entry for the user.
  if (!board_ || !board_->currentUser) return {};
  const DailyPracticeLeaderboardEntry& me = *board_->currentUser;
  return {{QStringLiteral("nickName"), shownNickName(me.nickName, QStringLiteral("我"))},
          {QStringLiteral("rank"), QStringLiteral("#") + QString::number(me.rank)},
          {QStringLiteral("completedDays"), QString::number(me.completedDays)},
          {QStringLiteral("accuracy"), daily::percent(me.objectiveAccuracy)}};
}

QVariantList RankingPageModel::rows() const {
  QVariantList rows;
  if (!board_) return rows;
  for (const DailyPracticeLeaderboardEntry& entry : board_->items) {
    // The rank stays a number here, while currentUser() gives it as text such as "#4".
    rows << QVariantMap{{QStringLiteral("rank"), entry.rank},
                        {QStringLiteral("nickName"), shownNickName(entry.nickName, QStringLiteral("匿名学员"))},
                        {QStringLiteral("completedDays"),
                         QStringLiteral("累计完成 %1 次").arg(entry.completedDays)},
                        {QStringLiteral("accuracy"), daily::percent(entry.objectiveAccuracy)},
                        {QStringLiteral("medal"), medalOf(entry.rank)}};
  }
  return rows;
}

}  // namespace pellbrook
