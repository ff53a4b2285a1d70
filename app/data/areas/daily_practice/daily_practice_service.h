#pragma once

#include <QString>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/json/json.h"
#include "core/state/provider.h"
#include "data/areas/daily_practice/daily_practice_records.h"

namespace pellbrook {

struct ApiResponse;

class DailyPracticeApiService;

// A dashboard as read, beside the reply's data it was read from (what the
// stored snapshot keeps, exactly as received).
struct DailyPracticeDashboardReply {
  Json data;
  DailyPracticeDashboard dashboard;
};

// The daily check-in on the server: one method per call. The dashboard,
// feed, leaderboard, like and reset say yes by an integer `code` 0 and fail in
// the server's `msg` ("请求失败" when it gave none); a reply whose data does
// not read as its record throws JsonFieldError.
class DailyPracticeService {
 public:
  static inline const QString kRefusalFallback = QStringLiteral("请求失败");

  explicit DailyPracticeService(std::shared_ptr<DailyPracticeApiService> api) : api_(std::move(api)) {}

  QCoro::Task<DailyPracticeDashboardReply> dashboard(QString subjectId, QString dayKey);
  QCoro::Task<DailyPracticeFeed> feed(QString subjectId, QString tab, QString dayKey, int page);
  // `range`: "weekly" or "monthly".
  QCoro::Task<DailyPracticeLeaderboard> leaderboard(QString subjectId, QString range);
  // The item's like count after the like, when the server tells it.
  QCoro::Task<std::optional<int>> likeFeed(QString feedItemId);
  // The item's like count after the like was taken back, when the server tells it.
  QCoro::Task<std::optional<int>> unlikeFeed(QString feedItemId);
  // The new set of the day.
  QCoro::Task<DailyPracticeToday> reset(QString subjectId, QString dailyPracticeId);
  // Completes the daily set practised in the attempt: the server's record of
  // it, read with the check-in completion's own rule ("每日打卡结算失败"; a reply
  // that is not an object or has no payload: "每日打卡结算返回数据异常").
  QCoro::Task<DailyPracticeCompletion> complete(QString dailyPracticeId, QString examId);

 private:
  // The reply's `likeCount` when it is a whole number (the server took the
  // change either way; the caller keeps its own count otherwise).
  static std::optional<int> likeCountOf(const ApiResponse& reply);

  std::shared_ptr<DailyPracticeApiService> api_;
};

// Over the shared client's wrapper (dailyPracticeApiServiceProvider).
extern const state::Provider<std::shared_ptr<DailyPracticeService>> dailyPracticeServiceProvider;

}  // namespace pellbrook
