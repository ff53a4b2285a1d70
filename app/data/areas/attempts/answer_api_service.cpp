/*
 * Maps three answer endpoints onto the client from EndpointService and returns each reply
 * unjudged.
 */
#include "data/areas/attempts/answer_api_service.h"

namespace pellbrook {

QCoro::Task<ApiResponse> AnswerApiService::create(Json answer) {
  // The body is moved on, so a caller that may send it again has to pass a copy.
  return client().post(QStringLiteral("/v1/answers"), std::move(answer));
}

QCoro::Task<ApiResponse> AnswerApiService::wrongQuestions(const QString& subjectId, int pageIndex) {
  // Query values are texts; page index 2 asks for entries 41 to 60.
  return client().get(QStringLiteral("/v1/answers/answer/wrong-questions"),
                      {{QStringLiteral("subjectId"), subjectId},
                       {QStringLiteral("pageIndex"), QString::number(pageIndex)},
                       {QStringLiteral("pageSize"), QString::number(kWrongQuestionsPageSize)}});
}

QCoro::Task<ApiResponse> AnswerApiService::listByExam(const QString& examId) {
  return client().post(QStringLiteral("/v1/answers/answer/list-by-exam"), Json{{"examId", toStd(examId)}});
}

}  // namespace pellbrook
