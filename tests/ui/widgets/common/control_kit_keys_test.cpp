// The control kit by keyboard: every control is reached by Tab in reading
// order, shows its focus ring, and Enter and Space press it; a dialog closes
// with Esc, and a dialog of one button takes Enter on it.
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

// The window is declared after the engine and so is destroyed before it, as its QML objects need
// the engine until they are gone.
class ControlKitKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    configureQmlEngine(engine);
    std::string error;
    // Controls report presses to count() under their own objectName, so the tests can tell which
    // one reacted and how often. The order in the column is the Tab order that the first test
    // expects, and the disabled button stands between two enabled ones to show that it is passed
    // over. The three dialogs differ in their buttons: none, one that closes its dialog, and two
    // that only count.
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
        AppDialog {
          id: done
          objectName: "oneButtonDialog"; title: "更新完成"; text: "题库已更新"
          buttons: [TextButton { objectName: "onlyButton"; text: "确定"; onClicked: { window.count(objectName); done.close() } }]
        }
        AppDialog {
          objectName: "twoButtonDialog"; title: "确认删除"; text: "删除后无法找回，请谨慎使用"
          buttons: [
            TextButton { objectName: "cancelButton"; text: "取消"; onClicked: window.count(objectName) },
            TextButton { objectName: "deleteButton"; text: "删除"; onClicked: window.count(objectName) }
          ]
        }
      })", &error);
    ASSERT_TRUE(window) << error;
  }

  // A control that was never pressed has no entry in the map, which reads as 0.
  int presses(const QString& name) const { return window->property("presses").toMap().value(name).toInt(); }
  // Gives an empty name when nothing has the focus, so a comparison fails with a readable message
  // instead of a crash.
  QString focused() const { return window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString(); }
  // False covers a hidden ring as well as a control or ring that was not found. A test that
  // expects false should therefore make sure first that the control exists.
  bool ringShown(const QString& name) const {
    QQuickItem* control = test::findQuickItem(window->contentItem(), name);
    QQuickItem* ring = control ? test::findQuickItem(control, "focusRing") : nullptr;
    return ring && ring->isVisible();
  }

  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
};

TEST_F(ControlKitKeysTest, TabReachesEachControlInOrderWithARingAndEnterAndSpacePressIt) {
  // Starts at "filled" because nothing has been focused before the first Tab. "disabled" is left
  // out on purpose; a new control in the scene needs its place in this list.
  const QStringList order = {"filled", "submit", "text", "outlined", "icon", "card", "switch", "check"};
  for (const QString& name : order) {
    SCOPED_TRACE(name.toStdString());
    QTest::keyClick(window.get(), Qt::Key_Tab);
    ASSERT_EQ(focused(), name) << "a disabled control is skipped";
    EXPECT_TRUE(ringShown(name));
    // The two keys are checked one after the other against a running count, 1 and then 2. A
    // control that ignores one key, or reacts twice to it, is caught at that step. The switch and
    // the check box are turned on and off again this way.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(presses(name), 1) << "Enter";
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_EQ(presses(name), 2) << "Space";
  }
  // The focus has moved on to the last control by now, so the first one must have given up its
  // ring.
  EXPECT_FALSE(ringShown("filled")) << "only the focused control shows a ring";
  EXPECT_EQ(presses("disabled"), 0);
}

TEST_F(ControlKitKeysTest, APointerPressShowsNoRing) {
  QQuickItem* button = test::findQuickItem(window->contentItem(), "filled");
  ASSERT_TRUE(button);
  // Mouse positions are given in window coordinates, so a point just inside the button is mapped
  // to the scene first.
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, button->mapToScene({10, 10}).toPoint());
  // The count proves that the click landed; without it, a missing ring could simply mean that the
  // button was never hit.
  EXPECT_EQ(presses("filled"), 1);
  EXPECT_FALSE(ringShown("filled"));
}

TEST_F(ControlKitKeysTest, EscClosesADialog) {
  QObject* dialog = window->findChild<QObject*>("dialog");
  ASSERT_TRUE(dialog);
  QMetaObject::invokeMethod(dialog, "open");
  // The key is sent only once the dialog is fully open; sent earlier, it could arrive before the
  // dialog has the keyboard.
  ASSERT_TRUE(test::waitUntil([&] { return dialog->property("opened").toBool(); }));
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_TRUE(test::waitUntil([&] { return !dialog->property("visible").toBool(); }));
}

