/*
 * Runs the real UpdateDialog in an on-screen window, changing its state through the model the
 * dialog itself exposes and reading the result from its properties and items. Escape is sent as a
 * key press to the window, so the tests need that window to be active. Closing goes through an
 * exit transition, which the helpers wait out before anything is checked.
 */
#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"
#include "support/wait.h"
#include "ui/theme/app_theme.h"
#include "ui/update_dialog/update_panel_model.h"

using namespace pellbrook;

namespace {

// The dialog in a window of its own, driven through its page model.
class UpdateDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    configureQmlEngine(engine);
    engine.loadData(R"(
      import QtQuick
      import QtQuick.Controls
      import Pellbrook
      ApplicationWindow {
        width: 800; height: 800; visible: true
        property alias dialog: dialog
        UpdateDialog { id: dialog }
      })");
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    dialog = window->property("dialog").value<QObject*>();
    model = dialog->property("model").value<UpdatePanelModel*>();
    ASSERT_TRUE(model);
    // Key presses reach the dialog only in an active window, so SetUp stops here if the platform
    // does not grant that.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  bool opened() const { return dialog->property("opened").toBool(); }
  // A popup reports opened only once its enter transition has finished, hence the wait instead of
  // an immediate check.
  void show() {
    QMetaObject::invokeMethod(dialog, "showOnce");
    ASSERT_TRUE(test::waitUntil([&] { return opened(); }));
  }
  void pressEscape() {
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::qWait(350);  // the exit transition
  }

  // Owns the window and everything in it; the pointers below are borrowed and valid only as long
  // as it lives.
  QQmlApplicationEngine engine;
  QQuickWindow* window = nullptr;
  QObject* dialog = nullptr;
  UpdatePanelModel* model = nullptr;
};

TEST_F(UpdateDialogTest, EscapeClosesExceptWhileInstalling) {
  model->setSnapshot({UpdateState::installing, QStringLiteral("请确认管理员授权，确认后重启升级")});
  show();
  pressEscape();
  EXPECT_TRUE(opened()) << "installing: the dialog stays";
  auto* later = test::findQuickItem(dialog->property("contentItem").value<QQuickItem*>(), "update-later");
  ASSERT_TRUE(later);
  EXPECT_FALSE(later->isEnabled());

  model->setSnapshot({UpdateState::ready, QStringLiteral("升级已取消，应用继续运行")});
  // The same button found earlier must change by itself, without the dialog being reopened.
  EXPECT_TRUE(later->isEnabled());
  pressEscape();
  EXPECT_FALSE(opened());
}

TEST_F(UpdateDialogTest, ASecondOpenDoesNothingAndTheToggleIsForgotten) {
  show();
  // The toggle serves as a marker: closing forgets it, so if it survives the second showOnce, the
  // dialog was not closed and reopened.
  model->toggleBrightness();
  QMetaObject::invokeMethod(dialog, "showOnce");
  EXPECT_TRUE(model->dark()) << "still the same open dialog";
  pressEscape();
  EXPECT_FALSE(opened());
  EXPECT_FALSE(model->dark()) << "the panel's brightness is forgotten on close";
}

// The panel is drawn in the app's theme: dark in the night theme, light in
// the others, whichever theme was chosen last.
TEST_F(UpdateDialogTest, ThePanelFollowsTheAppsTheme) {
  // AppTheme is shared by the whole process, so the theme found here is put back at the end.
  const ThemeData before = AppTheme::instance().data();
  struct Case {
    const char* theme;
    bool dark;
  };
  // Night appears twice to cover both directions, light after dark and dark after light, on the
  // same dialog.
  for (const Case& c : {Case{"夜间", true}, Case{"Default", false}, Case{"夜间", true}}) {
    SCOPED_TRACE(c.theme);
    AppTheme::instance().setData(createAppTheme(QString::fromUtf8(c.theme)));
    show();
    EXPECT_EQ(model->dark(), c.dark);
    auto* surface = test::findQuickItem(dialog->property("contentItem").value<QQuickItem*>(), "update-surface");
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->property("color").value<QColor>(), UpdatePanelColors::of(c.dark).surface);
    pressEscape();
  }
  AppTheme::instance().setData(before);
}

}  // namespace
