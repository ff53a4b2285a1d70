#include "data/areas/gold/gold_service.h"

#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "core/json/json_fields.h"
#include "data/api/reply_reading.h"
#include "data/api/services/api_service.h"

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

}  // namespace

QCoro::Task<GoldRewardResult> GoldService::addForDailyPunch() {
  const ReplyTexts texts{QStringLiteral("在线奖励响应格式异常"), QStringLiteral("领取在线奖励失败")};
  auto request = api_->addForDailyPunch();
  const ApiResponse reply = co_await request;
  co_return readReward(acceptedReply(reply.data, texts));
}

const state::Provider<std::shared_ptr<GoldService>> goldServiceProvider(
    [](state::Ref& ref) { return std::make_shared<GoldService>(ref.watch(goldApiServiceProvider)); },
    QStringLiteral("goldServiceProvider"));

}  // namespace pellbrook