TEST_F(ControlKitKeysTest, ADialogOfOneButtonTakesEnterOnItAndOneOfTwoDecidesNothing) {
  struct Case {
    const char* dialog;
    Qt::Key key;
    QStringList pressed;  // the buttons Enter pressed
  };
  // Qt::Key_Return is the main key and Qt::Key_Enter the one on the number pad; Qt reports them
  // apart, so a dialog has to handle both.
  const Case cases[] = {{"oneButtonDialog", Qt::Key_Return, {"onlyButton"}},
                        {"oneButtonDialog", Qt::Key_Enter, {"onlyButton"}},
                        {"twoButtonDialog", Qt::Key_Return, {}}};
  // The cases share one window and its counts are not reset, so the expected number is carried
  // along: 1 after the first case, 2 after the second, and still 2 after the dialog with two
  // buttons.
  int onlyButtonPresses = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + (c.key == Qt::Key_Enter ? " / Enter" : " / Return"));
    QObject* dialog = window->findChild<QObject*>(QString::fromLatin1(c.dialog));
    ASSERT_TRUE(dialog);
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(test::waitUntil([&] { return dialog->property("opened").toBool(); }));
    if (!c.pressed.isEmpty()) {
      // Checked before the key is sent, since the button's handler closes the dialog and takes the
      // ring with it.
      EXPECT_TRUE(ringShown("onlyButton")) << "the button Enter presses is marked";
    }
    QTest::keyClick(window.get(), c.key);
    // The bool adds 1 when this case expects the button to be pressed and 0 otherwise.
    onlyButtonPresses += c.pressed.contains("onlyButton");
    EXPECT_EQ(presses("onlyButton"), onlyButtonPresses);
    EXPECT_EQ(presses("cancelButton") + presses("deleteButton"), 0) << "Enter picks no side of two";
    if (!c.pressed.isEmpty()) {
      EXPECT_TRUE(test::waitUntil([&] { return !dialog->property("visible").toBool(); }));
    } else {
      // Enter decided nothing, so this dialog is still open and is closed by hand; each case is to
      // end with no dialog in the way of the next.
      QMetaObject::invokeMethod(dialog, "close");
      EXPECT_TRUE(test::waitUntil([&] { return !dialog->property("visible").toBool(); }));
    }
  }
}

// Return on a catalogue card's header opens it; the header keeps the focus
// and its ring, so the next Return closes it again.
TEST(CatalogueGroupCardKeys, ReturnOpensTheCardAndTheRingStays) {
  // Declared before the window for the same reason as in the fixture above: locals are destroyed
  // in reverse order, and the engine has to go last.
  QQmlEngine engine;
  configureQmlEngine(engine);
  std::string error;
  // The card only reports the toggle; it is the scene's onToggled that flips expanded. The member
  // rows hold buttons of their own, which could draw the focus away from the header when the card
  // opens.
  auto window = test::showQmlWindow(engine, R"(
    import QtQuick
    import QtQuick.Window
    import QtQuick.Layouts
    import Pellbrook
    Window {
      width: 600; height: 500; visible: true
      ScrollColumn {
        anchors.fill: parent
        CatalogueGroupCard {
          objectName: "card"
          name: "第一章 计算机组成"; progressText: "0/3"; accuracyText: "0%"
          members: [{ name: "1.1 数制" }, { name: "1.2 校验码" }]
          onToggled: expanded = !expanded
          memberDelegate: Component {
            CatalogueMemberRow {
              required property var modelData
              name: modelData.name
              FilledButton { text: "练习" }
            }
          }
        }
      }
    })", &error);
  ASSERT_TRUE(window) << error;
  QQuickItem* card = test::findQuickItem(window->contentItem(), "card");
  QQuickItem* header = test::findQuickItem(card, "groupCardHeader");
  ASSERT_TRUE(header);
  QTest::keyClick(window.get(), Qt::Key_Tab);
  ASSERT_EQ(window->activeFocusItem(), header);
  // No Tab is pressed between the two passes. The second Return can close the card only if the
  // header kept the focus after the first one opened it.
  for (const bool expanded : {true, false}) {
    SCOPED_TRACE(expanded ? "opened" : "closed");
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_EQ(card->property("expanded").toBool(), expanded);
    // Lets queued work that follows the change run first, so a focus lost only afterwards is
    // noticed too.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->activeFocusItem(), header);
    QQuickItem* ring = test::findQuickItem(header, "focusRing");
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isVisible());
  }
}

}  // namespace
}  // namespace pellbrook
