#pragma once

#include <functional>
#include <vector>

#include "core/platform/frame_scheduler.h"

namespace pellbrook::test {

// "After the next frame" under the test's control: callbacks wait until
// drawFrame() runs them.
struct ManualFrames {
  std::vector<std::function<void()>> pending;

  FrameScheduler scheduler() {
    return [this](std::function<void()> cb) { pending.push_back(std::move(cb)); };
  }
  void drawFrame() {
    auto callbacks = std::move(pending);
    pending.clear();
    for (auto& cb : callbacks) cb();
  }
};

}  // namespace pellbrook::test
