// The kit's refresh: a click on the app bar's "刷新" and F5 run the page
// model's refresh (or its retry, for a model without one); neither runs while
// it is busy, nor F5 while it is not shown.
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

// Shows one visible and one hidden RefreshButton, each with its own model that counts calls in QML
// properties. The tests send real mouse and key events to the window and then read those counts,
// so the whole path from input to model is covered.
class RefreshButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    configureQmlEngine(engine);
    std::string error;
    window = test::showQmlWindow(engine, R"(
      import QtQuick
      import QtQuick.Window
      import Pellbrook
      Window {
        width: 400; height: 200; visible: true
        property alias withRefresh: withRefresh
        property alias withRetry: withRetry
        property alias button: button
        property alias retryButton: retryButton
        QtObject {
          id: withRefresh
          property int refreshed: 0
          property int retried: 0
          function refresh() { refreshed++ }
          function retry() { retried++ }
        }
        QtObject {
          id: withRetry
          property int retried: 0
          function retry() { retried++ }
        }
        Row {
          RefreshButton { id: button; target: withRefresh }
          RefreshButton { id: retryButton; target: withRetry; visible: false }
        }
      })", &error);
    // A fatal failure in SetUp keeps the test body from running, so the tests may use the window
    // and the pointers below without checking them.
    ASSERT_TRUE(window) << error;
    button = window->property("button").value<QQuickItem*>();
    retryButton = window->property("retryButton").value<QQuickItem*>();
    withRefresh = window->property("withRefresh").value<QObject*>();
    withRetry = window->property("withRetry").value<QObject*>();
  }
  // The event goes to the window, not to the item, so the item's centre is mapped to scene
  // coordinates first.
  void click(QQuickItem* item) {
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
  }
  // Events still queued after the key press are handled here, so a count read next is up to date.
  void f5() {
    QTest::keyClick(window.get(), Qt::Key_F5);
    QCoreApplication::processEvents();
  }
  // An unknown property name also reads as 0, so the name must match the QML exactly when 0 is the
  // expected count.
  int count(QObject* o, const char* name) const { return o->property(name).toInt(); }

  // Declared before the window so that it is destroyed after it; the window's QML objects need a
  // living engine. The pointers below belong to the window.
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* button = nullptr;
  QQuickItem* retryButton = nullptr;
  QObject* withRefresh = nullptr;
  QObject* withRetry = nullptr;
};

TEST_F(RefreshButtonTest, AClickAndF5RunThePagesRefresh) {
  EXPECT_EQ(button->property("label").toString(), "刷新");
  click(button);
  EXPECT_EQ(count(withRefresh, "refreshed"), 1);
  f5();
  EXPECT_EQ(count(withRefresh, "refreshed"), 2);
  // This model offers both functions, so the zero shows that refresh is preferred over retry.
  EXPECT_EQ(count(withRefresh, "retried"), 0) << "refresh, not the error view's retry";
}

TEST_F(RefreshButtonTest, NothingRunsWhileBusyAndF5OnlyWhileShown) {
  button->setProperty("busy", true);
  click(button);
  f5();
  EXPECT_EQ(count(withRefresh, "refreshed"), 0) << "busy: no second refresh";
  button->setProperty("busy", false);

  // A model without refresh() loads again as "重试" does; a hidden button takes no F5.
  button->setVisible(false);
  // Both buttons are hidden at this point, so neither count may move.
  f5();
  EXPECT_EQ(count(withRefresh, "refreshed"), 0);
  EXPECT_EQ(count(withRetry, "retried"), 0);
  // Now only the button of the model without refresh() is shown. F5 must reach it and fall back to
  // retry, while the hidden button's model stays at 0.
  retryButton->setVisible(true);
  f5();
  EXPECT_EQ(count(withRetry, "retried"), 1);
  EXPECT_EQ(count(withRefresh, "refreshed"), 0);
}

}  // namespace
}  // namespace pellbrook
