#pragma once

#include "data/api/endpoint_service.h"

namespace pellbrook {

// The daily check-in programme on the server. Each call hands back the reply
// as it comes; the caller unwraps it. Days are counted in the one zone named
// in every request, "Asia/Shanghai", whatever the machine's own.
class DailyPracticeApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  static inline const int kFeedPageSize = 20;

  // `dayKey` goes out only when it is not empty.
  QCoro::Task<ApiResponse> dashboard(const QString& subjectId, const QString& dayKey);
  // `dayKey` always goes out, empty or not.
  QCoro::Task<ApiResponse> feed(const QString& subjectId, const QString& tab, const QString& dayKey, int page);
  // `range`: "weekly" or "monthly".
  QCoro::Task<ApiResponse> leaderboard(const QString& subjectId, const QString& range);
  QCoro::Task<ApiResponse> likeFeed(const QString& feedItemId);
  // Takes the caller's like of the item back.
  QCoro::Task<ApiResponse> unlikeFeed(const QString& feedItemId);
  QCoro::Task<ApiResponse> reset(const QString& subjectId, const QString& dailyPracticeId);
  // Completes the day's set practised in the attempt `examId`.
  QCoro::Task<ApiResponse> complete(const QString& dailyPracticeId, const QString& examId);
};

inline const auto dailyPracticeApiServiceProvider = apiServiceOnSharedClient<DailyPracticeApiService>("dailyPracticeApiServiceProvider");

}  // namespace pellbrook
