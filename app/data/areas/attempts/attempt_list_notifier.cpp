/*
 * Loads and keeps the attempts at one chapter, knowledge point or paper, and loads them again
 * after a delete. loadExams lets one load run at a time and has other callers wait for it; runLoad
 * publishes the loading state and then the outcome through setState; fetch gets the records, drops
 * those of other items and sorts the rest. The notifier can be destroyed while a coroutine waits,
 * so the coroutines take a guard from guardOf(this) to test after a co_await.
 */
#include "data/areas/attempts/attempt_list_notifier.h"

#include <QFuture>
#include <QPromise>

#include <QCoro/QCoroFuture>

#include <algorithm>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/areas/past_papers/past_paper_records.h"
#include "data/session/user_data_owner_provider.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

const char* typeOf(AttemptItemKind kind) {
  switch (kind) {
    case AttemptItemKind::chapter: return "chapter";
    case AttemptItemKind::knowledgePoint: return "kp";
    case AttemptItemKind::paper: return "paper";
  }
  return "";
}

QString failureLine(AttemptItemKind kind) {
  switch (kind) {
    case AttemptItemKind::chapter: return QStringLiteral("获取章节练习历史失败: ");
    case AttemptItemKind::knowledgePoint: return QStringLiteral("❌ 获取知识点练习历史失败: ");
    case AttemptItemKind::paper: return QStringLiteral("获取真题练习历史失败: ");
  }
  return {};
}


// Papers are ordered by createTime, the other kinds by startTime. The sort is stable, so records
// with equal times stay in the order they were received.
void sortNewestFirst(std::vector<ExamRecord>& records, AttemptItemKind kind) {
  const bool byCreation = kind == AttemptItemKind::paper;
  std::stable_sort(records.begin(), records.end(), [byCreation](const ExamRecord& a, const ExamRecord& b) {
    return byCreation ? a.createTime > b.createTime : a.startTime > b.startTime;
  });
}

}  // namespace

size_t AttemptListKey::hash() const {
  return qHashMulti(0, static_cast<int>(kind), subjectId, itemId, name);
}

// Lets later callers wait for a load already under way. It carries no result: they find the
// outcome, error included, in the notifier's state.
struct AttemptListNotifier::SharedLoad {
  QPromise<void> promise;
};

AttemptListNotifier::AttemptListNotifier(AttemptListKey key, std::shared_ptr<AttemptsService> attempts)
    : key_(std::move(key)), attempts_(std::move(attempts)) {
  launch(loadExams(), QStringLiteral("练习记录加载"));
}

bool AttemptListNotifier::belongsToItem(const ExamRecord& record, const AttemptListKey& key) {
  // When both sides have an id, the ids alone decide: a record of paper "15" does not belong to
  // item "12" even if the names match. Names are compared, in normalized form, only when either id
  // is empty.
  if (!key.itemId.isEmpty() && !record.testpaperid.isEmpty()) return record.testpaperid == key.itemId;
  return TestPaperWithStats::normalizeName(record.objectName) == TestPaperWithStats::normalizeName(key.name);
}

void AttemptListNotifier::setState(AttemptListState state) {
  state_ = std::move(state);
  emit changed();
}

QCoro::Task<> AttemptListNotifier::loadExams() {
  auto alive = guardOf(this);
  if (!pendingLoad_) {
    auto load = std::make_shared<SharedLoad>();
    load->promise.start();
    // Set before runLoad starts, because runLoad emits changed() before its first wait; a listener
    // that calls loadExams from there joins this load instead of starting another.
    pendingLoad_ = load;
    auto run = runLoad();
    co_await run;
    // The local `load` keeps the promise alive even if the notifier is gone by now, so waiting
    // callers are released either way. The member may be touched only after the `alive` test.
    load->promise.finish();
    if (alive && pendingLoad_ == load) pendingLoad_.reset();
    co_return;
  }
  QFuture<void> joined = pendingLoad_->promise.future();
  co_await joined;
}

