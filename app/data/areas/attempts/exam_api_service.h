#pragma once

#include "data/api/endpoint_service.h"

namespace pellbrook {

// Practice and exam attempts ("exams" on the server).
class ExamApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  QCoro::Task<ApiResponse> create(Json exam);
  QCoro::Task<ApiResponse> detail(const QString& examId);
  QCoro::Task<ApiResponse> detailOptimized(const QString& examId);
  QCoro::Task<ApiResponse> saveOptimized(Json exam);
  // `doSeri` goes out as the caller gives it (the saved progress).
  QCoro::Task<ApiResponse> updateProgress(Json doSeri, const QString& examId);
  QCoro::Task<ApiResponse> deleteExam(const QString& examId);
  QCoro::Task<ApiResponse> getExamHistoryBySubject(const QString& subjectId);
};

inline const auto examApiServiceProvider = apiServiceOnSharedClient<ExamApiService>("examApiServiceProvider");

}  // namespace pellbrook
