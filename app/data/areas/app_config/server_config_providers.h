#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "core/json/json_fwd.h"
#include "core/state/provider.h"
#include "data/areas/app_config/server_config.h"

namespace pellbrook {

class InitApiService;

// Fetches the start-up data reply body (a POST with an empty JSON object).
using ServerConfigFetch = std::function<QCoro::Task<Json>()>;
// The start-up data request of `init`; the service must outlive the fetch.
ServerConfigFetch fetchInitData(std::shared_ptr<InitApiService> init);
// Through the process-wide API service; tests override it.
extern const state::Provider<ServerConfigFetch> serverConfigFetchProvider;

class ServerConfigNotifier : public QObject {
  Q_OBJECT
 public:
  // Starts with the defaults and fetches once, from the event loop.
  explicit ServerConfigNotifier(ServerConfigFetch fetch, ServerConfig initial = ServerConfig::defaults());

  const ServerConfig& state() const { return state_; }
  // Applies a reply body; anything but an object with "success" true is ignored.
  void applyReply(const Json& body);

 signals:
  void changed();

 private:
  QCoro::Task<> load();

  ServerConfigFetch fetch_;
  ServerConfig state_;
};

// One per container, fetched when first read.
extern const state::NotifierProvider<ServerConfigNotifier> serverConfigProvider;

}  // namespace pellbrook
