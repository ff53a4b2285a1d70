/*
 * Loads the current subject's practice history and publishes it through a provider, next to
 * providers for one subject's exam records and for three sets of attempt ids. The page's history
 * joins two requests: a failed attempt list is logged and rethrown, while a failed statistics
 * request only leaves an error text in the state. The exam-record loader instead turns a failure
 * into an empty list. The id sets start empty and change by replacement of the whole set, through
 * two small helpers.
 */
#include "ui/pages/practice_history/practice_history_provider.h"

#include <exception>

#include "core/async/clock.h"
#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "data/api/reply_reading.h"
#include "data/api/services/api_service.h"
#include "data/providers/subject_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// All use of ref comes before the first co_await, so nothing relies on that reference during the
// waits. Without a subject, a default-constructed state is returned and no request is sent.
QCoro::Task<PracticeHistoryState> loadPracticeHistory(state::Ref& ref) {
  belongsToSignedInUser(ref);
  const std::optional<Subject> subject = ref.watch(currentSubjectProvider)->subject();
  if (!subject) co_return PracticeHistoryState{};
  auto exams = ref.read(examApiServiceProvider);
  auto stats = ref.read(statsApiServiceProvider);
  const QString subjectId = subject->id;

  // Both requests are in flight together.
  auto historyRequest = exams->getExamHistoryBySubject(subjectId);
  auto totalsRequest = stats->getHomeStats(subjectId);

  // No value means the statistics request failed; an empty object means it succeeded but its data
  // was not an object. summarizeAttempts receives that difference.
  std::optional<Json> totals;
  std::optional<QString> statsError;
  try {
    const ApiResponse reply = co_await totalsRequest;
    if (!succeeded(reply.data)) throw ServiceError(serverMessage(reply.data, QStringLiteral("获取练题统计失败")));
    const Json data = replyData(reply.data);
    totals = data.is_object() ? data : Json::object();
  } catch (...) {
    statsError = errorText(std::current_exception());
    LogUtils::log(QStringLiteral("获取练题统计失败: ") + *statsError);
  }

  // The attempts are awaited second, so their failure surfaces only once the statistics request
  // has ended too.
  PracticeHistoryState state;
  try {
    const ApiResponse reply = co_await historyRequest;
    state.exams = readPracticeAttempts(reply.data, subjectId, QStringLiteral("练题记录"));
  } catch (...) {
    LogUtils::log(QStringLiteral("获取练题记录失败: ") + errorText(std::current_exception()));
    throw;
  }
  state.stats = summarizeAttempts(state.exams, totals, AppClock::get().now().date());
  state.statsError = statsError;
  co_return state;
}

QCoro::Task<std::vector<ExamRecord>> loadExamHistory(state::Ref& ref, QString subjectId) {
  belongsToSignedInUser(ref);
  auto exams = ref.read(examApiServiceProvider);
  LogUtils::log(QStringLiteral("📡 examHistoryBySubjectProvider: 开始获取考试历史，subjectId=") + subjectId);
  std::vector<ExamRecord> records;
  try {
    auto request = exams->getExamHistoryBySubject(subjectId);
    const ApiResponse reply = co_await request;
    const bool ok = succeeded(reply.data);
    LogUtils::log(QStringLiteral("📡 examHistoryBySubjectProvider: API响应 success=") +
                  (ok ? QStringLiteral("true") : QStringLiteral("false")));
    if (!ok) co_return records;
    const Json data = replyData(reply.data);
    // A success without data counts as no records. Data of another shape, such as an object,
    // throws just below and ends in this function's own catch.
    const Json list = data.is_null() ? Json::array() : data;
    if (!list.is_array()) throw ServiceError(QStringLiteral("考试记录格式错误"));
    LogUtils::log(QStringLiteral("📡 examHistoryBySubjectProvider: 获取到 %1 条记录").arg(list.size()));
    for (const Json& element : list) records.push_back(ExamRecord::fromMap(element));
    LogUtils::log(QStringLiteral("📡 examHistoryBySubjectProvider: 返回 %1 条考试记录").arg(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
      LogUtils::log(QStringLiteral("  [%1] %2 - %3").arg(i).arg(records[i].objectName, records[i].id));
    }
  } catch (...) {
    LogUtils::log(QStringLiteral("❌ examHistoryBySubjectProvider: 获取考试历史失败: ") +
                  errorText(std::current_exception()));
    // One unreadable element discards the whole list: if the third of five throws, the two already
    // read are dropped and the caller gets 0 records, not a partial history.
    records.clear();
  }
  co_return records;
}

std::shared_ptr<AttemptIdSet> emptySet(state::Ref&) { return std::make_shared<AttemptIdSet>(); }

}  // namespace

const state::FutureProvider<PracticeHistoryState> practiceHistoryProvider(loadPracticeHistory,
                                                                          QStringLiteral("practiceHistoryProvider"));

const state::NotifierProvider<AttemptIdSet> practiceHistoryContinuingIdsProvider(
    emptySet, QStringLiteral("practiceHistoryContinuingIdsProvider"));
const state::NotifierProvider<AttemptIdSet> practiceHistoryDeletingIdsProvider(
    emptySet, QStringLiteral("practiceHistoryDeletingIdsProvider"));
const state::NotifierProvider<AttemptIdSet> practiceHistoryRemovedIdsProvider(
    emptySet, QStringLiteral("practiceHistoryRemovedIdsProvider"));

// Edits a copy and hands the whole set back through set(): with {a} held, adding b passes {a, b}.
// Adding an id twice leaves the contents as they were.
void addAttemptId(AttemptIdSet& set, const QString& id) {
  QSet<QString> next = set.state();
  next.insert(id);
  set.set(std::move(next));
}

void removeAttemptId(AttemptIdSet& set, const QString& id) {
  QSet<QString> next = set.state();
  next.remove(id);
  set.set(std::move(next));
}

const state::FutureProviderFamily<std::vector<ExamRecord>, QString> examHistoryBySubjectProvider(
    loadExamHistory, QStringLiteral("examHistoryBySubjectProvider"));

}  // namespace pellbrook
