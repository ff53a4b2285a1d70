#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/api/api_client.h"

namespace pellbrook {

// Polls the session status every 300 s and raises a pending forced logout in
// `authStateProvider` when the server says the session is ending. It never
// clears the session nor the pending state itself.
class AuthStatusPoller : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kInterval{300 * 1000};
  using StatusFetch = std::function<QCoro::Task<ApiResponse>()>;
  using VerReader = std::function<QCoro::Task<std::optional<qint64>>()>;

  // `ref` reaches `authStateProvider`; the status and the stored session
  // version default to the process-wide API service and the secure store.
  explicit AuthStatusPoller(std::shared_ptr<state::Ref> ref, StatusFetch fetchStatus = {}, VerReader readVer = {});

  // (Re)starts the poll: the first one runs a whole interval later.
  void startPolling();
  void stopPolling();
  bool polling() const { return timer_ != nullptr; }

  // One poll as a tick runs it; never fails (a failure is logged).
  QCoro::Task<> poll();

 private:
  std::shared_ptr<state::Ref> ref_;
  StatusFetch fetchStatus_;
  VerReader readVer_;
  std::unique_ptr<QTimer> timer_;
};

// One poller per container; the app root starts and stops it.
extern const state::Provider<std::shared_ptr<AuthStatusPoller>> authStatusPollerProvider;

}  // namespace pellbrook
