/*
 * Exchanges mock exams with the server: reads back a saved paper and its answers, hands an exam in
 * and loads its result. The methods fail in different ways: savedPaper logs an error and returns
 * what it has, savedAnswers tells a refusal from an empty list, and handIn and result throw. No
 * method relies on an earlier one having run, and results go back by value. Dropping the exam
 * history after a change is a separate call for the caller to make.
 */
#include "data/areas/mock_exam/mock_exam_service.h"

#include <algorithm>

#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "data/api/reply_reading.h"
#include "data/areas/attempts/answer_api_service.h"
#include "data/areas/attempts/attempt_detail.h"
#include "data/areas/attempts/exam_api_service.h"
#include "data/areas/attempts/attempts_providers.h"
#include "data/storage/subject_providers.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// The `answers` list of a reply that said yes; none otherwise.
std::optional<Json> answerListOf(const Json& reply) {
  const std::optional<Json> flat = flatWhenSucceeded(reply);
  if (!flat) return std::nullopt;
  const Json* list = presentField(*flat, "answers");
  // A reply that succeeded without a usable list gives an empty array, so callers can tell "no
  // answers" from a refusal, which gives none.
  return list && list->is_array() ? *list : Json::array();
}

}  // namespace

QCoro::Task<MockExamSavedPaper> MockExamService::savedPaper(QString examId) {
  MockExamSavedPaper saved;
  try {
    auto detail = exams_->detail(examId);
    const ApiResponse reply = co_await detail;
    const std::optional<Json> flat = flatWhenSucceeded(reply.data);
    const Json* exam = flat ? presentField(*flat, "exam") : nullptr;
    if (exam && exam->is_object()) {
      saved.questionIds = paperOrderOf(*exam);
      const ExamRecord record = ExamRecord::fromMap(*exam);
      // Taken when the reply carries a start under either name; otherwise the time stays invalid
      // and the session keeps its own start.
      if (presentField(*exam, {"StartTime", "startTime"})) saved.startTime = record.startTime;
      // A duration that cannot be read gives 0, and a negative one is raised to 0.
      saved.timeSpentSeconds = std::max<qint64>(0, lenientInteger(Json(toStd(record.duration))).value_or(0));
    }
    // Also reached when the first reply was refused or held no exam object, so the answers alone
    // can still name the questions, then in the order they were listed.
    if (saved.questionIds.isEmpty()) {
      auto listing = answers_->listByExam(examId);
      const ApiResponse answers = co_await listing;
      if (const auto list = answerListOf(answers.data)) {
        for (const Json& a : *list) {
          if (a.is_object()) saved.questionIds << lenientText(a, "questionId").value_or(QString());
        }
      }
    }
  } catch (...) {
    // Fields set before the error stay set: if the listing fails, the start and the time spent are
    // still returned.
    LogUtils::log(QStringLiteral("   从服务器加载考试失败: ") + errorText(std::current_exception()));
  }
  co_return saved;
}

QCoro::Task<std::optional<std::vector<MockExamChoice>>> MockExamService::savedAnswers(QString examId) {
  auto listing = answers_->listByExam(examId);
  const ApiResponse reply = co_await listing;
  const auto list = answerListOf(reply.data);
  if (!list) co_return std::nullopt;
  std::vector<MockExamChoice> choices;
  for (const Json& a : *list) {
    if (!a.is_object()) continue;
    const QString questionId = lenientText(a, "questionId").value_or(QString());
    const QString keys = lenientText(a, "content").value_or(QString());
    auto same = std::find_if(choices.begin(), choices.end(),
                             [&](const MockExamChoice& c) { return c.questionId == questionId; });
    // Replaced in place, so a question keeps the position of its first answer: q1 "A", q2 "B", q1
    // "C" gives q1 "C", q2 "B".
    if (same != choices.end()) same->keys = keys;
    else choices.push_back({questionId, keys});
  }
  co_return choices;
}

QCoro::Task<> MockExamService::handIn(Json body) {
  try {
    auto request = exams_->saveOptimized(std::move(body));
    const ApiResponse reply = co_await request;
    try {
      requireSucceededFlat(reply.data, QStringLiteral("提交失败"));
    } catch (const ServiceError&) {
      // Logged here, where the reply is still in scope and the server's own words can be read from
      // it.
      LogUtils::log(QStringLiteral("❌ 上传失败: ") + serverMessage(reply.data, QString()));
      throw;
    }
  } catch (const ServiceError&) {
    // A refusal was logged above; passing it on here keeps it from being logged again as a failed
    // upload.
    throw;
  } catch (...) {
    LogUtils::log(QStringLiteral("❌ 上传考试记录失败: ") + errorText(std::current_exception()));
    throw;
  }
  LogUtils::log(QStringLiteral("✅ 考试记录已上传到服务器"));
}

QCoro::Task<MockExamResult> MockExamService::result(QString examId) {
  LogUtils::log(QStringLiteral("📊 加载考试结果: ") + examId);
  auto request = attempts_->attemptDetail(examId, QStringLiteral("加载失败"));
  const AttemptDetail detail = co_await request;
  // Checked before the header is dereferenced below. Together with the list check it makes a
  // malformed reply an error instead of an exam that looks unanswered.
  if (!detail.exam) throw AppError(QStringLiteral("exam is missing from the result"));
  if (detail.answersNotAList) throw AppError(QStringLiteral("answers is not a list"));
  const AttemptRecordHeader& exam = *detail.exam;
  MockExamResult result;
  result.exam.id = exam.id;
  result.exam.subjectid = exam.subjectId;
  result.exam.objectName = exam.objectName;
  result.exam.testpaperid = exam.testpaperId;
  result.paper = exam.paper;
  // Clamped while still 64 bits wide, so the cast to int cannot overflow: a missing or negative
  // count gives 0, and 250000 gives 100000.
  result.totalQuestions = static_cast<int>(std::clamp<qint64>(exam.totalQuestions.value_or(0), 0, 100000));
  // Read once, so the answers without a time of their own share one moment.
  const QDateTime now = QDateTime::currentDateTime();
  for (const AttemptAnswer& a : detail.answers) {
    const QDateTime given = a.useTime.value_or(now);
    // The one time known for an answer fills each of the three time arguments.
    result.answers.emplace_back(a.id, a.content, given, given, a.questionId, a.subjectId, a.testpaperId, a.result,
                                given);
    LogUtils::log(QStringLiteral("   答案: ") + a.questionId + QStringLiteral(" result=%1").arg(a.result));
  }
  co_return result;
}

const state::Provider<std::shared_ptr<MockExamService>> mockExamServiceProvider(
    [](state::Ref& ref) {
      return std::make_shared<MockExamService>(ref.watch(examApiServiceProvider), ref.watch(answerApiServiceProvider),
                                               ref.watch(attemptsServiceProvider));
    },
    QStringLiteral("mockExamServiceProvider"));

bool invalidateExamHistoryOfCurrentSubject(state::Container& container) {
  const std::optional<Subject> subject = container.read(currentSubjectProvider)->subject();
  // The history is keyed by subject id, so the other subjects keep theirs.
  if (subject) container.invalidate(examHistoryBySubjectProvider(subject->id));
  return subject.has_value();
}

}  // namespace pellbrook
