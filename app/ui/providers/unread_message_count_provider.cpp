#include "ui/providers/unread_message_count_provider.h"

#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "data/api/reply_reading.h"
#include "data/api/services/api_service.h"
#include "data/session/user_data_owner_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {

int readUnreadMessageCount(const Json& reply) {
  if (!succeeded(reply)) return 0;
  const Json* count = presentField(reply, "count");
  if (!count) count = presentField(replyData(reply), "count");
  const auto value = count ? lenientInteger(*count) : std::nullopt;
  return value && *value > 0 ? int(*value) : 0;
}

namespace {

QCoro::Task<int> loadUnreadCount(std::shared_ptr<MessageApiService> messages) {
  try {
    auto request = messages->getUnreadMessageCount();
    const ApiResponse reply = co_await request;
    co_return readUnreadMessageCount(reply.data);
  } catch (...) {
    LogUtils::log(QStringLiteral("获取未读消息数失败: ") + errorText(std::current_exception()));
    co_return 0;
  }
}

}  // namespace

const state::FutureProvider<int> unreadMessageCountProvider(
    [](state::Ref& ref) {
      belongsToSignedInUser(ref);
      return loadUnreadCount(ref.read(messageApiServiceProvider));
    },
    QStringLiteral("unreadMessageCountProvider"));

}  // namespace pellbrook
