/*
 * Maps operations on exam attempts to HTTP requests. Each method builds a path with its body or
 * query and returns the client's task as it is, so checking the reply is left to the caller.
 */
#include "data/areas/attempts/exam_api_service.h"

#include "utils/log_utils.h"

namespace pellbrook {

QCoro::Task<ApiResponse> ExamApiService::create(Json exam) {
  return client().post(QStringLiteral("/v1/exams/exam/create"), std::move(exam));
}

QCoro::Task<ApiResponse> ExamApiService::detail(const QString& examId) {
  return client().post(QStringLiteral("/v1/exams/exam/detail"), Json{{"examId", toStd(examId)}});
}

QCoro::Task<ApiResponse> ExamApiService::detailOptimized(const QString& examId) {
  LogUtils::log(QStringLiteral("🔍 ExamApiService.detailOptimized: examId=") + examId);
  LogUtils::log(QStringLiteral("🔍 请求URL: /v1/exams/detail-optimized/") + examId);
  // Here the id is part of the path, so it goes through pathSegment first; the other calls carry
  // it in the JSON body or have none.
  return client().get(QStringLiteral("/v1/exams/detail-optimized/") + pathSegment(examId));
}

QCoro::Task<ApiResponse> ExamApiService::saveOptimized(Json exam) {
  return client().post(QStringLiteral("/v1/exams/save-optimized"), std::move(exam));
}

QCoro::Task<ApiResponse> ExamApiService::updateProgress(Json doSeri, const QString& examId) {
  // The progress is nested in the body as the JSON value it is, next to the id.
  return client().post(QStringLiteral("/v1/exams/update-progress"),
                       Json{{"examId", toStd(examId)}, {"doSeri", std::move(doSeri)}});
}

QCoro::Task<ApiResponse> ExamApiService::deleteExam(const QString& examId) {
  return client().post(QStringLiteral("/v1/exams/exam/delete"), Json{{"examId", toStd(examId)}});
}

QCoro::Task<ApiResponse> ExamApiService::getExamHistoryBySubject(const QString& subjectId) {
  // The limit is fixed at 50 and written as text, since query values are strings.
  return client().get(QStringLiteral("/v1/exams/exam/history"),
                      {{QStringLiteral("subjectId"), subjectId}, {QStringLiteral("limit"), QStringLiteral("50")}});
}

}  // namespace pellbrook
