#pragma once

// A cancel handle for one call in flight: whoever started the call cancels it
// once, and the transport listens for it. Copies share one state.
#include <functional>
#include <memory>
#include <vector>

namespace pellbrook {

class Cancellation {
 public:
  Cancellation() : state_(std::make_shared<State>()) {}
  // Later calls do nothing.
  void cancel();
  bool cancelled() const { return state_->cancelled; }
  // Runs `listener` on cancellation, at once when that already happened.
  void onCancel(std::function<void()> listener);
  // Whether two handles are copies of one.
  bool operator==(const Cancellation& other) const { return state_ == other.state_; }

 private:
  struct State {
    bool cancelled = false;
    std::vector<std::function<void()>> listeners;
  };
  std::shared_ptr<State> state_;
};

}  // namespace pellbrook
