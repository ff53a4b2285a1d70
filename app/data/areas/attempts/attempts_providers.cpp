/*
 * Loads the practice history and the exam records of the signed-in user, and holds three sets of
 * ids that mark attempts. The history loader starts two requests, awaits both and combines the
 * totals with the attempts into statistics. The two failures weigh differently: lost totals leave
 * a note in the state, a lost history fails the load. The id sets are changed through addAttemptId
 * and removeAttemptId.
 */
#include "data/areas/attempts/attempts_providers.h"

#include <exception>

#include "core/async/clock.h"
#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "data/areas/attempts/attempts_service.h"
#include "data/storage/subject_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// `ref` is taken by reference and used only before the first co_await; the code after it works
// from locals.
QCoro::Task<PracticeHistoryState> loadPracticeHistory(state::Ref& ref) {
  belongsToSignedInUser(ref);
  const std::optional<Subject> subject = ref.watch(currentSubjectProvider)->subject();
  if (!subject) co_return PracticeHistoryState{};
  auto attempts = ref.read(attemptsServiceProvider);
  const QString subjectId = subject->id;

  // Both requests are in flight together.
  auto historyRequest = attempts->subjectAttempts(subjectId);
  auto totalsRequest = attempts->answerTotals(subjectId);

  std::optional<Json> totals;
  std::optional<QString> statsError;
  try {
    // Caught here so that a failure of the totals does not stop the history from being awaited
    // below.
    totals = co_await totalsRequest;
  } catch (...) {
    statsError = errorText(std::current_exception());
    LogUtils::log(QStringLiteral("获取练题统计失败: ") + *statsError);
  }

  PracticeHistoryState state;
  try {
    state.exams = co_await historyRequest;
  } catch (...) {
    LogUtils::log(QStringLiteral("获取练题记录失败: ") + errorText(std::current_exception()));
    throw;
  }
  // After a failed totals request `totals` is still empty, so the accuracy comes out as none,
  // while days and questions are counted as usual.
  state.stats = summarizeAttempts(state.exams, totals, AppClock::get().now().date());
  state.statsError = statsError;
  co_return state;
}

QCoro::Task<std::vector<ExamRecord>> loadExamHistory(state::Ref& ref, QString subjectId) {
  belongsToSignedInUser(ref);
  auto attempts = ref.read(attemptsServiceProvider);
  // subjectAttemptRecords turns its own failures into an empty list, so a refused request does not
  // fail this load.
  auto reading = attempts->subjectAttemptRecords(subjectId);
  co_return co_await reading;
}

// The marks are the user's: another user starts with none.
std::shared_ptr<AttemptIdSet> emptySet(state::Ref& ref) {
  belongsToSignedInUser(ref);
  return std::make_shared<AttemptIdSet>();
}

}  // namespace

const state::FutureProvider<PracticeHistoryState> practiceHistoryProvider(loadPracticeHistory,
                                                                          QStringLiteral("practiceHistoryProvider"));

const state::NotifierProvider<AttemptIdSet> practiceHistoryContinuingIdsProvider(
    emptySet, QStringLiteral("practiceHistoryContinuingIdsProvider"));
const state::NotifierProvider<AttemptIdSet> practiceHistoryDeletingIdsProvider(
    emptySet, QStringLiteral("practiceHistoryDeletingIdsProvider"));
const state::NotifierProvider<AttemptIdSet> practiceHistoryRemovedIdsProvider(
    emptySet, QStringLiteral("practiceHistoryRemovedIdsProvider"));

// Edits a copy and hands it back through set(); an id already present leaves the contents the
// same.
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
