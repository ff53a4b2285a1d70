#pragma once

#include <functional>

class QQuickWindow;

namespace pellbrook {

// Runs a callback once the window has drawn its next frame. Without a visible
// window (tests, a minimised window) it runs from the event loop soon after.
using FrameScheduler = std::function<void(std::function<void()>)>;

FrameScheduler windowFrameScheduler(QQuickWindow* window);
FrameScheduler eventLoopFrameScheduler();

}  // namespace pellbrook
