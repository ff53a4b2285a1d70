/*
 * Builds the daily practice requests: dashboard, feed, leaderboard, feed likes, reset and
 * completion. Reads send their values as query text and changes post a JSON body, and in both
 * cases the caller gets the client's reply unjudged.
 */
#include "data/areas/daily_practice/daily_practice_api_service.h"

namespace pellbrook {
namespace {
// Sent with the dashboard, feed, reset and complete calls, so they all name the same zone whatever
// the device is set to.
const QString kTimeZone = QStringLiteral("Asia/Shanghai");
}

QCoro::Task<ApiResponse> DailyPracticeApiService::dashboard(const QString& subjectId, const QString& dayKey) {
  QList<QPair<QString, QString>> query{{QStringLiteral("subjectId"), subjectId}, {QStringLiteral("timeZone"), kTimeZone}};
  // An empty dayKey is left out of the query altogether, unlike in feed, which sends the parameter
  // even when it is empty.
  if (!dayKey.isEmpty()) query.append({QStringLiteral("dayKey"), dayKey});
  return client().get(QStringLiteral("/v1/daily-practice/dashboard"), std::move(query));
}

QCoro::Task<ApiResponse> DailyPracticeApiService::feed(const QString& subjectId, const QString& tab,
                                                       const QString& dayKey, int page) {
  // Numbers travel as decimal text, so page 3 is sent as "3". The page is not range-checked here,
  // and the page size is fixed by kFeedPageSize.
  return client().get(QStringLiteral("/v1/daily-practice/feed"),
                      {{QStringLiteral("subjectId"), subjectId},
                       {QStringLiteral("tab"), tab},
                       {QStringLiteral("dayKey"), dayKey},
                       {QStringLiteral("page"), QString::number(page)},
                       {QStringLiteral("pageSize"), QString::number(kFeedPageSize)},
                       {QStringLiteral("timeZone"), kTimeZone}});
}

QCoro::Task<ApiResponse> DailyPracticeApiService::leaderboard(const QString& subjectId, const QString& range) {
  // Sends no time zone, just the subject and the range as given.
  return client().get(QStringLiteral("/v1/daily-practice/leaderboard"),
                      {{QStringLiteral("subjectId"), subjectId}, {QStringLiteral("range"), range}});
}

QCoro::Task<ApiResponse> DailyPracticeApiService::likeFeed(const QString& feedItemId) {
  // Liking and unliking are separate paths with the same body, so the caller has to know which
  // state it wants.
  Json body{{"feedItemId", toStd(feedItemId)}};
  return client().post(QStringLiteral("/v1/daily-practice/feed/like"), std::move(body));
}

QCoro::Task<ApiResponse> DailyPracticeApiService::unlikeFeed(const QString& feedItemId) {
  Json body{{"feedItemId", toStd(feedItemId)}};
  return client().post(QStringLiteral("/v1/daily-practice/feed/unlike"), std::move(body));
}

QCoro::Task<ApiResponse> DailyPracticeApiService::reset(const QString& subjectId, const QString& dailyPracticeId) {
  // Names both the subject and the practice, whereas complete identifies the practice together
  // with the exam.
  Json body{{"subjectId", toStd(subjectId)}, {"dailyPracticeId", toStd(dailyPracticeId)}, {"timeZone", toStd(kTimeZone)}};
  return client().post(QStringLiteral("/v1/daily-practice/reset"), std::move(body));
}

QCoro::Task<ApiResponse> DailyPracticeApiService::complete(const QString& dailyPracticeId, const QString& examId) {
  Json body{{"dailyPracticeId", toStd(dailyPracticeId)}, {"examId", toStd(examId)}, {"timeZone", toStd(kTimeZone)}};
  return client().post(QStringLiteral("/v1/daily-practice/complete"), std::move(body));
}

}  // namespace pellbrook
