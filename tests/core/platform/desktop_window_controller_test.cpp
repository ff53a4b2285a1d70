/*
 * Checks window set-up and the controller that turns a window's state changes into signals, using
 * real Qt Quick windows. Commands return tasks that are awaited, while the signals are polled for
 * separately, since a state change may be reported after the command ends. The last case destroys
 * the window first and expects queries and commands to complete all the same.
 */
#include "core/platform/desktop_window_controller.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "core/platform/desktop_platform.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

TEST(DesktopWindow, OptionsHideTheSystemTitleBar) {
  QQuickWindow window;
  // Starts maximized on purpose, so the check below shows that set-up clears an earlier state.
  window.setWindowState(Qt::WindowMaximized);
  initDesktopWindow(&window);
  EXPECT_TRUE(window.flags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(window.size(), QSize(800, 800));
  EXPECT_EQ(window.minimumSize(), QSize(800, 600));
  EXPECT_EQ(window.title(), QStringLiteral("青岚题库"));
  EXPECT_FALSE(window.windowStates().testFlag(Qt::WindowMaximized));
  EXPECT_TRUE(window.isVisible());
}

TEST(WindowManagerDesktopWindowController, ReportsStateChangesAsEvents) {
  QQuickWindow window;
  window.show();
  WindowManagerDesktopWindowController controller(&window);
  QSignalSpy maximized(&controller, &DesktopWindowController::maximized);
  QSignalSpy unmaximized(&controller, &DesktopWindowController::unmaximized);
  QSignalSpy enteredFullScreen(&controller, &DesktopWindowController::enteredFullScreen);
  QSignalSpy leftFullScreen(&controller, &DesktopWindowController::leftFullScreen);

  test::waitFor(controller.maximize());
  ASSERT_TRUE(test::waitUntil([&] { return maximized.count() == 1; }));
  EXPECT_TRUE(test::waitFor(controller.isMaximized()));
  test::waitFor(controller.unmaximize());
  ASSERT_TRUE(test::waitUntil([&] { return unmaximized.count() == 1; }));
  EXPECT_FALSE(test::waitFor(controller.isMaximized()));

  // Changed on the window itself, not through the controller, which must still notice and report
  // it.
  window.showFullScreen();
  ASSERT_TRUE(test::waitUntil([&] { return enteredFullScreen.count() == 1; }));
  EXPECT_TRUE(test::waitFor(controller.isFullScreen()));
  window.showNormal();
  ASSERT_TRUE(test::waitUntil([&] { return leftFullScreen.count() == 1; }));
}

TEST(WindowManagerDesktopWindowController, AWindowThatWentAwayIsIgnored) {
  auto window = std::make_unique<QQuickWindow>();
  WindowManagerDesktopWindowController controller(window.get());
  // The controller does not own the window; from here queries answer false and commands finish
  // without effect.
  window.reset();
  EXPECT_FALSE(test::waitFor(controller.isMaximized()));
  EXPECT_FALSE(test::waitFor(controller.isFullScreen()));
  test::waitFor(controller.maximize());
  test::waitFor(controller.close());
}

}  // namespace
}  // namespace pellbrook
