/*
 * Shows web content in a full-screen desktop window and gives the window back afterwards. start()
 * waits for the route transition; then the Escape filter is installed, the window switched, and
 * only after that the content loaded. The window is restored by leaveFullscreen() while the model
 * lives, or by a coroutine launched from the destructor. That coroutine waits on fullscreenEntry_,
 * which the entering side completes with whether it really switched the window. The model can be
 * destroyed during any wait, so its members are used afterwards only behind a guard.
 */
#include "ui/widgets/web/full_window_web_page_model.h"

#include <QKeyEvent>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

FullWindowWebPageModel::FullWindowWebPageModel(QObject* parent) : WebContentModel(parent) {
  // Single-shot: the toolbar hides once per start, and starting a running timer begins the delay
  // again.
  hideToolbarTimer_.setSingleShot(true);
  hideToolbarTimer_.setInterval(kToolbarHideDelayMs);
  connect(&hideToolbarTimer_, &QTimer::timeout, this, [this] { setFlag(toolbarVisible_, false); });
  hintTimer_.setSingleShot(true);
  hintTimer_.setInterval(kHintMs);
  connect(&hintTimer_, &QTimer::timeout, this, [this] { setFlag(hintVisible_, false); });
}

FullWindowWebPageModel::~FullWindowWebPageModel() {
  hideToolbarTimer_.stop();
  hintTimer_.stop();
  if (keysRegistered_ && window_) window_->removeEventFilter(this);
  disposeView();
  // Give the window back as the page found it, once a running switch is done.
  if (!windowController_ || (!enteringFullscreen_ && !enteredFullscreen_)) return;
  // The coroutine outlives the model, so it captures nothing and gets all it needs as parameters,
  // which are copied into its frame. keepAlive holds a controller the model created itself until
  // the window is restored; one set from outside may vanish, hence the QPointer.
  auto restore = [](QPointer<DesktopWindowController> controller, std::shared_ptr<DesktopWindowController> keepAlive,
                    OneShot<bool> entry, bool wasMaximized) -> QCoro::Task<> {
    auto wait = entry.wait(std::chrono::milliseconds(-1));
    const std::optional<bool> entered = co_await wait;
    // False means the window was full screen already or the switch did not happen, so there is
    // nothing to undo.
    if (!entered.value_or(false) || !controller) co_return;
    try {
      auto full = controller->isFullScreen();
      const bool inFullScreen = co_await std::move(full);
      // The user may have left full screen in the meantime, so the present state is asked for
      // first.
      if (inFullScreen && controller) {
        auto leaving = controller->setFullScreen(false);
        co_await std::move(leaving);
      }
      // Maximizing comes after leaving full screen, in the reverse order of entering.
      if (wasMaximized && controller) {
        auto maximizing = controller->maximize();
        co_await std::move(maximizing);
      }
    } catch (const std::exception& e) {
      LogUtils::log(QStringLiteral("⚠️ 恢复 Windows 窗口状态失败: ") + pellbrook::errorText(e));
    }
  };
  launch(restore(windowController_, ownController_, fullscreenEntry_, wasMaximized_), QStringLiteral("恢复窗口"));
}

void FullWindowWebPageModel::setShowMockExamClose(bool show) {
  if (showMockExamClose_ == show) return;
  showMockExamClose_ = show;
  emit argumentsChanged();
}

void FullWindowWebPageModel::setWindow(QQuickWindow* window) {
  if (window_ == window) return;
  window_ = window;
  // A controller set beforehand through setWindowController() takes precedence, and none is
  // created then.
  if (window && !windowController_) {
    ownController_ = std::make_shared<WindowManagerDesktopWindowController>(window);
    windowController_ = ownController_.get();
  }
  emit windowChanged();
}

void FullWindowWebPageModel::setWindowController(DesktopWindowController* controller) {
  windowController_ = controller;
}

void FullWindowWebPageModel::setFlag(bool& flag, bool value) {
  if (flag == value) return;
  flag = value;
  emit changed();
}

void FullWindowWebPageModel::start() {
  // Later calls do nothing, so the window is switched and the content loaded once per page.
  if (started_) return;
  started_ = true;
  QPointer<FullWindowWebPageModel> self(this);
  scheduleAfterRouteTransition(this, [self]() -> QCoro::Task<> {
    if (!self) co_return;
    auto open = self->openAfterTransition();
    co_await std::move(open);
  });
}

