/*
 * Checks the model behind the custom window frame against a scripted window controller. State
 * flows in from an initial read and then from the controller's signals; commands flow out as calls
 * that the fake counts. Toggling is asynchronous and guarded, so the fake can hold a maximise open
 * or make it fail to show what happens in between.
 */
#include "ui/widgets/window/desktop_window_frame_model.h"

#include <QQuickWindow>
#include <QScreen>

#include <QCoro/QCoroSignal>
#include <gtest/gtest.h>

#include "support/fake_window_controller.h"
#include "support/wait.h"

namespace pellbrook {
namespace {
using test::FakeWindowController;

TEST(DesktopWindowFrameModel, ReadsTheWindowStateAndFollowsItsEvents) {
  FakeWindowController controller;
  controller.isMax = true;
  DesktopWindowFrameModel frame;
  frame.setController(&controller);
  // The first state is read asynchronously, so it is waited for; the signals further down take
  // effect within the emit and need no wait.
  ASSERT_TRUE(test::waitUntil([&] { return frame.maximized(); }));
  EXPECT_FALSE(frame.fullScreen());

  emit controller.unmaximized();
  EXPECT_FALSE(frame.maximized());
  emit controller.maximized();  // maximised by the system
  EXPECT_TRUE(frame.maximized());
  emit controller.enteredFullScreen();
  EXPECT_TRUE(frame.fullScreen());
  emit controller.leftFullScreen();
  EXPECT_FALSE(frame.fullScreen());
}

// A full-screen state the system took without growing the window (no window
// manager) leaves the title bar, and with it the window's buttons, in place.
TEST(DesktopWindowFrameModel, FullScreenCountsOnlyOnceTheWindowCoversItsScreen) {
  QQuickWindow window;
  const QRect screen = window.screen()->geometry();
  // Leaves 40 pixels free on each side, so the window clearly doesn't cover its screen.
  window.setGeometry(screen.adjusted(40, 40, -40, -40));
  FakeWindowController controller;
  DesktopWindowFrameModel frame;
  frame.setWindow(&window);
  frame.setController(&controller);
  // Lets the controller's initial state arrive first, so it can't overwrite what the signal sets.
  QCoreApplication::processEvents();

  emit controller.enteredFullScreen();
  EXPECT_FALSE(frame.fullScreen()) << "the window still has its own size";
  window.setGeometry(screen);
  // No second signal is sent: the model has to remember the full-screen state and look again when
  // the window's size changes.
  EXPECT_TRUE(test::waitUntil([&] { return frame.fullScreen(); }));
  emit controller.leftFullScreen();
  EXPECT_FALSE(frame.fullScreen());
}

TEST(DesktopWindowFrameModel, ASecondToggleWhileOneRunsIsIgnored) {
  FakeWindowController controller;
  // Keeps the maximise call pending until finishMaximize, which leaves the toggle open long enough
  // for a second request.
  controller.holdMaximize = true;
  DesktopWindowFrameModel frame;
  frame.setController(&controller);
  QCoreApplication::processEvents();

  frame.requestToggleMaximize();  // double-click
  ASSERT_TRUE(test::waitUntil([&] { return controller.maximizeCalls == 1; }));
  EXPECT_TRUE(frame.toggling());
  frame.requestToggleMaximize();  // a second double-click during the toggle
  QCoreApplication::processEvents();
  // The second request is dropped and not queued: neither a further maximise nor a restore is
  // sent.
  EXPECT_EQ(controller.maximizeCalls, 1);
  EXPECT_EQ(controller.unmaximizeCalls, 0);

  controller.finishMaximize();
  ASSERT_TRUE(test::waitUntil([&] { return !frame.toggling(); }));
  EXPECT_TRUE(frame.maximized());

  frame.requestToggleMaximize();  // now it restores
  ASSERT_TRUE(test::waitUntil([&] { return controller.unmaximizeCalls == 1; }));
  ASSERT_TRUE(test::waitUntil([&] { return !frame.maximized(); }));
}

TEST(DesktopWindowFrameModel, AFailedToggleClearsTheGuardAndPassesTheFailureOn) {
  FakeWindowController controller;
  controller.failMaximize = true;
  DesktopWindowFrameModel frame;
  frame.setController(&controller);
  // The failure reaches whoever awaits the toggle, but the guard must be released on that path
  // too, or the window could not be toggled again.
  EXPECT_THROW(test::waitFor(frame.toggleMaximize()), std::runtime_error);
  EXPECT_FALSE(frame.toggling());
  EXPECT_FALSE(frame.maximized());
  controller.failMaximize = false;
  test::waitFor(frame.toggleMaximize());
  // The failed attempt is counted as well, so two calls prove that the second toggle got through.
  EXPECT_EQ(controller.maximizeCalls, 2);
  EXPECT_TRUE(frame.maximized());
}

TEST(DesktopWindowFrameModel, ButtonsReachTheWindowManager) {
  FakeWindowController controller;
  DesktopWindowFrameModel frame;
  frame.setController(&controller);
  frame.minimize();
  frame.close();
  frame.startDragging();
  frame.startResizing(Qt::BottomEdge | Qt::RightEdge);
  // The commands return nothing to wait on, so the event loop is run once before the fake's
  // counters are read.
  QCoreApplication::processEvents();
  EXPECT_EQ(controller.minimizeCalls, 1);
  EXPECT_EQ(controller.closeCalls, 1);
  EXPECT_EQ(controller.dragCalls, 1);
  // The combined edges must arrive unchanged, as a corner drag resizes in both directions.
  EXPECT_EQ(controller.resizedFrom, Qt::BottomEdge | Qt::RightEdge);
}

}  // namespace
}  // namespace pellbrook

