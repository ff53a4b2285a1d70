/*
 * Flips a shared flag once and runs the callbacks registered before that moment.
 */
#include "core/async/cancellation.h"

#include <utility>

namespace pellbrook {

void Cancellation::cancel() {
  if (state_->cancelled) return;
  state_->cancelled = true;
  // Emptied before the calls, and after the flag is set, so a listener that registers another one
  // runs it at once instead of growing the vector being iterated.
  const auto listeners = std::exchange(state_->listeners, {});
  for (const auto& listener : listeners) listener();
}

void Cancellation::onCancel(std::function<void()> listener) {
  if (state_->cancelled) {
    listener();
    return;
  }
  state_->listeners.push_back(std::move(listener));
}

}  // namespace pellbrook