QCoro::Task<> FullWindowWebPageModel::openAfterTransition() {
  auto alive = guardOf(this);
  if (window_ && !keysRegistered_) {
    window_->installEventFilter(this);
    keysRegistered_ = true;
  }
  auto entering = enterFullscreen();
  co_await std::move(entering);
  if (!alive) co_return;
  auto loading = loadContent();
  co_await std::move(loading);
}

QCoro::Task<> FullWindowWebPageModel::enterFullscreen() {
  auto alive = guardOf(this);
  // A local copy, so that the entry can still be completed when the model is destroyed during the
  // switch.
  auto entry = fullscreenEntry_;
  QPointer<DesktopWindowController> controller = windowController_;
  enteringFullscreen_ = true;
  bool switched = false;
  try {
    if (controller) {
      auto maximized = controller->isMaximized();
      const bool wasMaximized = co_await std::move(maximized);
      // Stored before the switch begins. Whenever the entry reports true, the destructor has
      // therefore copied the state the window had before.
      if (alive) wasMaximized_ = wasMaximized;
      auto full = controller->isFullScreen();
      const bool alreadyFull = co_await std::move(full);
      // If the page was closed during the two queries, the window is left alone.
      if (alive && controller && !alreadyFull) {
        auto switching = controller->setFullScreen(true);
        co_await std::move(switching);
        switched = true;
        if (alive) enteredFullscreen_ = true;
      }
    }
    // isFullscreen_ becomes true even without a controller or when the window was full screen
    // before, since it steers Escape and the closing path. enteredFullscreen_ records only a
    // switch made here.
    if (alive) {
      isFullscreen_ = true;
      hintVisible_ = true;
      emit changed();
      hintTimer_.start();
    }
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ 进入 Windows 全屏失败: ") + pellbrook::errorText(e));
  }
  // Reached after a failed switch too, because the exception is caught above; the entry then
  // completes with false and no waiter is left hanging.
  if (alive) enteringFullscreen_ = false;
  // Whoever restores the window waits for this, and restores only what we switched.
  entry.complete(switched);
}

QCoro::Task<> FullWindowWebPageModel::leaveFullscreen() {
  auto alive = guardOf(this);
  QPointer<DesktopWindowController> controller = windowController_;
  // Copied before the first wait, after which the member may no longer exist.
  const bool wasMaximized = wasMaximized_;
  try {
    if (controller) {
      auto full = controller->isFullScreen();
      if (co_await std::move(full) && controller) {
        auto leaving = controller->setFullScreen(false);
        co_await std::move(leaving);
      }
      if (wasMaximized && controller) {
        auto maximizing = controller->maximize();
        co_await std::move(maximizing);
      }
    }
    if (alive) {
      isFullscreen_ = false;
      toolbarVisible_ = false;
      emit changed();
    }
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ 退出 Windows 全屏失败: ") + pellbrook::errorText(e));
  }
}

bool FullWindowWebPageModel::eventFilter(QObject* watched, QEvent* event) {
  // Escape is consumed only in full screen; at other times it goes on to the base class.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && isFullscreen_) {
    exitFullscreen();
    return true;
  }
  return WebContentModel::eventFilter(watched, event);
}

void FullWindowWebPageModel::showToolbar() {
  // Stops a hide scheduled earlier, which would otherwise take away the toolbar just shown.
  hideToolbarTimer_.stop();
  setFlag(toolbarVisible_, true);
}

void FullWindowWebPageModel::scheduleHideToolbar() { hideToolbarTimer_.start(); }

void FullWindowWebPageModel::exitFullscreen() { launch(leaveFullscreen(), QStringLiteral("退出全屏")); }

QCoro::Task<> FullWindowWebPageModel::closeAfterLeavingFullscreen() {
  auto alive = guardOf(this);
  auto leaving = leaveFullscreen();
  co_await std::move(leaving);
  // The page also closes when the window could not be restored, since leaveFullscreen() logs that
  // failure and does not throw it on.
  if (alive) emit leave();
}

void FullWindowWebPageModel::closePage() { launch(closeAfterLeavingFullscreen(), QStringLiteral("关闭网页")); }

void FullWindowWebPageModel::closeMockExamPage() {
  // In a normal window the page leaves at once. Going through closePage() would maximize the
  // window again if it had been maximized at the start.
  if (isFullscreen_) {
    closePage();
  } else {
    emit leave();
  }
}

}  // namespace pellbrook
