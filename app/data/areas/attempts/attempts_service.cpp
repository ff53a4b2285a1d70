/*
 * Sends attempt requests through the exam and statistics API services and turns the replies into
 * records, attempts or plain JSON. The usual path is to start the request, await the reply, check
 * that the server accepted it and then read its data. Errors pass to the caller, except in
 * subjectAttemptRecords, which turns them into an empty list, and saveProgress, which does not
 * look at a refusal in the reply. The object holds just the two shared services, so no call
 * depends on an earlier one.
 */
#include "data/areas/attempts/attempts_service.h"

#include "core/errors/app_error.h"
#include "data/api/reply_reading.h"
#include "data/areas/attempts/exam_api_service.h"
#include "data/areas/attempts/stats_api_service.h"
#include "utils/log_utils.h"

namespace pellbrook {

// readPracticeAttempts does the checking, the filling in of the subject id and the sorting; an
// error thrown while awaiting leaves here unchanged.
QCoro::Task<std::vector<PracticeAttempt>> AttemptsService::subjectAttempts(QString subjectId) {
  auto request = exams_->getExamHistoryBySubject(subjectId);
  const ApiResponse reply = co_await request;
  co_return readPracticeAttempts(reply.data, subjectId, QStringLiteral("练题记录"));
}

QCoro::Task<std::vector<ExamRecord>> AttemptsService::subjectAttemptRecords(QString subjectId) {
  LogUtils::log(QStringLiteral("📡 examHistoryBySubjectProvider: 开始获取考试历史，subjectId=") + subjectId);
  // Declared outside the try so that the catch can empty it: if the third of five records throws
  // in fromMap, the two already read are dropped and the result is empty, not partial.
  std::vector<ExamRecord> records;
  try {
    auto request = exams_->getExamHistoryBySubject(subjectId);
    const ApiResponse reply = co_await request;
    const std::optional<Json> data = dataWhenSucceeded(reply.data);
    LogUtils::log(QStringLiteral("📡 examHistoryBySubjectProvider: API响应 success=") +
                  (data ? QStringLiteral("true") : QStringLiteral("false")));
    // A refusal ends here without an exception, so the catch below does not log it; the line above
    // already has.
    if (!data) co_return records;
    const Json list = data->is_null() ? Json::array() : *data;
    // Caught by this method's own catch, so the caller sees an empty list.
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
    records.clear();
  }
  co_return records;
}

QCoro::Task<Json> AttemptsService::answerTotals(QString subjectId) {
  auto request = stats_->getHomeStats(subjectId);
  const ApiResponse reply = co_await request;
  const Json data = requireSucceeded(reply.data, QStringLiteral("获取练题统计失败"));
  // With {} in place of other data, summarizeAttempts reads both counts as 0 and gives 0 per cent,
  // not the unknown accuracy that follows a failed request.
  co_return data.is_object() ? data : Json::object();
}

QCoro::Task<std::vector<ExamRecord>> AttemptsService::attemptRecordsOfKind(QString subjectId, QString kind,
                                                                           StatsApiService::HistoryFilter filter,
                                                                           RecordListReading reading) {
  auto request = stats_->getExamHistoryFiltered(subjectId, kind, std::move(filter));
  const ApiResponse reply = co_await request;
  co_return readExamRecords(requireSucceeded(reply.data, QStringLiteral("获取练习记录失败")), reading);
}

QCoro::Task<std::vector<PracticeAttempt>> AttemptsService::attemptsOfKind(QString subjectId, QString kind,
                                                                          QString what) {
  auto request = stats_->getExamHistoryFiltered(subjectId, kind);
  const ApiResponse reply = co_await request;
  co_return readPracticeAttempts(reply.data, subjectId, what);
}

QCoro::Task<Json> AttemptsService::attemptDetail(QString examId, QString refusedText) {
  auto request = exams_->detailOptimized(examId);
  const ApiResponse reply = co_await request;
  co_return requireSucceededFlat(reply.data, refusedText);
}

QCoro::Task<qsizetype> AttemptsService::answerCount(QString examId) {
  auto reading = attemptDetail(std::move(examId), QString());
  const Json detail = co_await reading;
  // A missing key counts as no answers and gives 0; a null under the key is not a list and throws.
  const Json answers = detail.value("answers", Json::array());
  if (!answers.is_array()) throw AppError(QStringLiteral("answers is not a list"));
  co_return static_cast<qsizetype>(answers.size());
}

QCoro::Task<> AttemptsService::createAttempt(Json record) {
  auto request = exams_->create(std::move(record));
  const ApiResponse reply = co_await request;
  // Called for its throw on a refusal; the data it returns is dropped.
  requireSucceeded(reply.data, QStringLiteral("练题记录创建失败"));
}

QCoro::Task<> AttemptsService::saveProgress(QString examId, QString progress) {
  auto request = exams_->updateProgress(Json(toStd(progress)), examId);
  // A request that throws still reaches the caller; only the content of the reply goes unread.
  co_await request;
}

QCoro::Task<> AttemptsService::deleteAttempt(QString examId) {
  auto request = exams_->deleteExam(examId);
  const ApiResponse reply = co_await request;
  // Logged before the check, so a refused delete leaves its reply in the log too.
  LogUtils::log(QStringLiteral("📡 删除API响应: ") + toQString(reply.data.dump()));
  requireSucceeded(reply.data, QStringLiteral("删除失败"));
}

const state::Provider<std::shared_ptr<AttemptsService>> attemptsServiceProvider(
    [](state::Ref& ref) {
      return std::make_shared<AttemptsService>(ref.watch(examApiServiceProvider), ref.watch(statsApiServiceProvider));
    },
    QStringLiteral("attemptsServiceProvider"));

}  // namespace pellbrook
