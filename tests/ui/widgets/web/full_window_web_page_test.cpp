// The full-window page's window handling, against a scripted window manager;
// the web view itself is made to fail so that no web engine runs here.
#include "ui/widgets/web/full_window_web_page_model.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/errors/app_error.h"
#include "core/platform/web_view/web_views.h"
#include "support/fake_window_controller.h"
#include "support/wait.h"

using namespace pellbrook;

namespace {

// Gives each test its own window and scripted window manager, and replaces the web view factory
// with one that fails. The factory is shared by the whole process, so it is reset before and after
// each test.
class HorizontalPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WebViews::reset();
    WebViews::setFactory([](QQmlEngine*, WebViewOptions) -> QCoro::Task<std::shared_ptr<WebViewController>> {
      throw PlatformError(QStringLiteral("webview_unavailable"), QStringLiteral("no engine in this test"));
      // Never reached, but the co_return makes the lambda a coroutine. The exception is then
      // stored in the task and surfaces when that is awaited; without this line it would be thrown
      // straight out of the factory call.
      co_return std::shared_ptr<WebViewController>{};
    });
  }
  void TearDown() override { WebViews::reset(); }

  // Start runs last, once the controller, window and address are set. Waiting for the status to
  // leave "loading" means that callers get a page whose opening attempt, including the failed web
  // view, is over.
  std::unique_ptr<FullWindowWebPageModel> openPage() {
    auto page = std::make_unique<FullWindowWebPageModel>();
    page->setWindowController(&windowManager);
    page->setWindow(&window);
    page->setUrl(QStringLiteral("https://example.com/practice"));
    page->start();
    EXPECT_TRUE(test::waitUntil([&] { return page->status() != "loading"; }));
    return page;
  }
  // Sends the key to the window, as a real key press would arrive, and waits for a new full-screen
  // call. Set callsBefore to the current count first, or the call made on opening would already
  // satisfy the wait.
  bool pressEscape() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    return press.isAccepted() && test::waitUntil([&] { return windowManager.fullScreenCalls > callsBefore; });
  }

  QQuickWindow window;
  test::FakeWindowController windowManager;
  int callsBefore = 0;
};

TEST_F(HorizontalPageTest, OpensInFullScreenAndEscRestoresAMaximisedWindowOnce) {
  // Set before the page opens, so that the page can note the maximised state it must bring back
  // later.
  windowManager.isMax = true;
  auto page = openPage();
  EXPECT_TRUE(windowManager.isFull);
  EXPECT_TRUE(page->isFullscreen());
  EXPECT_TRUE(page->enteredFullscreen());
  EXPECT_EQ(page->errorText(), "内容暂时无法打开，请稍后重试。") << "the web view could not be made";
  EXPECT_TRUE(page->hintVisible());
  EXPECT_TRUE(test::waitUntil([&] { return !page->hintVisible(); })) << "the hint goes after a second";

  callsBefore = windowManager.fullScreenCalls;
  ASSERT_TRUE(pressEscape());
  ASSERT_TRUE(test::waitUntil([&] { return !page->isFullscreen(); }));
  EXPECT_FALSE(windowManager.isFull);
  EXPECT_TRUE(windowManager.isMax) << "maximised again";

  const int calls = windowManager.fullScreenCalls;
  QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  again.ignore();
  // The page is no longer in full screen, so this key press must not reach the window manager; the
  // call count taken above has to stay the same.
  QCoreApplication::sendEvent(&window, &again);
  QCoreApplication::processEvents();
  EXPECT_EQ(windowManager.fullScreenCalls, calls) << "a second Esc does nothing";
}

TEST_F(HorizontalPageTest, ClosingRestoresOnlyAWindowThePageSwitched) {
  {
    windowManager.isMax = true;
    auto page = openPage();
    ASSERT_TRUE(windowManager.isFull);
  }
  // The page is destroyed at the end of the block, but the restore it starts runs asynchronously,
  // so the window state is waited for.
  ASSERT_TRUE(test::waitUntil([&] { return !windowManager.isFull; }));
  EXPECT_TRUE(windowManager.isMax);

  windowManager.isFull = true;  // already in full screen when the page opens
  windowManager.isMax = false;
  {
    auto page = openPage();
    EXPECT_FALSE(page->enteredFullscreen());
    EXPECT_TRUE(page->isFullscreen());
  }
  // Here the wait is meant to run out: 300 ms pass without the window leaving full screen.
  EXPECT_FALSE(test::waitUntil([&] { return !windowManager.isFull; }, std::chrono::milliseconds(300)))
      << "left as the page found it";
}

TEST_F(HorizontalPageTest, TheToolbarHides1200MsAfterThePointerLeavesUnlessItComesBack) {
  auto page = openPage();
  page->showToolbar();
  EXPECT_TRUE(page->toolbarVisible());
  page->scheduleHideToolbar();
  EXPECT_TRUE(page->toolbarVisible()) << "not at once";
  page->showToolbar();  // the pointer is back
  // Waiting 1500 ms goes past the 1200 ms delay, so a hide that showToolbar had failed to cancel
  // would be caught.
  EXPECT_FALSE(test::waitUntil([&] { return !page->toolbarVisible(); }, std::chrono::milliseconds(1500)));
  page->scheduleHideToolbar();
  EXPECT_TRUE(test::waitUntil([&] { return !page->toolbarVisible(); }, std::chrono::milliseconds(3000)));
}

TEST_F(HorizontalPageTest, CloseLeavesFullScreenFirstThenThePage) {
  auto page = openPage();
  // The spy is connected before closing, so that the signal can't be missed.
  QSignalSpy leaves(page.get(), &FullWindowWebPageModel::leave);
  page->closePage();
  // By the time the page asks to leave, full screen must already be over; both flags are read
  // straight after the signal, without further waiting.
  ASSERT_TRUE(test::waitUntil([&] { return leaves.count() == 1; }));
  EXPECT_FALSE(windowManager.isFull);
  EXPECT_FALSE(page->isFullscreen());

  // The mock-exam close button closes a windowed page at once.
  page->closeMockExamPage();
  // Read without a wait, since a page that is no longer in full screen has nothing to restore and
  // signals directly.
  EXPECT_EQ(leaves.count(), 2);
}

TEST_F(HorizontalPageTest, AWindowManagerFailureLeavesThePageUsable) {
  // The refused switch must be swallowed by the page: it reports neither flag, and start still
  // goes on to the content.
  windowManager.failFullScreen = true;
  auto page = openPage();
  EXPECT_FALSE(page->isFullscreen());
  EXPECT_FALSE(page->enteredFullscreen());
  EXPECT_NE(page->status(), "loading") << "the content still loads";
}

}  // namespace
