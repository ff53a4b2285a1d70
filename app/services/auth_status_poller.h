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
#include "data/session/auth_state_provider.h"

namespace pellbrook {

// Polls the session status every 300 s and raises a pending forced logout
// (through `raise`, with the reason code) when the server says the session is
// ending. It never clears the session nor the pending state itself.
class AuthStatusPoller : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kInterval{300 * 1000};
  using StatusFetch = std::function<QCoro::Task<ApiResponse>()>;
  using VerReader = std::function<QCoro::Task<std::optional<qint64>>()>;
  using ForcedLogout = std::function<void(const QString& reason)>;

  // The status and the stored session version default to the process-wide
  // API service and the secure store.
  explicit AuthStatusPoller(ForcedLogout raise, StatusFetch fetchStatus = {}, VerReader readVer = {});

  // (Re)starts the poll: the first one runs a whole interval later.
  void startPolling();
  void stopPolling();
  bool polling() const { return timer_ != nullptr; }

  // One poll as a tick runs it; never fails (a failure is logged).
  QCoro::Task<> poll();

 private:
  ForcedLogout raise_;
  StatusFetch fetchStatus_;
  VerReader readVer_;
  std::unique_ptr<QTimer> timer_;
};

// One status poller per container, raising its forced logouts into the
// container's auth state; the app root starts and stops it.
inline const state::Provider<std::shared_ptr<AuthStatusPoller>> authStatusPollerProvider(
    [](state::Ref& ref) { return std::make_shared<AuthStatusPoller>(forcedLogoutInto(ref)); },
    QStringLiteral("authStatusPollerProvider"));

}  // namespace pellbrook
