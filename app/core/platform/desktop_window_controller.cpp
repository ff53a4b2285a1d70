/*
 * Passes requests to a QWindow and turns its state changes into separate signals for maximising
 * and full screen. Requests only act on the window; the signals follow from windowStateChanged, so
 * changes made by the user or the system are reported the same way. lastState_ holds the flags of
 * the previous report and decides which signals fire.
 */
#include "core/platform/desktop_window_controller.h"

namespace pellbrook {

WindowManagerDesktopWindowController::WindowManagerDesktopWindowController(QWindow* window, QObject* parent)
    : DesktopWindowController(parent), window_(window), lastState_(window ? window->windowStates() : Qt::WindowStates{}) {
  if (window) {
    connect(window, &QWindow::windowStateChanged, this, &WindowManagerDesktopWindowController::onWindowStateChanged);
  }
}

void WindowManagerDesktopWindowController::onWindowStateChanged(Qt::WindowState) {
  if (!window_) return;
  // The signal's argument names one state, while windowStates() holds all flags: going from
  // maximized to maximized plus full screen emits only enteredFullScreen().
  const Qt::WindowStates now = window_->windowStates();
  const bool wasMaximized = lastState_.testFlag(Qt::WindowMaximized);
  const bool wasFullScreen = lastState_.testFlag(Qt::WindowFullScreen);
  // Stored before the emits, so if a slot changes the window state again, that change is compared
  // with the new flags.
  lastState_ = now;
  if (now.testFlag(Qt::WindowFullScreen) != wasFullScreen) {
    if (wasFullScreen) {
      emit leftFullScreen();
    } else {
      emit enteredFullScreen();
    }
  }
  if (now.testFlag(Qt::WindowMaximized) != wasMaximized) {
    if (wasMaximized) {
      emit unmaximized();
    } else {
      emit maximized();
    }
  }
}

QCoro::Task<bool> WindowManagerDesktopWindowController::isMaximized() {
  co_return window_ && window_->windowStates().testFlag(Qt::WindowMaximized);
}

QCoro::Task<bool> WindowManagerDesktopWindowController::isFullScreen() {
  co_return window_ && window_->windowStates().testFlag(Qt::WindowFullScreen);
}

QCoro::Task<> WindowManagerDesktopWindowController::startDragging() {
  if (window_) window_->startSystemMove();
  co_return;
}

QCoro::Task<> WindowManagerDesktopWindowController::startResizing(Qt::Edges edges) {
  if (window_) window_->startSystemResize(edges);
  co_return;
}

QCoro::Task<> WindowManagerDesktopWindowController::close() {
  if (window_) window_->close();
  co_return;
}

QCoro::Task<> WindowManagerDesktopWindowController::maximize() {
  if (window_) window_->showMaximized();
  co_return;
}

QCoro::Task<> WindowManagerDesktopWindowController::unmaximize() {
  // showNormal() also ends full screen; setFullScreen(false) uses the same call.
  if (window_) window_->showNormal();
  co_return;
}

QCoro::Task<> WindowManagerDesktopWindowController::minimize() {
  if (window_) window_->showMinimized();
  co_return;
}

QCoro::Task<> WindowManagerDesktopWindowController::setFullScreen(bool fullScreen) {
  if (!window_) co_return;
  if (fullScreen) {
    window_->showFullScreen();
  } else {
    window_->showNormal();
  }
}

}  // namespace pellbrook
