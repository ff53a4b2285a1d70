/*
 * Posts the ids of a daily set and its exam, with the time zone fixed to Asia/Shanghai whatever
 * the device's zone.
 */
#include "data/api/services/daily_practice_api_service.h"

namespace pellbrook {

QCoro::Task<ApiResponse> DailyPracticeApiService::complete(const QString& dailyPracticeId, const QString& examId) {
  Json body{{"dailyPracticeId", toStd(dailyPracticeId)}, {"examId", toStd(examId)}, {"timeZone", "Asia/Shanghai"}};
  return client().post(QStringLiteral("/v1/daily-practice/complete"), std::move(body));
}

}  // namespace pellbrook
