/*
 * Computes the figures of the home page: done and total questions, unread messages and the exam
 * countdown, along with the stored filter switch that the total depends on. The three stats
 * providers each start a coroutine that watches the current subject, starts its requests together
 * and then awaits them one by one. The done count, the total and the countdown catch their own
 * failures, so that one of them failing leaves the others standing. Toggling the switch stores the
 * flag first and then invalidates the figures, which makes them read the new value.
 */
#include "ui/pages/home/home_stats_providers.h"

#include <limits>

#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "data/api/reply_reading.h"
#include "data/api/services/api_service.h"
#include "data/providers/data_service_providers.h"
#include "data/providers/subject_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "ui/providers/unread_message_count_provider.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

namespace {

const QString kDebug = QStringLiteral("🔍 [倒计时调试] ");
const QString kFailed = QStringLiteral("❌ [倒计时调试] ");

// Brings a 64-bit count into the range of a non-negative int: -3 gives 0, and 3,000,000,000 gives
// 2,147,483,647. Despite the name, question counts pass through it as well.
int clampDays(qint64 days) {
  if (days < 0) return 0;
  return days > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(days);
}

// Watched, not just read, so that switching the subject computes the caller's figures again.
std::optional<Subject> currentSubject(state::Ref& ref) { return ref.watch(currentSubjectProvider)->subject(); }

// The value of an async provider, which the caller depends on from then on.
// Unlike watching it while it loads, its first value does not compute the
// caller again (and so send its requests twice); a later change does.
template <class T>
QCoro::Task<T> settledWatch(std::shared_ptr<state::Ref> ref, state::FutureProvider<T> provider) {
  auto waiting = state::awaitFuture(ref->container(), provider);
  T value = co_await waiting;
  // The ref may have been disposed during the await. The value is still returned then, but no
  // dependency is recorded.
  if (ref->mounted()) ref->watch(provider);
  co_return value;
}

}  // namespace

// A refused reply and one without a usable "doneCount" both read as 0, so the caller cannot tell
// them from a true zero.
int readDoneCount(const Json& reply) {
  if (!succeeded(reply)) return 0;
  const auto done = strictInteger(replyData(reply), "doneCount");
  return done ? clampDays(*done) : 0;
}

// Accepts a whole decimal number with blanks around it: " 45 " gives 45 and "-3" gives 0. Text
// such as "abc" or "3.5" does not parse and gives 0, as does a number too large for 64 bits.
int countdownDaysOfText(const QString& text) {
  bool ok = false;
  const qint64 days = text.trimmed().toLongLong(&ok, 10);
  return ok ? clampDays(days) : 0;
}

int countdownDaysOf(const Json& value) {
  // Unsigned is tested first because is_number_integer() holds for unsigned values too, and
  // reading one above the qint64 range as signed would turn it negative and so into 0 instead of
  // the maximum.
  if (value.is_number_unsigned()) {
    const std::uint64_t days = value.get<std::uint64_t>();
    return days > std::uint64_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(days);
  }
  if (value.is_number_integer()) return clampDays(value.get<qint64>());
  if (value.is_string()) return countdownDaysOfText(toQString(value.get<std::string>()));
  // Null, booleans, objects and floating-point numbers end here, so 12.0 counts as 0.
  return 0;
}

// toggle() writes "1" or "0"; "true" is accepted as well. The match is exact, so "TRUE" or " 1"
// means off.
bool filterFlagOn(const QString& stored) { return stored == QLatin1String("1") || stored == QLatin1String("true"); }

