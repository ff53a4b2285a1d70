/*
 * Drives the QML window frame inside a real QQuickWindow and checks its layout, visibility, button
 * labels and colours. The fixture builds the scene, hangs it in the window and gives the frame's
 * model a controller that does nothing. The tests then emit the controller's signals, as the
 * system would, or move the mouse, and read the result back from the items' properties. Where a
 * change may take time to show, they wait for it before they check further.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "core/platform/qml_engine_setup.h"
#include "support/wait.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/window/desktop_window_frame_model.h"

namespace pellbrook {
namespace {

// Requests end at once and leave the real window alone, so window state reaches the model through
// the signals a test emits. Only close() leaves a trace, in its counter.
class QuietController : public DesktopWindowController {
 public:
  int closes = 0;
  QCoro::Task<bool> isMaximized() override { co_return false; }
  QCoro::Task<bool> isFullScreen() override { co_return false; }
  QCoro::Task<> startDragging() override { co_return; }
  QCoro::Task<> startResizing(Qt::Edges) override { co_return; }
  QCoro::Task<> close() override {
    ++closes;
    co_return;
  }
  QCoro::Task<> maximize() override { co_return; }
  QCoro::Task<> unmaximize() override { co_return; }
  QCoro::Task<> minimize() override { co_return; }
  QCoro::Task<> setFullScreen(bool) override { co_return; }
};

// The action's tooltip is the text the first test looks up as a button label. The page fills the
// overlay, so its top and height show how much room the bars leave.
constexpr const char* kFrameScene = R"(
import QtQuick
import Pellbrook

DesktopWindowFrame {
    width: 800; height: 600
    DesktopWindowOverlay {
        anchors.fill: parent
        actions: [ DesktopWindowAction { icon: "search"; tooltip: "搜索" } ]
        Rectangle { objectName: "page"; anchors.fill: parent; color: "white" }
    }
}
)";

class DesktopWindowFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    configureQmlEngine(engine);
    QQmlComponent component(&engine);
    component.setData(kFrameScene, QUrl(QStringLiteral("qrc:/test/FrameScene.qml")));
    window.resize(800, 600);
    frame = qobject_cast<QQuickItem*>(component.create());
    ASSERT_TRUE(frame) << component.errorString().toStdString();
    frame->setParentItem(window.contentItem());
    // The parent item only places the frame in the scene; this object parent makes the window
    // delete it.
    frame->setParent(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    model = frame->property("model").value<DesktopWindowFrameModel*>();
    ASSERT_TRUE(model);
    model->setController(&controller);
  }
  // The theme is one instance shared by the whole process, so a test that changes it would colour
  // the tests after it.
  void TearDown() override { AppTheme::instance().setData(createAppTheme(kDefaultThemeName)); }
  QQuickItem* find(const QString& name) const { return frame->findChild<QQuickItem*>(name); }
  // Through the visual tree: a repeater's items have no object parent to search.
  static QQuickItem* buttonIn(QQuickItem* item, const QString& label) {
    // An invisible match is passed over, but its children are still searched.
    if (item->property("label").toString() == label && item->isVisible()) return item;
    for (QQuickItem* child : item->childItems()) {
      if (QQuickItem* found = buttonIn(child, label)) return found;
    }
    return nullptr;
  }
  QQuickItem* buttonLabelled(const QString& label) const { return buttonIn(frame, label); }
  qreal sceneY(QQuickItem* item) const { return item->mapToScene(QPointF(0, 0)).y(); }

  // Declared before the window, so it is destroyed after it and outlives the QML items the window
  // owns.
  QQmlEngine engine;
  QQuickWindow window;
  QQuickItem* frame = nullptr;
  DesktopWindowFrameModel* model = nullptr;
  QuietController controller;
};

TEST_F(DesktopWindowFrameTest, OverlayActionsStandLeftOfTheWindowButtons) {
  ASSERT_TRUE(test::waitUntil([&] { return buttonLabelled(QStringLiteral("搜索")) != nullptr; }));
  QQuickItem* action = buttonLabelled(QStringLiteral("搜索"));
  QQuickItem* minimize = find(QStringLiteral("desktop-window-minimize"));
  ASSERT_TRUE(minimize);
  const qreal actionRight = action->mapToScene(QPointF(action->width(), 0)).x();
  const qreal minimizeLeft = minimize->mapToScene(QPointF(0, 0)).x();
  // Both edges are in scene coordinates, whatever the items' parents: an action that ends at x 600
  // needs the minimise button to start at 604.
  EXPECT_DOUBLE_EQ(minimizeLeft - actionRight, 4.0);
}

TEST_F(DesktopWindowFrameTest, FullScreenGivesTheBarsRoomToTheContent) {
  QQuickItem* page = find(QStringLiteral("page"));
  ASSERT_TRUE(page);
  ASSERT_TRUE(test::waitUntil([&] { return sceneY(page) == 40; }));
  // The system takes the state and the window grows over its screen.
  const QRect screen = window.screen()->geometry();
  // The window has to cover the screen before the signal comes; the next test shows that the state
  // alone does not hide the bar.
  window.setGeometry(screen);
  emit controller.enteredFullScreen();
  ASSERT_TRUE(test::waitUntil([&] { return sceneY(page) == 0; }));
  EXPECT_FALSE(find(QStringLiteral("desktop-window-title-bar"))->isVisible());
  // The frame keeps the scene's fixed height of 600 however large the window is, so the page grows
  // from 560 to 600.
  EXPECT_EQ(page->height(), 600);
  emit controller.leftFullScreen();
  ASSERT_TRUE(test::waitUntil([&] { return sceneY(page) == 40; }));
  EXPECT_EQ(page->height(), 560);
}

// A system that takes the full-screen state but leaves the window as it was
// (no window manager) keeps the title bar and its window buttons.
TEST_F(DesktopWindowFrameTest, AFullScreenStateThatDoesNotCoverTheScreenKeepsTheTitleBar) {
  QQuickItem* page = find(QStringLiteral("page"));
  ASSERT_TRUE(page);
  window.setGeometry(window.screen()->geometry().adjusted(40, 40, -40, -40));
  ASSERT_TRUE(test::waitUntil([&] { return sceneY(page) == 40; }));
  emit controller.enteredFullScreen();
  // No change is expected, so there is no condition to wait for; the pause gives a wrong, late
  // change time to show.
  QTest::qWait(100);
  EXPECT_EQ(sceneY(page), 40);
  EXPECT_TRUE(find(QStringLiteral("desktop-window-title-bar"))->isVisible());
  EXPECT_TRUE(find(QStringLiteral("desktop-window-minimize"))->isVisible());
}

TEST_F(DesktopWindowFrameTest, MaximisedFromOutsideTheButtonOffersRestore) {
  QQuickItem* maximize = find(QStringLiteral("desktop-window-maximize"));
  ASSERT_TRUE(maximize);
  EXPECT_EQ(maximize->property("label").toString(), QStringLiteral("最大化"));
  // The label is read straight after the signal without a wait, so the change must arrive within
  // the emit. The controller's isMaximized() still answers false.
  emit controller.maximized();
  EXPECT_EQ(maximize->property("label").toString(), QStringLiteral("还原"));
  emit controller.unmaximized();
  EXPECT_EQ(maximize->property("label").toString(), QStringLiteral("最大化"));
}

TEST_F(DesktopWindowFrameTest, HoveringCloseTurnsItRedWithAWhiteIcon) {
  AppTheme::instance().setData(createAppTheme(QStringLiteral("Yellow")));  // a bar with dark icons
  QQuickItem* close = find(QStringLiteral("desktop-window-close"));
  ASSERT_TRUE(close);
  auto background = close->property("background").value<QQuickItem*>();
  auto icon = close->property("contentItem").value<QQuickItem*>();
  ASSERT_TRUE(background && icon);
  // Seeing the dark icon first proves that the white one below comes from hovering and not from
  // the theme.
  ASSERT_TRUE(test::waitUntil([&] { return icon->property("color").value<QColor>() == QColor(0xFF172033); }));

  const QPoint center = close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint();
  QTest::mouseMove(&window, center);
  ASSERT_TRUE(test::waitUntil([&] { return close->property("hovered").toBool(); }));
  ASSERT_TRUE(test::waitUntil([&] {
    const QColor c = background->property("color").value<QColor>();
    // Alpha must lie between 0.78 and 0.82, so an opaque red fails too.
    return c.red() > 200 && c.green() < 40 && std::abs(c.alphaF() - 0.8) < 0.02;
  }));
  ASSERT_TRUE(test::waitUntil([&] { return icon->property("color").value<QColor>() == QColor(Qt::white); }));

  QTest::mouseClick(&window, Qt::LeftButton, {}, center);
  ASSERT_TRUE(test::waitUntil([&] { return controller.closes == 1; }));
}

}  // namespace
}  // namespace pellbrook
