// A page or a page's dialog whose file cannot be loaded (here: it imports a
// module this machine lacks) shows an error instead of taking the app down,
// and a page whose dialog failed keeps what the user typed.
#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

// Either the import or the unknown type is enough to keep this from loading, so no object is ever
// made from it.
constexpr const char* kBrokenFile = R"(
  import QtQuick
  import Qt.labs.nonexistentmodule
  Item { NonexistentThing {} }
)";

// The counterpart that loads. It is written to disk as well, so both dialogs take the same way in
// through a file URL.
constexpr const char* kWorkingDialog = R"(
  import QtQuick
  import Pellbrook
  AppDialog { objectName: "workingDialog"; title: "好的" }
)";

// A form with a typed text, a dialog that cannot be made and one that can,
// and a page host; what the window's snack bar would say is kept.
constexpr const char* kWindowQml = R"(
  import QtQuick
  import QtQuick.Window
  import QtQuick.Controls
  import Pellbrook
  Window {
    width: 640; height: 480; visible: true
    property alias field: field
    property alias broken: broken
    property alias working: working
    property alias host: host
    property var said: []
    property int failures: 0
    Connections {
      target: AppMessenger
      function onRequested(text, ms, failure) { said = said.concat([text]) }
    }
    TextField { id: field; objectName: "typed"; text: "六个字的标题" }
    DialogLoader { id: broken; failureText: "窗口打不开"; onOpenFailed: failures += 1 }
    DialogLoader { id: working }
    PageHost { id: host; y: 60; width: 640; height: 400 }
  }
)";

// Members are destroyed from last to first: the window goes before its engine, and the directory
// with the QML files goes last.
class BrokenComponentTest : public ::testing::Test {
 protected:
  // Both files are on disk before any test sets a source. The loaders start without one, so each
  // test chooses what they load.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    write("Broken.qml", kBrokenFile);
    write("Working.qml", kWorkingDialog);
    configureQmlEngine(engine);
    std::string error;
    window = test::showQmlWindow(engine, kWindowQml, &error);
    ASSERT_TRUE(window) << error;
  }
  // A failed ASSERT in here leaves only this helper, not SetUp; the test is still marked as
  // failed, and googletest then skips its body.
  void write(const char* name, const char* text) {
    QFile file(QDir(dir.path()).filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  QUrl file(const char* name) const { return QUrl::fromLocalFile(QDir(dir.path()).filePath(QString::fromLatin1(name))); }
  // Reaches the scene's objects through the window's alias properties, so a new object needs an
  // alias there before a test can ask for it.
  QObject* child(const char* name) const { return window->property(name).value<QObject*>(); }

  QTemporaryDir dir;
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
};

TEST_F(BrokenComponentTest, ADialogThatCannotBeMadeSaysSoAndTheFormKeepsItsText) {
  QObject* broken = child("broken");
  broken->setProperty("source", file("Broken.qml"));
  QVariant opened;
  // A QML function without declared types takes and returns QVariant, so the return slot must be a
  // QVariant too, not a bool.
  QMetaObject::invokeMethod(broken, "open", Q_RETURN_ARG(QVariant, opened));
  EXPECT_FALSE(opened.toBool());
  EXPECT_EQ(window->property("failures").toInt(), 1);
  // Exactly one message, the loader's own failureText, reaches the user; the loader's error
  // details do not show up among the messages.
  EXPECT_EQ(window->property("said").toStringList(), QStringList{QStringLiteral("窗口打不开")});
  EXPECT_TRUE(broken->property("failed").toBool());
  EXPECT_EQ(child("field")->property("text").toString(), QStringLiteral("六个字的标题"));
  // Asked again, it says so again and still stands.
  QMetaObject::invokeMethod(broken, "open");
  // A failure is not remembered as final: every open reports anew, so the count goes from 1 to 2.
  EXPECT_EQ(window->property("failures").toInt(), 2);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(BrokenComponentTest, ADialogThatCanBeMadeOpensOnceMadeAndAgainLater) {
  QObject* working = child("working");
  working->setProperty("source", file("Working.qml"));
  QMetaObject::invokeMethod(working, "open");
  // The dialog is there as soon as open returns, but it counts as opened only when its opening
  // transition is over, hence the wait.
  QObject* dialog = working->property("dialog").value<QObject*>();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(test::waitUntil([&] { return dialog->property("opened").toBool(); }));
  QMetaObject::invokeMethod(dialog, "close");
  // Waiting until it is hidden makes the next open a real second opening, not a call on a dialog
  // still closing.
  ASSERT_TRUE(test::waitUntil([&] { return !dialog->property("visible").toBool(); }));
  QMetaObject::invokeMethod(working, "open");
  // The same pointer shows that the loader keeps the dialog it made, and with it the dialog's
  // state, instead of building another.
  EXPECT_EQ(working->property("dialog").value<QObject*>(), dialog) << "made once";
  EXPECT_TRUE(window->property("said").toStringList().isEmpty());
}

TEST_F(BrokenComponentTest, APageThatCannotBeBuiltShowsTheErrorPageInItsPlace) {
  QObject* host = child("host");
  // Both arguments travel as QVariant, as the QML function expects; the empty map means the page
  // gets no initial properties.
  QMetaObject::invokeMethod(host, "load", Q_ARG(QVariant, file("Broken.qml")), Q_ARG(QVariant, QVariantMap{}));
  EXPECT_TRUE(host->property("failed").toBool());
  EXPECT_EQ(host->property("item").value<QObject*>(), nullptr);
  QQuickItem* shown = nullptr;
  // The error page is recognised by its text, so changing that wording means changing it here too.
  // Visibility is part of the test, because an item that exists but stays hidden would tell the
  // user nothing.
  ASSERT_TRUE(test::waitUntil([&] {
    for (QQuickItem* item : host->findChildren<QQuickItem*>()) {
      if (item->property("text").toString() == QStringLiteral("页面暂时无法显示，请返回后重试") && item->isVisible()) {
        shown = item;
      }
    }
    return shown != nullptr;
  }));
  // The field stands beside the host in the same window, so a page that fails must leave its
  // neighbours untouched.
  EXPECT_EQ(child("field")->property("text").toString(), QStringLiteral("六个字的标题"));
}

}  // namespace
}  // namespace pellbrook
