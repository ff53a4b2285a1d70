// The picture picker in a window, driven by the keyboard alone: it opens in
// the folder it is given, Enter goes into a folder, Backspace back up, the
// arrows move, Enter takes a picture, Esc cancels; a click and a double click
// do the same with the mouse.
#include <QDir>
#include <QFile>
#include <QImage>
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
#include "ui/navigation/page_transitions.h"

namespace pellbrook {
namespace {

// The window records what the dialog signals: picks gathers each picked address as a string,
// closings counts how often it closed. The alias lets the C++ side reach the dialog as a property
// of the window.
constexpr const char* kPickerWindowQml = R"(
  import QtQuick
  import QtQuick.Window
  import Pellbrook
  Window {
    width: 900; height: 640; visible: true
    property alias picker: picker
    property var picks: []
    property int closings: 0
    ImagePickerDialog {
      id: picker
      onPicked: (file) => picks = picks.concat([file.toString()])
      onClosed: closings += 1
    }
  }
)";

// SetUp() leaves the dialog open on a folder with one subfolder, two pictures and a text file,
// with the grid holding the focus. The tests then send real key and mouse events to the window and
// read the results back through QML properties.
class ImagePickerDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This setting lives in a shared instance and would outlast the test, so TearDown() switches
    // it back.
    PageTransitions::instance().setReducedMotion(true);
    ASSERT_TRUE(dir.isValid());
    QDir root(dir.path());
    ASSERT_TRUE(root.mkdir(QStringLiteral("相册")));
    // Real image files are written here, so the tiles have something they can decode.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (const char* name : {"a.png", "b.png"}) ASSERT_TRUE(picture.save(root.filePath(QString::fromLatin1(name))));
    ASSERT_TRUE(picture.save(root.filePath(QStringLiteral("相册/inner.png"))));
    QFile other(root.filePath(QStringLiteral("readme.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));

    configureQmlEngine(engine);
    std::string error;
    window = test::showQmlWindow(engine, kPickerWindowQml, &error);
    ASSERT_TRUE(window) << error;
    picker = window->property("picker").value<QObject*>();
    ASSERT_TRUE(picker);
    // The start folder is set before open(), so that the dialog opens on the temporary folder.
    picker->setProperty("startFolder", dir.path());
    QMetaObject::invokeMethod(picker, "open");
    ASSERT_TRUE(test::waitUntil([&] { return picker->property("opened").toBool(); }));
    grid = picker->property("grid").value<QQuickItem*>();
    ASSERT_TRUE(grid);
    // Keys sent to the window go to the item with active focus. Without this wait the first key of
    // a test could reach something other than the grid.
    ASSERT_TRUE(test::waitUntil([&] { return grid->hasActiveFocus(); })) << "the grid takes the keys at once";
  }
  void TearDown() override { PageTransitions::instance().setReducedMotion(false); }

  // Asks the dialog's own folder object, so the tests see where the dialog really is and not what
  // they last requested.
  QString folder() const { return picker->property("folders").value<QObject*>()->property("folder").toString(); }
  int current() const { return grid->property("currentIndex").toInt(); }
  QStringList picks() const { return window->property("picks").toStringList(); }
  void key(Qt::Key k) { QTest::keyClick(window.get(), k); }

  // Members are destroyed in reverse order: the window goes before the engine that runs its QML,
  // and the engine before the folder on disk. Keep that order when adding members.
  QTemporaryDir dir;
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  // Both pointers are borrowed from the window's QML and must not be used once the window is gone.
  QObject* picker = nullptr;
  QQuickItem* grid = nullptr;
};

TEST_F(ImagePickerDialogTest, TheKeyboardAloneGoesIntoAFolderBackUpAndTakesAPicture) {
  EXPECT_EQ(folder(), QDir::cleanPath(dir.path()));
  EXPECT_EQ(grid->property("count").toInt(), 3) << "the folder and two pictures, not the text file";
  EXPECT_EQ(current(), 0);

  key(Qt::Key_Return);  // the folder 相册
  // Entering a folder is waited for rather than assumed done when the key event returns; the count
  // below would otherwise risk describing the old folder.
  ASSERT_TRUE(test::waitUntil([&] { return folder().endsWith(QStringLiteral("相册")); }));
  EXPECT_EQ(grid->property("count").toInt(), 1);
  // The cursor is on the first entry again, and the line under the grid names it.
  QQuickItem* choice = test::findQuickItem(window->contentItem(), QStringLiteral("pickerChoice"));
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->property("text").toString(), QStringLiteral("已选：inner.png"));
  key(Qt::Key_Backspace);
  // The way back needs the same wait, since the arrow keys that follow must act on the parent's
  // list.
  ASSERT_TRUE(test::waitUntil([&] { return folder() == QDir::cleanPath(dir.path()); }));

  // Two steps right reach index 2 only if coming back up put the cursor on index 0 again: 相册 is 0,
  // a.png is 1, b.png is 2.
  key(Qt::Key_Right);
  key(Qt::Key_Right);
  EXPECT_EQ(current(), 2);
  EXPECT_EQ(choice->property("text").toString(), QStringLiteral("已选：b.png"));
  key(Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return !picker->property("visible").toBool(); }));
  // Comparing the whole list also proves that Enter gave exactly one pick, and that going into the
  // folder earlier gave none.
  EXPECT_EQ(picks(), QStringList{QUrl::fromLocalFile(QDir(dir.path()).filePath(QStringLiteral("b.png"))).toString()});
}

TEST_F(ImagePickerDialogTest, EscCancelsWithoutAPick) {
  // Moving to a.png first means that Esc is pressed with a picture chosen, and must still not hand
  // it over.
  key(Qt::Key_Right);
  key(Qt::Key_Escape);
  // Waiting for the close makes the empty list below meaningful; checked earlier, it could be
  // empty merely because nothing had happened yet.
  ASSERT_TRUE(test::waitUntil([&] { return window->property("closings").toInt() == 1; }));
  EXPECT_TRUE(picks().isEmpty());
}

TEST_F(ImagePickerDialogTest, AClickChoosesADoubleClickTakesAndTheButtonsSayWhatTheyDo) {
  QQuickItem* take = test::findQuickItem(window->contentItem(), QStringLiteral("pickerTake"));
  ASSERT_TRUE(take);
  // The button's text follows the current entry: 打开 for the folder at index 0, 选择 once a picture
  // is current.
  EXPECT_EQ(take->property("text").toString(), QStringLiteral("打开")) << "the folder is chosen first";

  QQuickItem* tile = nullptr;
  // A grid creates its tiles as it lays them out, so the tile is looked for until it is there. The
  // lambda leaves the pointer in tile for the lines below.
  ASSERT_TRUE(test::waitUntil([&] {
    tile = test::findQuickItem(grid, QStringLiteral("pickerTile-a.png"));
    return tile != nullptr;
  }));
  // Mouse events take window coordinates, so the middle of the tile is mapped out of the tile's
  // own system first.
  const QPoint centre = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint();
  QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre);
  ASSERT_TRUE(test::waitUntil([&] { return current() == 1; }));
  EXPECT_EQ(take->property("text").toString(), QStringLiteral("选择"));
  // The single click before it has only moved the cursor; it is the double click that must produce
  // the pick.
  QTest::mouseDClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre);
  ASSERT_TRUE(test::waitUntil([&] { return !picks().isEmpty(); }));
  EXPECT_EQ(picks().front(), QUrl::fromLocalFile(QDir(dir.path()).filePath(QStringLiteral("a.png"))).toString());
}

}  // namespace
}  // namespace pellbrook
