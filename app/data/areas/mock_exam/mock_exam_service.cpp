#include "data/areas/mock_exam/mock_exam_service.h"

#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "data/api/reply_reading.h"
#include "data/api/services/api_service.h"
#include "data/areas/attempts/attempts_providers.h"
#include "data/providers/subject_providers.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// The `answers` list of a reply that said yes; none otherwise.
std::optional<Json> answerListOf(const Json& reply) {
  if (!succeeded(reply)) return std::nullopt;
  const Json* list = presentField(reply, "answers");
  return list && list->is_array() ? *list : Json::array();
}

}  // namespace

QCoro::Task<QStringList> MockExamService::savedQuestionIds(QString examId) {
  QStringList ids;
  try {
    auto detail = exams_->detail(examId);
    const ApiResponse reply = co_await detail;
    const Json* exam = succeeded(reply.data) ? presentField(reply.data, "exam") : nullptr;
    const Json* doSeri = exam && exam->is_object() ? presentField(*exam, "doSeri") : nullptr;
    if (doSeri) {
      for (const QString& piece : textForm(*doSeri).split(QLatin1Char(','))) {
        if (!piece.isEmpty()) ids << piece;
      }
    }
    if (ids.isEmpty()) {
      auto listing = answers_->listByExam(examId);
      const ApiResponse answers = co_await listing;
      if (const auto list = answerListOf(answers.data)) {
        for (const Json& a : *list) {
          if (a.is_object()) ids << lenientText(a, "questionId").value_or(QString());
        }
      }
    }
  } catch (...) {
    LogUtils::log(QStringLiteral("   从服务器加载考试失败: ") + errorText(std::current_exception()));
  }
  co_return ids;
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