namespace {

QCoro::Task<int> doneCount(std::shared_ptr<StatsApiService> stats, QString subjectId) {
  try {
    auto request = stats->getHomeStats(subjectId);
    const ApiResponse reply = co_await request;
    co_return readDoneCount(reply.data);
  } catch (...) {
    LogUtils::log(QStringLiteral("获取已做题数失败: ") + friendlyErrorMessage(std::current_exception()));
    co_return 0;
  }
}

QCoro::Task<int> totalCount(std::shared_ptr<state::Ref> ref, QString subjectId) {
  try {
    // Both asked for before the first await: `ref` may be disposed after it.
    auto opening = settledWatch(ref, questionServiceProvider);
    // Watched: a change of the flag counts again.
    auto flag = settledWatch(ref, filterOldQuestionsProvider);
    auto questions = co_await opening;
    const bool filterOld = co_await flag;
    auto counting = questions->getQuestionCountBySubject(subjectId, filterOld);
    const qint64 count = co_await counting;
    co_return clampDays(count);
  } catch (...) {
    LogUtils::log(QStringLiteral("获取题目总数失败: ") + errorText(std::current_exception()));
    co_return 0;
  }
}

using KeyValues = std::shared_ptr<KeyValueServiceSqlite>;

// Takes over a task that is already opening the store. A missing row and a failed read both give
// nullopt, while a row whose text is not a number gives 0, which the caller takes as a known
// value.
QCoro::Task<std::optional<int>> cachedCountdown(QCoro::Task<KeyValues> opening) {
  try {
    LogUtils::log(kDebug + QStringLiteral("尝试从本地数据库读取"));
    auto keyValues = co_await opening;
    auto reading = keyValues->getById(kCountdownCacheKey);
    const auto row = co_await reading;
    LogUtils::log(kDebug + QStringLiteral("本地数据库的 djsDay: ") + (row ? row->value : QStringLiteral("null")));
    if (row) {
      const int days = countdownDaysOfText(row->value);
      LogUtils::log(kDebug + QStringLiteral("从本地数据库获取的倒计时: ") + QString::number(days));
      co_return days;
    }
  } catch (...) {
    LogUtils::log(kFailed + QStringLiteral("从本地数据库读取也失败: ") + errorText(std::current_exception()));
  }
  co_return std::nullopt;
}

// The server's countdown, cached; when the server gives no answer (no
// connection, or a reply that cannot be read) the cached one, else unknown.
QCoro::Task<std::optional<int>> examCountdown(std::shared_ptr<state::Ref> ref, std::shared_ptr<InitApiService> init) {
  // Asked for before the first await: `ref` is disposed when the figures are
  // dropped meanwhile (the filter switch drops them all), and what the server
  // said is cached all the same.
  auto opening = settledWatch(ref, keyValueServiceProvider);
  LogUtils::log(kDebug + QStringLiteral("开始获取考试倒计时"));
  LogUtils::log(kDebug + QStringLiteral("调用服务端 API: ") + InitApiService::initDataPath());
  int days = 0;
  bool fromServer = false;
  try {
    auto request = init->getInitData();
    const ApiResponse reply = co_await request;
    LogUtils::log(kDebug + QStringLiteral("API 响应: ") + toQString(reply.data.dump()));
    const std::optional<bool> said = statedSuccess(reply.data);
    // `said` has three states. An empty optional does not equal false, so an unreadable reply
    // passes this test and is handled below.
    if (said == false) {
      // A refusal says nothing about the date: the cache is left alone.
      LogUtils::log(kFailed + QStringLiteral("API 调用失败: ") + serverMessage(reply.data, QStringLiteral("null")));
      co_return 0;
    }
    // Thrown to reach the catch below, which leaves fromServer false and so leads to the cached
    // value, just as a failed connection does.
    if (!said) throw std::runtime_error("the init data reply cannot be read");
    const Json* value = presentField(reply.data, "djsDay");
    LogUtils::log(kDebug + QStringLiteral("服务端返回的 djsDay: ") + (value ? textForm(*value) : QStringLiteral("null")) +
                  QStringLiteral(" (类型: ") + QString::fromUtf8(value ? value->type_name() : "null") +
                  QStringLiteral(")"));
    // A successful reply without the field is an answer too: 0 is returned, and the cached number
    // is neither used nor overwritten.
    if (!value) {
      LogUtils::log(kDebug + QStringLiteral("djsDay 为空，返回 0"));
      co_return 0;
    }
    days = countdownDaysOf(*value);
    LogUtils::log(kDebug + QStringLiteral("最终倒计时天数: ") + QString::number(days));
    fromServer = true;
  } catch (...) {
    LogUtils::log(kFailed + QStringLiteral("获取考试倒计时失败: ") + errorText(std::current_exception()));
  }
  if (!fromServer) {
    // The opened store is moved away here, so this branch has to return; the write further down
    // awaits the same task.
    auto reading = cachedCountdown(std::move(opening));
    const std::optional<int> cached = co_await reading;
    co_return cached;
  }
  // A failed write is only logged, since the server's number is valid without the cache. The cost
  // is that a later fallback may find an older number.
  try {
    auto keyValues = co_await opening;
    auto writing = keyValues->insertOrUpdate(kCountdownCacheKey, QString::number(days));
    co_await writing;
    LogUtils::log(kDebug + QStringLiteral("已保存到本地数据库"));
  } catch (...) {
    LogUtils::log(QStringLiteral("⚠️ [倒计时调试] 保存到本地数据库失败: ") + errorText(std::current_exception()));
  }
  co_return days;
}

// QCoro tasks run as soon as they are created, so all four are under way before the first
// co_await, and the reads through `ref` happen while it is still in use. Creating a task only
// after an await would make it wait for the earlier ones and use a ref that may be disposed.
QCoro::Task<HomeStats> computeHomeStats(std::shared_ptr<state::Ref> ref) {
  try {
    const auto subject = currentSubject(*ref);
    // Without a subject no request is sent and the default figures are returned.
    if (!subject) co_return HomeStats{};
    auto unread = settledWatch(ref, unreadMessageCountProvider);
    auto total = totalCount(ref, subject->id);
    auto done = doneCount(ref->read(statsApiServiceProvider), subject->id);
    auto countdown = examCountdown(ref, ref->read(initApiServiceProvider));
    HomeStats stats;
    stats.totalCount = co_await total;
    stats.doneCount = co_await done;
    // The unread count has no catch of its own: if this await throws, the outer catch replaces the
    // figures gathered so far with the defaults.
    stats.unreadCount = co_await unread;
    stats.countdownDays = co_await countdown;
    co_return stats;
  } catch (...) {
    LogUtils::log(QStringLiteral("首页统计Provider错误: ") + errorText(std::current_exception()));
    co_return HomeStats{};
  }
}

// Same pattern as computeHomeStats, with only the two figures that belong to the user.
QCoro::Task<OnlineStats> computeOnlineStats(std::shared_ptr<state::Ref> ref) {
  try {
    const auto subject = currentSubject(*ref);
    if (!subject) co_return OnlineStats{};
    auto unread = settledWatch(ref, unreadMessageCountProvider);
    auto done = doneCount(ref->read(statsApiServiceProvider), subject->id);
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
    // Even for the offline figures the server is asked first; the cached countdown is used only
    // when that fails.
    auto countdown = examCountdown(ref, ref->read(initApiServiceProvider));
    OfflineStats stats;
    stats.totalCount = co_await total;
    stats.countdownDays = co_await countdown;
    co_return stats;
  } catch (...) {
    LogUtils::log(QStringLiteral("离线统计数据加载失败: ") + errorText(std::current_exception()));
    co_return OfflineStats{};
  }
}

// A flag that was never stored and a store that cannot be read both mean that the filter is off.
QCoro::Task<bool> readFilterFlag(std::shared_ptr<state::Ref> ref) {
  try {
    auto opening = settledWatch(ref, keyValueServiceProvider);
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

// Not tied to the signed-in user like the two above, as it holds only the total and the countdown.
const state::FutureProvider<OfflineStats> offlineStatsProvider(
    [](state::Ref& ref) { return computeOfflineStats(ref.shared()); }, QStringLiteral("offlineStatsProvider"));

const state::FutureProvider<bool> filterOldQuestionsProvider(
    [](state::Ref& ref) { return readFilterFlag(ref.shared()); }, QStringLiteral("filterOldQuestionsProvider"));

void invalidateHomeStats(state::Container& container) {
  if (container.isDisposed()) return;
  container.invalidate(homeStatsProvider);
  container.invalidate(offlineStatsProvider);
  container.invalidate(onlineStatsProvider);
  // The home and online figures watch this count, so without this line they would be computed
  // again from the old number.
  container.invalidate(unreadMessageCountProvider);
}

void FilterOldQuestionsNotifier::setStatus(Status status, std::exception_ptr error) {
  status_ = status;
  error_ = std::move(error);
  emit changed();
}

QCoro::Task<> FilterOldQuestionsNotifier::toggle(bool value) {
  // A local copy of the pointer, so that the coroutine can still ask whether it is mounted after
  // this notifier is gone.
  auto ref = ref_;
  setStatus(Status::Busy);
  try {
    auto opening = state::awaitFuture(ref->container(), keyValueServiceProvider);
    auto keyValues = co_await opening;
    // Awaited, so that a flag that could not be stored is reported as a
    // failure, and the figures below are read after it.
    auto writing = keyValues->insertOrUpdate(kFilterOldQuestionsKey, value ? QStringLiteral("1") : QStringLiteral("0"));
    co_await writing;
    // Members may be touched only while mounted. The flag has been stored by now, even if nothing
    // is refreshed here.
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
