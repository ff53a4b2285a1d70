#include "data/areas/mock_exam/mock_exam_service.h"

#include <algorithm>

#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "data/api/reply_reading.h"
#include "data/areas/attempts/answer_api_service.h"
#include "data/areas/attempts/exam_api_service.h"
#include "data/areas/attempts/attempts_providers.h"
#include "data/storage/subject_providers.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// The `answers` list of a reply that said yes; none otherwise.
std::optional<Json> answerListOf(const Json& reply) {
  if (!succeeded(reply)) return std::nullopt;
  const Json* list = presentField(reply, "answers");
  return list && list->is_array() ? *list : Json::array();
}

// The question ids of an exam record in paper order: its `doSeri`, else its
// `questionIds` (a list, or the ids joined by ","); empty ids are left out.
QStringList paperOf(const Json& exam) {
  const Json* order = presentField(exam, {"doSeri", "DoSeri"});
  if (!order || textForm(*order).isEmpty()) order = presentField(exam, {"questionIds", "QuestionIds"});
  QStringList ids;
  if (!order) return ids;
  if (order->is_array()) {
    for (const Json& id : *order) ids << textForm(id);
  } else {
    ids = textForm(*order).split(QLatin1Char(','));
  }
  ids.removeAll(QString());
  return ids;
}

}  // namespace

QCoro::Task<MockExamSavedPaper> MockExamService::savedPaper(QString examId) {
  MockExamSavedPaper saved;
  try {
    auto detail = exams_->detail(examId);
    const ApiResponse reply = co_await detail;
    const Json* exam = succeeded(reply.data) ? presentField(reply.data, "exam") : nullptr;
    if (exam && exam->is_object()) {
      saved.questionIds = paperOf(*exam);
      const ExamRecord record = ExamRecord::fromMap(*exam);
      if (presentField(*exam, {"StartTime", "startTime"})) saved.startTime = record.startTime;
      saved.timeSpentSeconds = std::max<qint64>(0, lenientInteger(Json(toStd(record.duration))).value_or(0));
    }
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
    if (same != choices.end()) same->keys = keys;
    else choices.push_back({questionId, keys});
  }
  co_return choices;
}

QCoro::Task<> MockExamService::handIn(Json body) {
  try {
    auto request = exams_->saveOptimized(std::move(body));
    const ApiResponse reply = co_await request;
    if (!succeeded(reply.data)) {
      LogUtils::log(QStringLiteral("❌ 上传失败: ") + serverMessage(reply.data, QString()));
    }
    requireSucceededFlat(reply.data, QStringLiteral("提交失败"));
  } catch (const ServiceError&) {
    throw;
  } catch (...) {
    LogUtils::log(QStringLiteral("❌ 上传考试记录失败: ") + errorText(std::current_exception()));
    throw;
  }
  LogUtils::log(QStringLiteral("✅ 考试记录已上传到服务器"));
}

QCoro::Task<MockExamResult> MockExamService::result(QString examId) {
  LogUtils::log(QStringLiteral("📊 加载考试结果: ") + examId);
  auto request = exams_->detailOptimized(examId);
  const ApiResponse reply = co_await request;
  const Json body = requireSucceededFlat(reply.data, QStringLiteral("加载失败"));
  const Json* exam = presentField(body, "exam");
  if (!exam || !exam->is_object()) throw AppError(QStringLiteral("exam is missing from the result"));
  const Json* answers = presentField(body, "answers");
  if (answers && !answers->is_array()) throw AppError(QStringLiteral("answers is not a list"));
  MockExamResult result;
  result.exam = ExamRecord::fromMap(*exam);
  result.paper = paperOf(*exam);
  if (const Json* total = presentField(*exam, {"totalQuestions", "TotalQuestions"})) {
    result.totalQuestions = static_cast<int>(std::clamp<qint64>(lenientInteger(*total).value_or(0), 0, 100000));
  }
  if (answers) {
    for (const Json& a : *answers) {
      result.answers.push_back(AnswerResultRecord::fromMap(a));
      LogUtils::log(QStringLiteral("   答案: ") + result.answers.back().questionid +
                    QStringLiteral(" result=%1").arg(result.answers.back().result));
    }
  }
  co_return result;
}

const state::Provider<std::shared_ptr<MockExamService>> mockExamServiceProvider(
    [](state::Ref& ref) {
      return std::make_shared<MockExamService>(ref.watch(examApiServiceProvider), ref.watch(answerApiServiceProvider));
    },
    QStringLiteral("mockExamServiceProvider"));

bool invalidateExamHistoryOfCurrentSubject(state::Container& container) {
  const std::optional<Subject> subject = container.read(currentSubjectProvider)->subject();
  if (subject) container.invalidate(examHistoryBySubjectProvider(subject->id));
  return subject.has_value();
}

}  // namespace pellbrook
