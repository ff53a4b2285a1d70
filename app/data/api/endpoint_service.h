#pragma once

#include <QString>

#include <memory>

#include "core/state/provider.h"
#include "data/api/api_client.h"

namespace pellbrook {

// Base of the thin per-area wrappers of the API server. A wrapper builds the
// path and the body or query of each endpoint and sends it through its client;
// it keeps no state and hands the whole reply to its caller.
class EndpointService {
 public:
  explicit EndpointService(ApiClient& client) : client_(&client) {}

  ApiClient& client() const { return *client_; }

 private:
  ApiClient* client_;
};

// An id that goes into a path travels as exactly one percent-encoded segment,
// so "a/b" or "x?y" can never reach another endpoint. An empty id, "." and
// ".." cannot be sent that way and throw AppError.
QString pathSegment(const QString& id);

// A wrapper for the provider container over the shared client; tests override
// it to point at a server of their own. Each area declares its wrappers' beside
// them.
template <class Service>
state::Provider<std::shared_ptr<Service>> apiServiceOnSharedClient(const char* name) {
  return state::Provider<std::shared_ptr<Service>>(
      [](state::Ref&) { return std::make_shared<Service>(apiClient()); }, QString::fromUtf8(name));
}

}  // namespace pellbrook
