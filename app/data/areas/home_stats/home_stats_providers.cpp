#include "data/areas/home_stats/home_stats_providers.h"

#include "core/errors/app_error.h"
#include "data/areas/app_config/server_config_providers.h"
#include "data/areas/home_stats/home_stats_service.h"
#include "data/areas/messages/messages_providers.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/provider_await.h"
#include "data/storage/subject_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

namespace {

std::optional<Subject> currentSubject(state::Ref& ref) { return ref.watch(currentSubjectProvider)->subject(); }

}  // namespace

bool filterFlagOn(const QString& stored) { return stored == QLatin1String("1") || stored == QLatin1String("true"); }

namespace {

QCoro::Task<int> doneCount(std::shared_ptr<HomeStatsService> service, QString subjectId) {
  try {
    auto request = service->doneCount(subjectId);
    const int done = co_await request;
    co_return done;
  } catch (...) {
    LogUtils::log(QStringLiteral("获取已做题数失败: ") + friendlyErrorMessage(std::current_exception()));
    co_return 0;
  }
}

QCoro::Task<int> totalCount(std::shared_ptr<state::Ref> ref, QString subjectId) {
  try {
    // Both asked for before the first await: `ref` may be disposed after it.
    auto opening = watchFuture(ref, questionServiceProvider);
    // Watched: a change of the flag counts again.
    auto flag = watchFuture(ref, filterOldQuestionsProvider);
    auto questions = co_await opening;
    const bool filterOld = co_await flag;
    auto counting = questions->getQuestionCountBySubject(subjectId, filterOld);
    const qint64 count = co_await counting;
    co_return clampedCount(count);
  } catch (...) {
    LogUtils::log(QStringLiteral("获取题目总数失败: ") + errorText(std::current_exception()));
    co_return 0;
  }
}

using KeyValues = std::shared_ptr<KeyValueServiceSqlite>;

QCoro::Task<std::optional<int>> cachedCountdown(QCoro::Task<KeyValues> opening) {
  try {
    LogUtils::log(kCountdownDebug + QStringLiteral("尝试从本地数据库读取"));
    auto keyValues = co_await opening;
    auto reading = keyValues->getById(kCountdownCacheKey);
    const auto row = co_await reading;
    LogUtils::log(kCountdownDebug + QStringLiteral("本地数据库的 djsDay: ") + (row ? row->value : QStringLiteral("null")));
    if (row) {
      const int days = countdownDaysOfText(row->value);
      LogUtils::log(kCountdownDebug + QStringLiteral("从本地数据库获取的倒计时: ") + QString::number(days));
      co_return days;
    }
  } catch (...) {
    LogUtils::log(kCountdownFailed + QStringLiteral("从本地数据库读取也失败: ") + errorText(std::current_exception()));
  }
  co_return std::nullopt;
}

// The server's countdown, cached; when the server gives no answer (no
// connection, or a reply that cannot be read) the cached one, else unknown.
QCoro::Task<std::optional<int>> examCountdown(std::shared_ptr<state::Ref> ref, std::shared_ptr<HomeStatsService> service) {
  // Asked for before the first await: `ref` is disposed when the figures are
  // dropped meanwhile (the filter switch drops them all), and what the server
  // said is cached all the same.
  auto opening = watchFuture(ref, keyValueServiceProvider);
  LogUtils::log(kCountdownDebug + QStringLiteral("开始获取考试倒计时"));
  std::optional<int> days;
  bool fromServer = false;
  try {
    auto request = service->serverCountdownDays();
    days = co_await request;
    fromServer = true;
  } catch (...) {
    LogUtils::log(kCountdownFailed + QStringLiteral("获取考试倒计时失败: ") + errorText(std::current_exception()));
  }
  if (!fromServer) {
    auto reading = cachedCountdown(std::move(opening));
    const std::optional<int> cached = co_await reading;
    co_return cached;
  }
  // None from the server (a refusal, no value): 0, and the cache is left alone.
  if (!days) co_return 0;
  try {
    auto keyValues = co_await opening;
    auto writing = keyValues->insertOrUpdate(kCountdownCacheKey, QString::number(*days));
    co_await writing;
    LogUtils::log(kCountdownDebug + QStringLiteral("已保存到本地数据库"));
  } catch (...) {
    LogUtils::log(QStringLiteral("⚠️ [倒计时调试] 保存到本地数据库失败: ") + errorText(std::current_exception()));
  }
  co_return *days;
}

QCoro::Task<HomeStats> computeHomeStats(std::shared_ptr<state::Ref> ref) {
  try {
    const auto subject = currentSubject(*ref);
    if (!subject) co_return HomeStats{};
    auto unread = watchFuture(ref, unreadMessageCountProvider);
    auto total = totalCount(ref, subject->id);
    auto done = doneCount(ref->read(homeStatsServiceProvider), subject->id);
    auto countdown = examCountdown(ref, ref->read(homeStatsServiceProvider));
    HomeStats stats;
    stats.totalCount = co_await total;
    stats.doneCount = co_await done;
    stats.unreadCount = co_await unread;
    stats.countdownDays = co_await countdown;
    co_return stats;
  } catch (...) {
    LogUtils::log(QStringLiteral("首页统计Provider错误: ") + errorText(std::current_exception()));
    co_return HomeStats{};
  }
}

QCoro::Task<OnlineStats> computeOnlineStats(std::shared_ptr<state::Ref> ref) {
  try {
    const auto subject = currentSubject(*ref);
    if (!subject) co_return OnlineStats{};
    auto unread = watchFuture(ref, unreadMessageCountProvider);
    auto done = doneCount(ref->read(homeStatsServiceProvider), subject->id);
    OnlineStats stats;
    stats.doneCount = co_await done;
    stats.unreadCount = co_await unread;
    co_return stats;
  } catch (...) {
    LogUtils::log(QStringLiteral("在线统计数据加载失败: ") + errorText(std::current_exception()));
    co_return OnlineStats{};
  }
}

QCoro::Task<OfflineStats> computeOfflineStats(std::shared_ptr<state::Ref> ref) {
  try {
    const auto subject = currentSubject(*ref);
    if (!subject) co_return OfflineStats{};
    auto total = totalCount(ref, subject->id);
    auto countdown = examCountdown(ref, ref->read(homeStatsServiceProvider));
    OfflineStats stats;
    stats.totalCount = co_await total;
    stats.countdownDays = co_await countdown;
    co_return stats;
  } catch (...) {
    LogUtils::log(QStringLiteral("离线统计数据加载失败: ") + errorText(std::current_exception()));
    co_return OfflineStats{};
  }
}

QCoro::Task<bool> readFilterFlag(std::shared_ptr<state::Ref> ref) {
  try {
    auto opening = watchFuture(ref, keyValueServiceProvider);
    auto keyValues = co_await opening;
    auto reading = keyValues->getById(kFilterOldQuestionsKey);
    const auto row = co_await reading;
    co_return row && filterFlagOn(row->value);
  } catch (...) {
    LogUtils::log(QStringLiteral("读取过滤过时题设置失败: ") + errorText(std::current_exception()));
    co_return false;
  }
}

}  // namespace

