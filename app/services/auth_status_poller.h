#pragma once

#include <QObject>
#include <QTimer>

#include "core/state/provider.h"

namespace pellbrook {

// Polls the session status every 300 s and raises a pending forced logout.
class AuthStatusPoller : public QObject {
  Q_OBJECT
 public:
  static constexpr int kIntervalMs = 300 * 1000;

  void startPolling();
  void stopPolling();
  bool polling() const { return timer_.isActive(); }

 signals:
  void pollDue();

 private:
  QTimer timer_;
};

inline const state::Provider<std::shared_ptr<AuthStatusPoller>> authStatusPollerProvider(
    [](state::Ref&) { return std::make_shared<AuthStatusPoller>(); },
    QStringLiteral("authStatusPollerProvider"));

}  // namespace pellbrook
