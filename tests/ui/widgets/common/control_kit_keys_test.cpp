// The control kit by keyboard: every control is reached by Tab in reading
// order, shows its focus ring, and Enter and Space press it; a dialog closes
// with Esc.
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

namespace pellbrook {
namespace {

class ControlKitKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    configureQmlEngine(engine);
    std::string error;
    window = test::showQmlWindow(engine, R"(
      import QtQuick
      import QtQuick.Window
      import QtQuick.Layouts
      import Pellbrook
      Window {
        id: window
        width: 600; height: 700; visible: true
        property var presses: ({})
        function count(name) { const p = presses; p[name] = (p[name] || 0) + 1; presses = p }
        ColumnLayout {
          x: 20; y: 20
          FilledButton { objectName: "filled"; text: "登录"; onClicked: window.count(objectName) }
          FilledButton { objectName: "disabled"; text: "提交"; enabled: false; onClicked: window.count(objectName) }
          SubmitButton { objectName: "submit"; text: "提交"; onClicked: window.count(objectName) }
          TextButton { objectName: "text"; text: "立即注册"; onClicked: window.count(objectName) }
          OutlinedButton { objectName: "outlined"; text: "回看"; onClicked: window.count(objectName) }
          IconButton { objectName: "icon"; iconName: "close"; label: "关闭"; onClicked: window.count(objectName) }
          CardButton {
            objectName: "card"; Layout.preferredWidth: 300
            contentItem: Text { text: "中级 软件设计师" }
            onClicked: window.count(objectName)
          }
          AppSwitch { objectName: "switch"; onToggled: window.count(objectName) }
          AppCheckBox { objectName: "check"; text: "同意"; onToggled: window.count(objectName) }
        }
        AppDialog { objectName: "dialog"; title: "确认删除"; text: "删除后无法找回，请谨慎使用" }
      })", &error);
    ASSERT_TRUE(window) << error;
  }

  int presses(const QString& name) const { return window->property("presses").toMap().value(name).toInt(); }
  QString focused() const { return window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString(); }
  bool ringShown(const QString& name) const {
    QQuickItem* control = test::findQuickItem(window->contentItem(), name);
    QQuickItem* ring = control ? test::findQuickItem(control, "focusRing") : nullptr;
    return ring && ring->isVisible();
  }

  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
};

TEST_F(ControlKitKeysTest, TabReachesEachControlInOrderWithARingAndEnterAndSpacePressIt) {
  const QStringList order = {"filled", "submit", "text", "outlined", "icon", "card", "switch", "check"};
  for (const QString& name : order) {
    SCOPED_TRACE(name.toStdString());
    QTest::keyClick(window.get(), Qt::Key_Tab);
    ASSERT_EQ(focused(), name) << "a disabled control is skipped";
    EXPECT_TRUE(ringShown(name));
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(presses(name), 1) << "Enter";
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_EQ(presses(name), 2) << "Space";
  }
  EXPECT_FALSE(ringShown("filled")) << "only the focused control shows a ring";
  EXPECT_EQ(presses("disabled"), 0);
}

TEST_F(ControlKitKeysTest, APointerPressShowsNoRing) {
  QQuickItem* button = test::findQuickItem(window->contentItem(), "filled");
  ASSERT_TRUE(button);
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, button->mapToScene({10, 10}).toPoint());
  EXPECT_EQ(presses("filled"), 1);
  EXPECT_FALSE(ringShown("filled"));
}

TEST_F(ControlKitKeysTest, EscClosesADialog) {
  QObject* dialog = window->findChild<QObject*>("dialog");
  ASSERT_TRUE(dialog);
  QMetaObject::invokeMethod(dialog, "open");
  ASSERT_TRUE(test::waitUntil([&] { return dialog->property("opened").toBool(); }));
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_TRUE(test::waitUntil([&] { return !dialog->property("visible").toBool(); }));
}

}  // namespace
}  // namespace pellbrook
