#include "data/areas/gold/gold_service.h"

#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "core/json/json_fields.h"
#include "data/api/reply_reading.h"
#include "data/areas/gold/gold_api_service.h"

namespace pellbrook {
namespace {

// What a call says when its reply cannot be read, and when the server said
// no without words of its own.
struct ReplyTexts {
  QString malformed;
  QString refused;
};

// The reply when the server said yes; its `data` keys stand at the top level.
Json acceptedReply(const Json& reply, const ReplyTexts& texts) {
  if (!reply.is_object()) throw ServiceError(texts.malformed);
  return requireSucceededFlat(reply, texts.refused);
}

GoldRewardResult readReward(const Json& reply) { return GoldRewardResult{.awarded = isTrue(reply, "awarded")}; }

QCoro::Task<GoldRewardResult> claim(QCoro::Task<ApiResponse> request, ReplyTexts texts) {
  const ApiResponse reply = co_await request;
  co_return readReward(acceptedReply(reply.data, texts));
}

}  // namespace

QCoro::Task<GoldRewardResult> GoldService::addForDailyPunch() {
  return claim(api_->addForDailyPunch(), {QStringLiteral("在线奖励响应格式异常"), QStringLiteral("领取在线奖励失败")});
}

QCoro::Task<GoldRewardResult> GoldService::addForComment() {
  return claim(api_->addForComment(), {QStringLiteral("评论奖励响应格式异常"), QStringLiteral("领取评论奖励失败")});
}

QCoro::Task<GoldRewardResult> GoldService::addForDouyin() {
  return claim(api_->addForDouyin(), {QStringLiteral("抖音奖励响应格式异常"), QStringLiteral("领取抖音奖励失败")});
}

QCoro::Task<GoldHistoryPage> GoldService::getHistory(int pageIndex) {
  const ReplyTexts texts{QStringLiteral("金币明细响应格式异常"), QStringLiteral("获取金币明细失败")};
  auto request = api_->history(pageIndex);
  const ApiResponse reply = co_await request;
  const Json accepted = acceptedReply(reply.data, texts);
  const Json& data = fieldOrNull(accepted, "data");
  co_return readGoldHistoryPage(data.is_object() ? data : accepted);
}

const state::Provider<std::shared_ptr<GoldService>> goldServiceProvider(
    [](state::Ref& ref) { return std::make_shared<GoldService>(ref.watch(goldApiServiceProvider)); },
    QStringLiteral("goldServiceProvider"));

}  // namespace pellbrook
