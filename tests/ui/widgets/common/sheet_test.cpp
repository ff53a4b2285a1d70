// A bottom sheet stands on the window's lower edge, whole: when its content
// was laid out while it was closed, when the content grows after it opened,
// and, taller than the window, it is cut to the room it stands in.
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"
#include "ui/navigation/page_transitions.h"

namespace pellbrook {
namespace {

// A page under a 40 px bar, as in the app, holding a sheet of square cells
// five to a row (their size follows the sheet's width) and a page-parented
// twin, as the pages place theirs.
constexpr const char* kSheetWindowQml = R"(
  import QtQuick
  import QtQuick.Window
  import QtQuick.Layouts
  import QtQuick.Controls
  import Pellbrook
  Window {
    id: window
    width: 600; height: 500; visible: true
    property int cells: 5
    property bool pageParent: false
    readonly property var sheet: pageParent ? pageSheet : windowSheet
    function sheetRect() {
      const panel = sheet.background
      return panel.mapToItem(null, 0, 0, panel.width, panel.height)
    }
    component CellSheet: Sheet {
      id: cellSheet
      maxWidth: 400
      contentItem: ColumnLayout {
        spacing: 8
        Label { text: "答题卡" }
        GridLayout {
          id: grid
          columns: 5
          columnSpacing: 10
          rowSpacing: 10
          readonly property real cellSize: Math.min(56, (cellSheet.availableWidth - 4 * columnSpacing) / 5)
          Repeater {
            model: window.cells
            delegate: Rectangle {
              Layout.preferredWidth: grid.cellSize
              Layout.preferredHeight: grid.cellSize
              color: "transparent"
            }
          }
        }
      }
    }
    Item {
      id: page
      anchors { fill: parent; topMargin: 40 }
      CellSheet { id: pageSheet; parent: page }
    }
    CellSheet { id: windowSheet }
  }
)";

struct SheetCase {
  const char* name;
  bool reducedMotion;
  bool pageParent;
};

class SheetPlacementTest : public ::testing::TestWithParam<SheetCase> {
 protected:
  void SetUp() override {
    PageTransitions::instance().setReducedMotion(GetParam().reducedMotion);
    configureQmlEngine(engine);
    std::string error;
    window = test::showQmlWindow(engine, kSheetWindowQml, &error);
    ASSERT_TRUE(window) << error;
    window->setProperty("pageParent", GetParam().pageParent);
    sheet = window->property("sheet").value<QObject*>();
    ASSERT_TRUE(sheet);
  }
  void TearDown() override { PageTransitions::instance().setReducedMotion(false); }

  QRectF sheetRect() const {
    QVariant rect;
    QMetaObject::invokeMethod(window.get(), "sheetRect", Q_RETURN_ARG(QVariant, rect));
    return rect.toRectF();
  }
  void open() {
    QMetaObject::invokeMethod(sheet, "open");
    QTest::qWait(400);
  }
  // Whole, on the window's lower edge.
  void expectStandsOnTheLowerEdge() const {
    const QRectF rect = sheetRect();
    EXPECT_DOUBLE_EQ(rect.bottom(), window->height()) << "sheet " << rect.top() << "–" << rect.bottom();
    EXPECT_GE(rect.top(), 0.0);
    EXPECT_GT(rect.height(), 0.0);
  }

  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QObject* sheet = nullptr;
};

TEST_P(SheetPlacementTest, ContentLaidOutWhileClosedShowsWhole) {
  // Filled in while closed, as an answer card is between two openings.
  window->setProperty("cells", 30);
  QTest::qWait(50);
  open();
  expectStandsOnTheLowerEdge();
  EXPECT_GT(sheetRect().height(), 6 * 56.0) << "six rows of cells";
}

TEST_P(SheetPlacementTest, ContentGrowingAfterItOpenedStaysOnTheEdge) {
  open();
  const double before = sheetRect().height();
  window->setProperty("cells", 20);
  QTest::qWait(100);
  expectStandsOnTheLowerEdge();
  EXPECT_GT(sheetRect().height(), before);
}

TEST_P(SheetPlacementTest, ContentTallerThanTheWindowIsCutToWhatItStandsIn) {
  window->setProperty("cells", 200);
  open();
  expectStandsOnTheLowerEdge();
  // A page's sheet reaches the page's top (under the bar), the window's its top.
  EXPECT_DOUBLE_EQ(sheetRect().top(), GetParam().pageParent ? 40.0 : 0.0);
}

INSTANTIATE_TEST_SUITE_P(Sheets, SheetPlacementTest,
                         ::testing::Values(SheetCase{"Animated", false, false},
                                           SheetCase{"ReducedMotion", true, false},
                                           SheetCase{"OnAPageAnimated", false, true},
                                           SheetCase{"OnAPageReducedMotion", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pellbrook
