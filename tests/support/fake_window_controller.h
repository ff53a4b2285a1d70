/*
 * Answers window commands from memory so that a test can check what was asked of the window
 * manager. Commands raise a counter or note their argument, and the two state queries read plain
 * flags that the commands change and a test may also set directly. With `holdMaximize` set, a
 * maximise stays suspended until finishMaximize() emits the signal it waits for.
 */
#pragma once

#include <stdexcept>

#include <QCoro/QCoroSignal>

#include "core/platform/desktop_window_controller.h"

namespace pellbrook::test {

// A window manager whose maximise can be held until the test lets it finish.
class FakeWindowController : public DesktopWindowController {
  Q_OBJECT
 public:
  bool isMax = false;
  bool isFull = false;
  bool holdMaximize = false;
  bool failMaximize = false;
  int maximizeCalls = 0, unmaximizeCalls = 0, minimizeCalls = 0, closeCalls = 0, dragCalls = 0, fullScreenCalls = 0;
  bool failFullScreen = false;
  Qt::Edges resizedFrom;

  void finishMaximize() { emit maximizeReleased(); }

  QCoro::Task<bool> isMaximized() override { co_return isMax; }
  QCoro::Task<bool> isFullScreen() override { co_return isFull; }
  QCoro::Task<> startDragging() override {
    ++dragCalls;
    co_return;
  }
  QCoro::Task<> startResizing(Qt::Edges edges) override {
    resizedFrom = edges;
    co_return;
  }
  QCoro::Task<> close() override {
    ++closeCalls;
    co_return;
  }
  QCoro::Task<> maximize() override {
    ++maximizeCalls;
    // The call is already counted when it stops here. The signal is not remembered, so
    // finishMaximize() has to come after this wait has begun.
    if (holdMaximize) co_await qCoro(this, &FakeWindowController::maximizeReleased);
    // Read after the wait, so a test can still choose the outcome while the call is held; a
    // refusal leaves `isMax` as it was.
    if (failMaximize) throw std::runtime_error("window manager refused");
    isMax = true;
  }
  QCoro::Task<> unmaximize() override {
    ++unmaximizeCalls;
    isMax = false;
    co_return;
  }
  QCoro::Task<> minimize() override {
    ++minimizeCalls;
    co_return;
  }
  QCoro::Task<> setFullScreen(bool fullScreen) override {
    ++fullScreenCalls;
    if (failFullScreen) throw std::runtime_error("window manager refused");
    isFull = fullScreen;
    if (!fullScreen) isMax = false;  // leaving full screen gives a normal window
    co_return;
  }

 signals:
  void maximizeReleased();
};

}  // namespace pellbrook::test
