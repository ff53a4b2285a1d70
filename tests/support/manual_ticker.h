#pragma once

#include "core/async/ticker.h"

namespace pellbrook::test {

// A ticker that ticks only when the test says so.
class ManualTicker final : public Ticker {
 public:
  void start() override { running_ = true; }
  void stop() override { running_ = false; }
  bool running() const override { return running_; }
  // One tick, as the timer would give it; nothing while stopped.
  void fire() {
    if (running_) emit tick();
  }

 private:
  bool running_ = false;
};

}  // namespace pellbrook::test