// The done count and the unread count are the signed-in user's: another user
// never sees them.
const state::FutureProvider<HomeStats> homeStatsProvider(
    [](state::Ref& ref) {
      belongsToSignedInUser(ref);
      return computeHomeStats(ref.shared());
    },
    QStringLiteral("homeStatsProvider"));

const state::FutureProvider<OnlineStats> onlineStatsProvider(
    [](state::Ref& ref) {
      belongsToSignedInUser(ref);
      return computeOnlineStats(ref.shared());
    },
    QStringLiteral("onlineStatsProvider"));

const state::FutureProvider<OfflineStats> offlineStatsProvider(
    [](state::Ref& ref) { return computeOfflineStats(ref.shared()); }, QStringLiteral("offlineStatsProvider"));

const state::FutureProvider<bool> filterOldQuestionsProvider(
    [](state::Ref& ref) { return readFilterFlag(ref.shared()); }, QStringLiteral("filterOldQuestionsProvider"));

void invalidateHomeStats(state::Container& container) {
  if (container.isDisposed()) return;
  // The figures that count the unread messages depend on them: dropping the
  // unread count drops those too, each computed again once. Dropping them as
  // well would compute them twice, and ask the server twice.
  // The countdown is read from the start-up data: fetched again first.
  container.read(serverConfigProvider)->reload();
  container.invalidate(unreadMessageCountProvider);
  container.invalidate(offlineStatsProvider);
}

void invalidateHomeAnswerCounts(state::Container& container) {
  if (container.isDisposed()) return;
  container.invalidate(onlineStatsProvider);
  container.invalidate(homeStatsProvider);
}

void FilterOldQuestionsNotifier::setStatus(Status status, std::exception_ptr error) {
  status_ = status;
  error_ = std::move(error);
  emit changed();
}

QCoro::Task<> FilterOldQuestionsNotifier::toggle(bool value) {
  auto ref = ref_;
  setStatus(Status::Busy);
  try {
    auto opening = state::awaitFuture(ref->container(), keyValueServiceProvider);
    auto keyValues = co_await opening;
    // Awaited, so that a flag that could not be stored is reported as a
    // failure, and the figures below are read after it.
    auto writing = keyValues->insertOrUpdate(kFilterOldQuestionsKey, value ? QStringLiteral("1") : QStringLiteral("0"));
    co_await writing;
    if (!ref->mounted()) co_return;
    invalidateHomeStats(ref->container());
    ref->container().invalidate(filterOldQuestionsProvider);
    setStatus(Status::Idle);
  } catch (...) {
    if (ref->mounted()) setStatus(Status::Failed, std::current_exception());
  }
}

const state::NotifierProvider<FilterOldQuestionsNotifier> filterOldQuestionsNotifierProvider(
    [](state::Ref& ref) { return std::make_shared<FilterOldQuestionsNotifier>(ref.shared()); },
    QStringLiteral("filterOldQuestionsNotifierProvider"));

}  // namespace pellbrook
