#include "services/auth_status_poller.h"

namespace pellbrook {

void AuthStatusPoller::startPolling() {
  timer_.stop();
  timer_.setInterval(kIntervalMs);
  // The status request itself comes with the endpoint services; until then a
  // tick only announces that a poll is due.
  QObject::disconnect(&timer_, nullptr, this, nullptr);
  connect(&timer_, &QTimer::timeout, this, &AuthStatusPoller::pollDue);
  timer_.start();
}

void AuthStatusPoller::stopPolling() { timer_.stop(); }

}  // namespace pellbrook
