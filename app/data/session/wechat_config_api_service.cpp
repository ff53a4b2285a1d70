/*
 * Fetches the WeChat configuration with a POST of an empty JSON object.
 */
#include "data/session/wechat_config_api_service.h"

namespace pellbrook {

QCoro::Task<ApiResponse> WechatConfigApiService::getWxConfig() {
  return client().post(QStringLiteral("/v1/init/wx-config"), Json::object());
}

}  // namespace pellbrook
