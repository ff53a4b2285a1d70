/*
 * Turns the API wrapper's replies into the daily check-in's records. A call starts its request,
 * awaits the reply, checks that the server accepted it and only then reads the data through the
 * record's fromMap. Both like calls share likeCountOf, while complete applies its own test for
 * success and its own messages. Nothing is caught here, so a refusal or a malformed record reaches
 * the awaiting caller as an exception.
 */
#include "data/areas/daily_practice/daily_practice_service.h"

#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "data/api/reply_reading.h"
#include "data/areas/daily_practice/daily_practice_api_service.h"

namespace pellbrook {

QCoro::Task<DailyPracticeDashboardReply> DailyPracticeService::dashboard(QString subjectId, QString dayKey) {
  auto request = api_->dashboard(subjectId, dayKey);
  const ApiResponse reply = co_await request;
  Json data = requireIntegerCodeZero(reply.data, kRefusalFallback);
  // Read before `data` is moved into the result; after the move there would be nothing left to
  // read from.
  DailyPracticeDashboard dashboard = DailyPracticeDashboard::fromMap(data);
  co_return DailyPracticeDashboardReply{std::move(data), std::move(dashboard)};
}

QCoro::Task<DailyPracticeFeed> DailyPracticeService::feed(QString subjectId, QString tab, QString dayKey, int page) {
  auto request = api_->feed(subjectId, tab, dayKey, page);
  const ApiResponse reply = co_await request;
  co_return DailyPracticeFeed::fromMap(requireIntegerCodeZero(reply.data, kRefusalFallback));
}

// A refusal without words is "加载排行榜失败".
QCoro::Task<DailyPracticeLeaderboard> DailyPracticeService::leaderboard(QString subjectId, QString range) {
  auto request = api_->leaderboard(subjectId, range);
  const ApiResponse reply = co_await request;
  co_return DailyPracticeLeaderboard::fromMap(requireIntegerCodeZero(reply.data, QStringLiteral("加载排行榜失败")));
}

QCoro::Task<std::optional<int>> DailyPracticeService::likeFeed(QString feedItemId) {
  auto request = api_->likeFeed(feedItemId);
  const ApiResponse reply = co_await request;
  co_return likeCountOf(reply);
}

QCoro::Task<std::optional<int>> DailyPracticeService::unlikeFeed(QString feedItemId) {
  auto request = api_->unlikeFeed(feedItemId);
  const ApiResponse reply = co_await request;
  co_return likeCountOf(reply);
}

std::optional<int> DailyPracticeService::likeCountOf(const ApiResponse& reply) {
  const Json data = requireIntegerCodeZero(reply.data, kRefusalFallback);
  // The server took the like; a count that is not a whole number does not
  // undo it (the caller keeps its own count).
  const auto count = data.find("likeCount");
  // A JSON 12 gives 12, while 12.0, "12", null or a missing key gives none. On data that is not an
  // object, find returns end() as well, so that case also ends here.
  if (count == data.end() || !count->is_number_integer()) return std::nullopt;
  return static_cast<int>(count->get<qint64>());
}

QCoro::Task<DailyPracticeToday> DailyPracticeService::reset(QString subjectId, QString dailyPracticeId) {
  auto request = api_->reset(subjectId, dailyPracticeId);
  const ApiResponse reply = co_await request;
  co_return DailyPracticeToday::fromMap(requireIntegerCodeZero(reply.data, kRefusalFallback));
}

QCoro::Task<DailyPracticeCompletion> DailyPracticeService::complete(QString dailyPracticeId, QString examId) {
  auto request = api_->complete(dailyPracticeId, examId);
  const ApiResponse reply = co_await request;
  const QString malformed = QStringLiteral("每日打卡结算返回数据异常");
  // The shape is checked before the success flag, so a reply that is not an object counts as
  // malformed and not as a refusal.
  if (!reply.data.is_object()) throw ServiceError(malformed);
  requireSucceededOrWholeCodeZero(reply.data, QStringLiteral("每日打卡结算失败"));
  // Looked for only after the success check, so a refusal that carries no payload still fails as a
  // refusal. An empty optional must be turned away before the dereference below.
  const std::optional<Json> payload = dataObjectOrBareReply(reply.data, {"dailyPracticeId", "examId"});
  if (!payload) throw ServiceError(malformed);
  co_return DailyPracticeCompletion::fromMap(*payload);
}

const state::Provider<std::shared_ptr<DailyPracticeService>> dailyPracticeServiceProvider(
    [](state::Ref& ref) { return std::make_shared<DailyPracticeService>(ref.watch(dailyPracticeApiServiceProvider)); },
    QStringLiteral("dailyPracticeServiceProvider"));

}  // namespace pellbrook
