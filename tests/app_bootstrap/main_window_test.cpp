// The window as QML builds it: placeholder, retry button, then the app root.
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

#include "app_bootstrap/startup_host.h"
#include "app_restart/debug_actions.h"
#include "app_restart/restart_app.h"
#include "core/platform/desktop_platform.h"
#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"
#include "support/temp_data_folder.h"
#include "support/wait.h"

using namespace pellbrook;

namespace {

QQuickItem* findItem(QQuickWindow* window, const char* name) {
  return test::findQuickItem(window->contentItem(), QString::fromLatin1(name));
}

TEST(MainWindow, ShowsThePlaceholderThenRetryThenTheAppRoot) {
  test::TempDataFolder folder;
  // The start-up step below reads this flag by reference, so one set of steps fails on the first
  // run and succeeds once the test clears the flag, without building a second host.
  bool failEndpoint = true;
  StartupSteps steps = StartupSteps::defaults();
  steps.initializeApiEndpoint = [&]() -> QCoro::Task<> {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    if (failEndpoint) throw ServiceError("endpoint unavailable");
  };
  StartupHost host(steps, eventLoopFrameScheduler());
  StartupHost::setInstance(&host);

  QQmlApplicationEngine engine;
  configureQmlEngine(engine);
  engine.load(QUrl(QStringLiteral("qrc:/Pellbrook/app_bootstrap/Main.qml")));
  ASSERT_FALSE(engine.rootObjects().isEmpty());
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->title(), "青岚题库");
  initDesktopWindow(window);
  EXPECT_EQ(window->size(), QSize(800, 800));
  EXPECT_EQ(window->minimumSize(), QSize(800, 600));

  EXPECT_NE(findItem(window, "desktopStartup"), nullptr);
  EXPECT_EQ(findItem(window, "startupRetryButton"), nullptr) << "the placeholder is empty before a failure";

  // This wait returns normally although the endpoint step throws; the failure shows up as the
  // retry button and not as an exception here.
  test::waitFor(host.prepareApplication());
  auto* retry = findItem(window, "startupRetryButton");
  ASSERT_NE(retry, nullptr);
  EXPECT_TRUE(retry->isVisible());

  failEndpoint = false;
  // The signal is invoked by name through the meta-object, so the press needs neither a C++ button
  // type nor a mouse event at the right position.
  QMetaObject::invokeMethod(retry, "clicked");
  ASSERT_TRUE(test::waitUntil([&] { return findItem(window, "appRoot") != nullptr; }));
  EXPECT_EQ(findItem(window, "desktopStartup"), nullptr) << "the placeholder is gone for good";

  // The debug action's restart swaps the root for a new one on the first route.
  QPointer<QQuickItem> firstRoot = findItem(window, "appRoot");
  // Holding the shared pointer keeps the first container alive past the restart, so it can still
  // be compared with the new one and asked whether it was disposed.
  auto firstContainer = host.bootstrap()->sharedContainer();
  host.bootstrap()->router()->go("/profile/settings");
  DebugActions actions;
  actions.restartApp();
  EXPECT_EQ(host.bootstrap()->generation(), 0) << "from the event loop, not inside the key handler";
  // A QPointer turns null when its object is destroyed, so this waits for the old root to be
  // deleted, not just hidden.
  ASSERT_TRUE(test::waitUntil([&] { return firstRoot.isNull(); }));
  EXPECT_NE(findItem(window, "appRoot"), nullptr);
  EXPECT_EQ(host.bootstrap()->generation(), 1);
  EXPECT_NE(host.bootstrap()->sharedContainer(), firstContainer);
  EXPECT_EQ(host.bootstrap()->router()->location(), "/home");
  EXPECT_TRUE(test::waitUntil([&] { return firstContainer->isDisposed(); }));

  // The window goes while the host is still registered, and the registration is cleared before the
  // local host leaves scope, so the global pointer never outlives it.
  delete window;
  StartupHost::setInstance(nullptr);
}

}  // namespace
