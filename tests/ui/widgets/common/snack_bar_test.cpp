// Snack bars: a failure looks apart from an information, and a message never
// covers the control the user pressed or activated to cause it.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"
#include "support/wait.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/common/snack_bar_placement.h"

namespace pellbrook {
namespace {

// Tests the placement as plain geometry, without a window: the area, the bar's size, a margin of
// 16 and the rectangle to keep clear go in, and the bar's top left corner comes out.
TEST(SnackBarPosition, BottomCentreUnlessThatCoversTheCause) {
  const QRectF area(0, 0, 800, 600);
  const QSizeF bar(400, 50);
  struct Case {
    const char* what;
    std::optional<QRectF> avoid;
    QPointF expected;
  };
  // The normal place is x = (800 - 400) / 2 = 200 and y = 600 - 50 - 16 = 534. The cause beside
  // the bar starts at x 620, past the bar's right edge at 600, so nothing moves. Around a covered
  // cause the gap is 8: above the submit button 520 - 8 - 50 = 462, below the tall one 30 + 500 +
  // 8 = 538. In the last case below would be 578 and end at 628, outside the area, so the bar goes
  // to 8 from the top.
  const Case cases[] = {
      {"no cause", std::nullopt, {200, 534}},
      {"a cause elsewhere", QRectF(20, 100, 100, 40), {200, 534}},
      {"a cause beside the bar", QRectF(620, 540, 100, 40), {200, 534}},
      {"a submit button at the bottom: just above it", QRectF(150, 520, 500, 52), {200, 462}},
      {"a tall cause from near the top: just below it", QRectF(0, 30, 800, 500), {200, 538}},
      {"no room above or below: the top", QRectF(0, 30, 800, 540), {200, 8}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(snackBarPosition(area, bar, 16, c.avoid), c.expected) << c.what;
  }
}

// Opens a window whose button shows a snack bar when clicked. The button has the same rectangle as
// the submit case above, so a bar in its normal place would cover it. The failure property is read
// at each click, which lets a test switch the kind of message.
class SnackBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    configureQmlEngine(engine);
    std::string error;
    window = test::showQmlWindow(engine, R"(
      import QtQuick
      import QtQuick.Window
      import Pellbrook
      Window {
        id: window
        width: 800; height: 600; visible: true
        property bool failure: true
        FilledButton {
          objectName: "submit"
          x: 150; y: 520; width: 500; height: 52
          text: "提交"
          onClicked: snack.show("操作失败，请稍后重试", 4000, window.failure)
        }
        SnackBar { id: snack; objectName: "snack" }
      })", &error);
    ASSERT_TRUE(window) << error;
    button = test::findQuickItem(window->contentItem(), "submit");
    ASSERT_TRUE(button);
  }

  // The popup, once open; it stands in the window's content item.
  QObject* shownBar() const {
    // A popup is not an item in the visual tree, so it is looked up as a QObject by name. It
    // counts as opened only once its enter transition is over.
    QObject* bar = window->findChild<QObject*>("snack");
    return bar && bar->property("opened").toBool() ? bar : nullptr;
  }
  // A popup's position is relative to its parent, here the content item at the window's origin, so
  // it can be compared with scene rectangles.
  static QRectF barRect(QObject* bar) {
    return {bar->property("x").toReal(), bar->property("y").toReal(), bar->property("width").toReal(),
            bar->property("height").toReal()};
  }
  QRectF sceneRect(QQuickItem* item) const { return item->mapRectToScene(item->boundingRect()); }
  static QQuickItem* icon(QObject* bar) {
    return test::findQuickItem(bar->property("contentItem").value<QQuickItem*>(), "snack-bar-icon");
  }
  static QColor background(QObject* bar) {
    return bar->property("background").value<QQuickItem*>()->property("color").value<QColor>();
  }

  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* button = nullptr;
};

TEST_F(SnackBarTest, AFailureOnAPressedButtonShowsAboveItInItsOwnLook) {
  // The button's centre: 150 + 500 / 2 = 400 and 520 + 52 / 2 = 546.
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(400, 546));
  QObject* bar = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (bar = shownBar()) != nullptr; }));
  // Polled and not read once, so the bar may still be settling into its place.
  EXPECT_TRUE(test::waitUntil([&] { return !barRect(bar).intersects(sceneRect(button)); }))
      << "bar " << barRect(bar).top() << ".." << barRect(bar).bottom();
  ASSERT_TRUE(icon(bar));
  EXPECT_EQ(icon(bar)->property("name").toString(), "error_outline");
  const QColor failureBackground = background(bar);
  EXPECT_EQ(failureBackground, AppTheme::instance().failureSnackBackground());

  // An information: the accent colour and another mark.
  window->setProperty("failure", false);
  // The first bar may still be up, and the click only gets through because that bar does not lie
  // over the button. The wait is for the icon, since an open bar alone would not prove that the
  // new message is shown.
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(400, 546));
  ASSERT_TRUE(test::waitUntil([&] { return icon(bar)->property("name").toString() == "info_outline"; }));
  EXPECT_EQ(background(bar), AppTheme::instance().snackBarBackground());
  EXPECT_NE(background(bar), failureBackground);
}

TEST_F(SnackBarTest, AButtonActivatedByKeyIsNotCoveredEither) {
  // No mouse is involved, so there is no press position to go by; the bar has to keep clear of the
  // button that was activated by key.
  button->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(window.get(), Qt::Key_Return);
  QObject* bar = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (bar = shownBar()) != nullptr; })) << "Enter presses a kit button";
  EXPECT_TRUE(test::waitUntil([&] { return !barRect(bar).intersects(sceneRect(button)); }));
}

}  // namespace
}  // namespace pellbrook
