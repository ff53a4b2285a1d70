/*
 * Follows the state of one window through its controller and passes the title bar's commands on to
 * it. Setting a window makes a controller for it; setting a controller subscribes to its signals
 * and then asks for the current state, since the signals tell only of changes. The reported
 * full-screen state and the window's size meet in updateFullScreen, which runs when either may
 * have changed. Coroutines that wait check that the model still exists before they write to it.
 */
#include "ui/widgets/window/desktop_window_frame_model.h"

#include <QScreen>

#include <utility>

#include "core/async/guard.h"
#include "core/async/launch.h"

namespace pellbrook {

DesktopWindowFrameModel::DesktopWindowFrameModel(QObject* parent)
    : QObject(parent), chrome_(new DesktopWindowChromeModel(this)) {}

// The chrome model is a child object and still alive here. Once disposed, it sends no signal when
// registrars withdraw during the rest of the teardown.
DesktopWindowFrameModel::~DesktopWindowFrameModel() {
  for (const auto& c : listening_) disconnect(c);
  for (const auto& c : watchingWindow_) disconnect(c);
  chrome_->dispose();
}

void DesktopWindowFrameModel::setWindow(QQuickWindow* window) {
  // A null window changes nothing: the earlier window and its controller stay in use.
  if (window_ == window || !window) return;
  for (const auto& c : std::exchange(watchingWindow_, {})) disconnect(c);
  window_ = window;
  for (auto changed : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged}) {
    watchingWindow_ << connect(window, changed, this, [this] { updateFullScreen(); });
  }
  watchingWindow_ << connect(window, &QWindow::screenChanged, this, [this] { updateFullScreen(); });
  // The window must be stored before this call, because setController emits controllerChanged,
  // which also announces the window property.
  setController(new WindowManagerDesktopWindowController(window, this));
}

void DesktopWindowFrameModel::setController(DesktopWindowController* controller) {
  if (controller_ == controller) return;
  for (const auto& c : listening_) disconnect(c);
  listening_.clear();
  controller_ = controller;
  emit controllerChanged();
  if (!controller) return;
  listening_ << connect(controller, &DesktopWindowController::maximized, this, [this] { setMaximized(true); })
             << connect(controller, &DesktopWindowController::unmaximized, this, [this] { setMaximized(false); })
             << connect(controller, &DesktopWindowController::enteredFullScreen, this,
                        [this] { setFullScreenState(true); })
             << connect(controller, &DesktopWindowController::leftFullScreen, this,
                        [this] { setFullScreenState(false); });
  launch(readInitialState(), QStringLiteral("读取窗口状态"));
}

QCoro::Task<> DesktopWindowFrameModel::readInitialState() {
  auto alive = guardOf(this);
  QPointer<DesktopWindowController> controller = controller_;
  // Both questions are put before the first wait, while the controller is known to exist.
  auto maximizedTask = controller->isMaximized();
  auto fullScreenTask = controller->isFullScreen();
  const bool isMaximized = co_await std::move(maximizedTask);
  const bool isFullScreen = co_await std::move(fullScreenTask);
  // If another controller was set during the wait, the answers belong to the earlier one and are
  // dropped.
  if (!alive || controller_ != controller) co_return;
  setMaximized(isMaximized);
  setFullScreenState(isFullScreen);
}

QCoro::Task<> DesktopWindowFrameModel::toggleMaximize() {
  if (toggling_ || !controller_) co_return;
  // Set before the first wait, so a second click in the meantime returns at once.
  setToggling(true);
  auto alive = guardOf(this);
  QPointer<DesktopWindowController> controller = controller_;
  try {
    const bool wasMaximized = co_await controller->isMaximized();
    if (!alive) co_return;
    // The controller can go away during the wait. Throwing takes the path below that clears the
    // guard.
    if (!controller) throw std::runtime_error("the window controller went away");
    if (wasMaximized) {
      co_await controller->unmaximize();
    } else {
      co_await controller->maximize();
    }
    if (!alive) co_return;
    // Taken from the finished command without waiting for the controller's signal. If the signal
    // arrives as well, setMaximized finds the same value and emits nothing.
    setMaximized(!wasMaximized);
  } catch (...) {
    // Without this, a failed call would leave the guard set and block later toggles.
    if (alive) setToggling(false);
    throw;
  }
  setToggling(false);
}

void DesktopWindowFrameModel::requestToggleMaximize() { launch(toggleMaximize(), QStringLiteral("切换最大化")); }

void DesktopWindowFrameModel::minimize() {
  if (controller_) launch(controller_->minimize(), QStringLiteral("最小化窗口"));
}

void DesktopWindowFrameModel::close() {
  if (controller_) launch(controller_->close(), QStringLiteral("关闭窗口"));
}

void DesktopWindowFrameModel::startDragging() {
  if (controller_) launch(controller_->startDragging(), QStringLiteral("拖动窗口"));
}

// The edges come as an integer so that QML can pass a combination: top (1) and left (2) give 3,
// the top left corner.
void DesktopWindowFrameModel::startResizing(int edges) {
  if (controller_) launch(controller_->startResizing(Qt::Edges(edges)), QStringLiteral("调整窗口大小"));
}

void DesktopWindowFrameModel::setMaximized(bool value) {
  if (maximized_ == value) return;
  maximized_ = value;
  emit maximizedChanged();
}

void DesktopWindowFrameModel::setFullScreenState(bool value) {
  fullScreenState_ = value;
  updateFullScreen();
}

bool DesktopWindowFrameModel::coversScreen() const {
  // Without a window (a controller alone) the state decides.
  if (!window_) return true;
  // Both dimensions must reach the screen's, and larger ones count too. A window without a screen
  // covers nothing.
  const QScreen* screen = window_->screen();
  // By size: the window's own position may sit a frame's width off the corner.
  return screen && window_->width() >= screen->geometry().width() && window_->height() >= screen->geometry().height();
}

void DesktopWindowFrameModel::updateFullScreen() {
  // If full screen is reported while the window is still 1280 by 720 on a 1920 by 1080 screen,
  // this stays false. The size signals call it again, and it turns true once both dimensions fit.
  const bool value = fullScreenState_ && coversScreen();
  if (fullScreen_ == value) return;
  fullScreen_ = value;
  emit fullScreenChanged();
}

void DesktopWindowFrameModel::setToggling(bool value) {
  if (toggling_ == value) return;
  toggling_ = value;
  emit togglingChanged();
}

}  // namespace pellbrook