QCoro::Task<> AttemptListNotifier::runLoad() {
  auto alive = guardOf(this);
  // Copying the current state keeps the previous records in the list while loading, and they also
  // stay there when the load fails.
  AttemptListState loading = state_;
  loading.isLoading = true;
  loading.error.reset();
  setState(std::move(loading));
  std::optional<QString> failure;
  std::vector<ExamRecord> exams;
  try {
    exams = co_await fetch();
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  if (!alive) co_return;
  // Starts again from the current state, not from `loading`, because state_ may have changed
  // during the request.
  AttemptListState done = state_;
  done.isLoading = false;
  if (failure) {
    LogUtils::log(failureLine(key_.kind) + *failure);
    done.error = *failure;
  } else {
    done.exams = std::move(exams);
    done.error.reset();
  }
  setState(std::move(done));
}

QCoro::Task<std::vector<ExamRecord>> AttemptListNotifier::fetch() {
  if (key_.kind == AttemptItemKind::paper) {
    auto paper = fetchPaper();
    co_return co_await paper;
  }
  auto alive = guardOf(this);
  StatsApiService::HistoryFilter filter;
  filter.name = key_.name;
  const QString type = QString::fromLatin1(typeOf(key_.kind));
  auto request = attempts_->attemptRecordsOfKind(key_.subjectId, type, filter, RecordListReading::Strict);
  std::vector<ExamRecord> exams = co_await request;
  // This empty list is never shown: runLoad tests its own guard before it publishes anything.
  if (!alive) co_return {};
  std::erase_if(exams, [this](const ExamRecord& r) { return !belongsToItem(r, key_); });
  if (key_.kind == AttemptItemKind::knowledgePoint) {
    LogUtils::log(QStringLiteral("📊 获取到 %1 条记录").arg(exams.size()));
    co_await refreshScores(exams);
  }
  sortNewestFirst(exams, key_.kind);
  co_return exams;
}

// Asks by name first and turns to a wider list when that request is refused or leaves no record of
// this paper after filtering. Errors other than ServiceError in the first request, and any error
// in the second, pass through fetch to runLoad, which puts them in the state.
QCoro::Task<std::vector<ExamRecord>> AttemptListNotifier::fetchPaper() {
  auto alive = guardOf(this);
  StatsApiService::HistoryFilter named;
  named.name = key_.name;
  std::vector<ExamRecord> exams;
  try {
    auto first = attempts_->attemptRecordsOfKind(key_.subjectId, QStringLiteral("paper"), named,
                                                 RecordListReading::SkipMalformed);
    exams = co_await first;
  } catch (const ServiceError&) {
    // Refused: the wider list below decides.
  }
  if (!alive) co_return {};
  std::erase_if(exams, [this](const ExamRecord& r) { return !belongsToItem(r, key_); });
  if (!exams.empty()) {
    sortNewestFirst(exams, key_.kind);
    co_return exams;
  }
  // The name filter of the server found nothing of this paper: look through a wider list.
  StatsApiService::HistoryFilter wide;
  // No name is set here, so the request covers other papers as well and the belongsToItem filter
  // below is what picks out this one.
  wide.limit = 200;
  auto second = attempts_->attemptRecordsOfKind(key_.subjectId, QStringLiteral("paper"), wide,
                                                RecordListReading::SkipMalformed);
  exams = co_await second;
  if (!alive) co_return {};
  std::erase_if(exams, [this](const ExamRecord& r) { return !belongsToItem(r, key_); });
  sortNewestFirst(exams, key_.kind);
  co_return exams;
}

// Replaces the answered part of each score with the counted number of answers, one request after
// another. It changes the caller's vector in place; fetch awaits this task, so the vector outlives
// it.
QCoro::Task<> AttemptListNotifier::refreshScores(std::vector<ExamRecord>& exams) {
  auto alive = guardOf(this);
  for (size_t i = 0; i < exams.size(); ++i) {
    ExamRecord& exam = exams[i];
    LogUtils::log(QStringLiteral("  [%1] id: %2").arg(i).arg(exam.id));
    LogUtils::log(QStringLiteral("      🔍 查询答题记录: examId=") + exam.id);
    // A record whose count cannot be fetched keeps the score it came with, so one failed request
    // does not fail the whole load.
    try {
      auto counting = attempts_->answerCount(exam.id);
      const qsizetype answered = co_await counting;
      if (!alive) co_return;
      const QStringList parts = exam.score.split(QLatin1Char('/'));
      // With 9 answers counted, "7/20" becomes "9/20". A score that does not split into exactly
      // two parts, or whose second part is no number, gets the total 0, as in "9/0".
      const int total = parts.size() == 2 ? parts[1].toInt() : 0;
      exam.score = QStringLiteral("%1/%2").arg(answered).arg(total);
      LogUtils::log(QStringLiteral("      实际答题数: %1, 更新后score: %2").arg(answered).arg(exam.score));
    } catch (const ServiceError& refused) {
      if (!alive) co_return;
      LogUtils::log(QStringLiteral("      ❌ API返回失败: ") + refused.message());
    } catch (...) {
      LogUtils::log(QStringLiteral("      ❌ 查询答题记录失败: ") + errorText(std::current_exception()));
    }
  }
}

// A failed delete is not thrown to the caller: it ends up in the state's error and the list stays
// as it was. After a successful one the list is loaded again rather than edited here.
QCoro::Task<> AttemptListNotifier::deleteExam(QString examId) {
  auto alive = guardOf(this);
  LogUtils::log(QStringLiteral("🗑️ 开始删除考试记录: ") + examId);
  LogUtils::log(QStringLiteral("📊 删除前列表数量: %1").arg(state_.exams.size()));
  std::optional<QString> failure;
  bool deleted = false;
  try {
    auto deleting = attempts_->deleteAttempt(examId);
    co_await deleting;
    deleted = true;
  } catch (const ServiceError& refused) {
    failure = refused.message();
    LogUtils::log(QStringLiteral("❌ 删除失败: ") + *failure);
  } catch (...) {
    failure = errorText(std::current_exception());
    LogUtils::log(QStringLiteral("❌ 删除异常: ") + *failure);
  }
  // The handlers above only note the failure; the state is written below, once it is known that
  // the notifier still exists.
  if (!alive) co_return;
  if (!deleted) {
    AttemptListState refused = state_;
    refused.error = failure;
    setState(std::move(refused));
    co_return;
  }
  LogUtils::log(QStringLiteral("✅ 删除成功，开始重新加载列表"));
  auto reload = loadExams();
  co_await reload;
  if (!alive) co_return;
  LogUtils::log(QStringLiteral("📊 删除后列表数量: %1").arg(state_.exams.size()));
}

// Creating the notifier already starts its first load, so a reader of this provider need not call
// loadExams to get the list.
const state::NotifierProviderFamily<AttemptListNotifier, AttemptListKey> attemptListProvider(
    [](state::Ref& ref, const AttemptListKey& key) {
      belongsToSignedInUser(ref);
      return std::make_shared<AttemptListNotifier>(key, ref.read(attemptsServiceProvider));
    },
    QStringLiteral("attemptListProvider"));

}  // namespace pellbrook
