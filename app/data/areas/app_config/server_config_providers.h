#pragma once

#include <QObject>
#include <QPromise>

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "core/json/json.h"
#include "core/state/provider.h"
#include "data/areas/app_config/server_config.h"

namespace pellbrook {

class InitApiService;

// Fetches the start-up data reply body (a POST with an empty JSON object).
using ServerConfigFetch = std::function<QCoro::Task<Json>()>;
// The start-up data request of `init`; the service must outlive the fetch.
ServerConfigFetch fetchInitData(std::shared_ptr<InitApiService> init);
// Through `initApiServiceProvider` (the shared client's); tests override either.
extern const state::Provider<ServerConfigFetch> serverConfigFetchProvider;

class ServerConfigNotifier : public QObject {
  Q_OBJECT
 public:
  // Starts with the defaults and fetches once, from the event loop.
  explicit ServerConfigNotifier(ServerConfigFetch fetch, ServerConfig initial = ServerConfig::defaults());
  ~ServerConfigNotifier() override;

  const ServerConfig& state() const { return state_; }
  // Applies a reply body; anything but an object with "success" true is ignored.
  void applyReply(const Json& body);
  // The reply body of the latest fetch, waiting while it runs; throws what
  // that fetch failed with. Whoever else reads the start-up data (the exam
  // countdown) reads it here: the server is asked once.
  QCoro::Task<Json> latestReply();
  // Fetches again at once (the home figures are being made fresh).
  void reload();

 signals:
  void changed();

 private:
  // Starts the fetch of `latest_` unless it has begun.
  void fetchOnce();
  QCoro::Task<> load(std::shared_ptr<QPromise<Json>> reply);

  ServerConfigFetch fetch_;
  ServerConfig state_;
  // The latest fetch's reply, given to whoever reads it.
  std::shared_ptr<QPromise<Json>> latest_;
  bool fetched_ = false;
};

// One per container, fetched when first read.
extern const state::NotifierProvider<ServerConfigNotifier> serverConfigProvider;

}  // namespace pellbrook
