#pragma once

#include "data/api/endpoint_service.h"

namespace pellbrook {

// The WeChat sign-in's configuration on the server.
class WechatConfigApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  QCoro::Task<ApiResponse> getWxConfig();
};

inline const auto wechatConfigApiServiceProvider =
    apiServiceOnSharedClient<WechatConfigApiService>("wechatConfigApiServiceProvider");

}  // namespace pellbrook
