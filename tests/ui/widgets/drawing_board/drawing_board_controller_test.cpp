// The drawing board without a window: each tool turns pointer input into its
// shape, the drawing as stored is the drawing as shown, the history keeps 100
// shapes, input lands in drawing coordinates whatever the zoom, and keys and
// the wheel reach the view.
#include "ui/widgets/drawing_board/drawing_board_controller.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "support/golden_file.h"
#include "ui/widgets/drawing_board/draft_json.h"

namespace pellbrook {
namespace {

using Tool = DrawingBoardController::Tool;

// A board laid out in an 800×600 view.
struct SizedBoard : DrawingBoardController {
  // Done in the constructor so that the view has its size before the first pointer, wheel or key
  // input of a test.
  SizedBoard() { setViewSize(QSizeF(800, 600)); }
};

// Presses at the first point, moves through the others, releases at the last.
void stroke(DrawingBoardController& board, const std::vector<QPointF>& points,
            Qt::MouseButton button = Qt::LeftButton) {
  // Needs at least one point, since front() and back() of an empty vector are undefined. The
  // button is given with the press alone, so the board has to remember for the moves and the
  // release whether it is drawing or panning. With two or more points the last one arrives twice,
  // as a move and as the release.
  board.pointerPressed(points.front(), button);
  for (std::size_t i = 1; i < points.size(); ++i) board.pointerMoved(points[i]);
  board.pointerReleased(points.back());
}

// Uses the bare controller, not SizedBoard, so these values come from construction alone, before
// any view size is known.
TEST(DrawingBoardController, StartsWithTheBlackPenThreeWide) {
  DrawingBoardController board;
  EXPECT_EQ(board.tool(), DrawingBoardController::Pen);
  EXPECT_EQ(board.color(), QColor(Qt::black));
  EXPECT_DOUBLE_EQ(board.strokeWidth(), 3.0);
  EXPECT_EQ(board.palette().size(), 6);
  EXPECT_EQ(board.exportJson(), QStringLiteral("[]"));
}

// One stroke with each tool, colour and width, stored exactly as the golden file says.
TEST(DrawingBoardController, EveryToolDrawsTheShapeItStores) {
  // One board takes all six strokes, so this also shows that changing tool, colour or width leaves
  // the shapes already drawn as they were.
  SizedBoard board;
  const auto& palette = DrawingBoardController::paletteColors();
  struct Use {
    Tool tool;
    std::size_t color;
    double width;
    std::vector<QPointF> points;
  };
  // The pen's second point is 1 away from its first and is skipped; 14,12 and 20,20 are about 4.5
  // and 10 from the last one kept and stay; 21,20 is again 1 away. Three remain. The brush's
  // points lie 3, 20 and 40 apart, which makes it speed up. The circle is dragged by 30 and 40, so
  // its radius is 50. Changing a point means renewing board_drawing.json.
  const std::vector<Use> uses = {
      {DrawingBoardController::Pen, 0, 3, {{10, 10}, {11, 10}, {14, 12}, {20, 20}, {21, 20}}},
      {DrawingBoardController::Brush, 1, 8, {{50, 50}, {53, 50}, {73, 50}, {113, 50}}},
      {DrawingBoardController::StraightLine, 2, 2, {{100, 300}, {250, 280}, {300, 260.5}}},
      {DrawingBoardController::Rectangle, 3, 4, {{400, 100}, {500, 180}, {480, 220}}},
      {DrawingBoardController::Circle, 4, 5, {{600, 300}, {630, 340}}},
      {DrawingBoardController::Eraser, 5, 20, {{0, 0}, {1, 1}, {40, 30}, {80, 30}}},
  };
  for (const Use& use : uses) {
    board.setTool(use.tool);
    // The palette holds colours with their alpha byte. QColor::fromRgba keeps it, while building a
    // QColor straight from the number would make it opaque.
    board.setColor(QColor::fromRgba(palette[use.color].first));
    board.setStrokeWidth(use.width);
    stroke(board, use.points);
  }
  const auto shapes = board.shapes();
  // Has to be an assertion that ends the test, because the lines below index the list unchecked.
  ASSERT_EQ(shapes.size(), 6u);
  const auto& pen = std::get<SimpleLineShape>(shapes[0]);
  EXPECT_EQ(pen.points.size(), 3u) << "points closer than 2 to the last one are skipped";
  const auto& brush = std::get<SmoothLineShape>(shapes[1]);
  // There is one width for each kept point; the reader relies on the same pairing when it fills in
  // or cuts a stored width list.
  EXPECT_EQ(brush.strokeWidthList.size(), brush.points.size());
  EXPECT_GT(brush.strokeWidthList[1], brush.strokeWidthList[3]) << "a brush thins as it speeds up";
  const auto& circle = std::get<CircleShape>(shapes[4]);
  EXPECT_DOUBLE_EQ(circle.radius, 50.0);
  EXPECT_TRUE(circle.startFromCenter);
  EXPECT_FALSE(circle.isEllipse);
  test::expectGolden(QStringLiteral("ui/widgets/drawing_board/golden/board_drawing.json"), board.exportJson());
}

// The pointer moves by 0.5, the small slip of a tap. Tools that leave a trail keep the dot, while
// a line, rectangle or circle that small is dropped.
TEST(DrawingBoardController, ATapLeavesADotWithAPenAndNothingWithAShapeTool) {
  struct Case {
    Tool tool;
    std::size_t shapes;
  };
  const std::vector<Case> cases = {
      {DrawingBoardController::Pen, 1},        {DrawingBoardController::Brush, 1},
      {DrawingBoardController::Eraser, 1},     {DrawingBoardController::StraightLine, 0},
      {DrawingBoardController::Rectangle, 0},  {DrawingBoardController::Circle, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.tool));
    // A new board for each tool, so the count and canUndo speak of this tap alone.
    SizedBoard board;
    board.setTool(c.tool);
    stroke(board, {{30, 30}, {30.5, 30}});
    EXPECT_EQ(board.shapes().size(), c.shapes);
    // A dropped shape must not leave an entry in the history either, or undo would seem to do
    // nothing.
    EXPECT_EQ(board.canUndo(), c.shapes > 0);
  }
}

TEST(DrawingBoardController, TheStoredDrawingIsTheDrawingAsShown) {
  SizedBoard board;
  for (int i = 0; i < 3; ++i) stroke(board, {{10.0 * i, 0}, {10.0 * i, 50}});
  board.undo();
  // Goes through the stored text rather than shapes(), since the text is what a later session gets
  // to see. The redo below also shows that exporting does not discard the undone stroke.
  const auto stored = decodeDraft(board.exportJson());
  EXPECT_EQ(stored.size(), 2u) << "an undone stroke is not stored";
  board.redo();
  EXPECT_EQ(decodeDraft(board.exportJson()).size(), 3u);
  board.clear();
  EXPECT_EQ(board.exportJson(), QStringLiteral("[]"));
}

TEST(DrawingBoardController, AfterOneHundredAndOneStrokesTheLastHundredRemainAndAreStored) {
  SizedBoard board;
  // The x of each stroke is its number, 0 to 100. The stroke at 0 is the one pushed out, so the
  // stored drawing runs from 1 to 100. Each is 50 long, well past a tap, and drawn with the
  // starting pen, hence SimpleLineShape below.
  for (int i = 0; i < 101; ++i) stroke(board, {{1.0 * i, 0}, {1.0 * i, 50}});
  const auto stored = decodeDraft(board.exportJson());
  ASSERT_EQ(stored.size(), 100u);
  EXPECT_DOUBLE_EQ(std::get<SimpleLineShape>(stored.front()).points.front().x(), 1.0);
  EXPECT_DOUBLE_EQ(std::get<SimpleLineShape>(stored.back()).points.front().x(), 100.0);
}

TEST(DrawingBoardController, AnUnreadableDrawingLeavesTheBoardAsItWas) {
  SizedBoard board;
  stroke(board, {{0, 0}, {40, 40}});
  const QString before = board.exportJson();
  const quint64 revision = board.revision();
  // The text has to be read completely before the board is touched. Clearing first and reading
  // afterwards would lose the stroke when the reading throws.
  EXPECT_THROW(board.importJson(QStringLiteral("not json")), DraftFormatError);
  EXPECT_EQ(board.exportJson(), before);
  EXPECT_EQ(board.revision(), revision);
  board.importJson(QStringLiteral("[]"));
  EXPECT_TRUE(board.isEmpty());
  // This sets loading apart from clear(), which can be undone: the stroke drawn before the import
  // is out of reach.
  EXPECT_FALSE(board.canUndo()) << "a loaded drawing starts a new history";
  EXPECT_GT(board.revision(), revision);
}

TEST(DrawingBoardController, StrokesLandInDrawingCoordinatesWhateverTheZoom) {
  SizedBoard board;
  // Zooming about the view's origin leaves the offset at zero, so a drawing coordinate is the view
  // coordinate divided by 2: 100 becomes 50 and 300 becomes 150.
  board.zoomAt(2.0, QPointF(0, 0));
  board.setTool(DrawingBoardController::StraightLine);
  stroke(board, {{100, 100}, {300, 100}});
  // The list is kept in a variable because line refers to an element inside it.
  const auto shapes = board.shapes();
  const auto& line = std::get<StraightLineShape>(shapes.at(0));
  EXPECT_EQ(line.startPoint, QPointF(50, 50));
  EXPECT_EQ(line.endPoint, QPointF(150, 50));

  // The right button pans instead of drawing.
  const QPointF before = board.viewport().offset();
  stroke(board, {{200, 200}, {150, 180}}, Qt::RightButton);
  EXPECT_EQ(board.shapes().size(), 1u);
  // The offset is in view units. The pointer went 50 left and 20 up and so does the drawing;
  // divided by the zoom of 2 it would be 25 and 10.
  EXPECT_EQ(board.viewport().offset() - before, QPointF(-50, -20));
}

// The cases share one board and run in order, each starting from what the one before left. Moving
// or removing one can break those after it.
TEST(DrawingBoardController, KeysAndTheWheelReachTheViewAndTheHistory) {
  SizedBoard board;
  stroke(board, {{0, 0}, {40, 40}});
  struct Case {
    const char* name;
    std::function<void()> act;
    std::function<bool()> done;
  };
  // Ctrl+Z empties the board so that Ctrl+Y has something to bring back, and the third case undoes
  // for itself first. The minus key returns the zoom to 1, and 0 clears the arrow's offset, so the
  // wheel case starts from a plain view. A wheel turn of 240 is two notches of 120, each a factor
  // of 1.2, which gives 1.44, and the point under the pointer stays where it is.
  const std::vector<Case> cases = {
      {"Ctrl+Z undoes", [&] { EXPECT_TRUE(board.handleKey(Qt::Key_Z, Qt::ControlModifier)); },
       [&] { return board.isEmpty(); }},
      {"Ctrl+Y redoes", [&] { EXPECT_TRUE(board.handleKey(Qt::Key_Y, Qt::ControlModifier)); },
       [&] { return !board.isEmpty(); }},
      {"Ctrl+Shift+Z redoes after an undo",
       [&] {
         board.undo();
         EXPECT_TRUE(board.handleKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
       },
       [&] { return !board.isEmpty(); }},
      {"+ zooms in", [&] { EXPECT_TRUE(board.handleKey(Qt::Key_Plus, {})); }, [&] { return board.zoom() > 1.2; }},
      {"- zooms out", [&] { EXPECT_TRUE(board.handleKey(Qt::Key_Minus, {})); },
       [&] { return std::abs(board.zoom() - 1.0) < 1e-9; }},
      {"an arrow pans", [&] { EXPECT_TRUE(board.handleKey(Qt::Key_Left, {})); },
       [&] { return board.viewport().offset().x() > 0; }},
      {"0 resets the view", [&] { EXPECT_TRUE(board.handleKey(Qt::Key_0, {})); },
       [&] { return board.viewport().offset() == QPointF(0, 0); }},
      {"Ctrl+wheel zooms about the pointer",
       [&] { board.wheel(QPointF(100, 100), QPoint(0, 240), QPoint(), Qt::ControlModifier); },
       [&] { return std::abs(board.zoom() - 1.44) < 1e-9 && board.viewport().toView(QPointF(100, 100)) == QPointF(100, 100); }},
      {"the wheel pans", [&] { board.wheel(QPointF(100, 100), QPoint(0, -120), QPoint(), {}); },
       [&] { return board.viewport().toView(QPointF(100, 100)).y() < 100; }},
      {"other keys are left to others", [&] { EXPECT_FALSE(board.handleKey(Qt::Key_Escape, {})); },
       [] { return true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before done(), which looks at the state that act leaves. The act itself also
    // checks whether the key was reported as taken.
    c.act();
    EXPECT_TRUE(c.done());
  }
}

TEST(DrawingBoardController, ZoomStopsAtItsLimitsAndSaysSoWithoutMovingTheView) {
  SizedBoard board;
  EXPECT_TRUE(board.canZoomIn());
  EXPECT_TRUE(board.canZoomOut());
  // More steps than are needed to reach the limit, so the value checked next is the stop itself
  // and not a step that happens to be near it.
  for (int i = 0; i < 30; ++i) board.zoomIn();
  EXPECT_DOUBLE_EQ(board.zoom(), 20.0);
  EXPECT_FALSE(board.canZoomIn());
  EXPECT_TRUE(board.canZoomOut());
  // Beyond the limit nothing moves, so the board has nothing to draw again.
  QSignalSpy view(&board, &DrawingBoardController::viewChanged);
  board.zoomIn();
  board.wheel(QPointF(10, 10), QPoint(0, 120), QPoint(), Qt::ControlModifier);
  // Covers both ways in, the zoom step and Ctrl+wheel. Clamping the zoom but still shifting the
  // offset towards the pointer would show up here as a signal.
  EXPECT_EQ(view.count(), 0);
  // From 20 down to 0.2 is a factor of 100, a longer way than from 1 to 20, hence more steps than
  // above.
  for (int i = 0; i < 40; ++i) board.zoomOut();
  EXPECT_DOUBLE_EQ(board.zoom(), 0.2);
  EXPECT_FALSE(board.canZoomOut());
  EXPECT_TRUE(board.canZoomIn());
}

TEST(DrawingBoardController, WidthStaysWithinOneToFiftyAndEveryChangeOfTheDrawingIsCounted) {
  SizedBoard board;
  board.setStrokeWidth(0.2);
  EXPECT_DOUBLE_EQ(board.strokeWidth(), 1.0);
  board.setStrokeWidth(80);
  EXPECT_DOUBLE_EQ(board.strokeWidth(), 50.0);

  // Watching starts after the width changes, so the count below covers changes to the drawing
  // alone.
  QSignalSpy content(&board, &DrawingBoardController::contentChanged);
  quint64 revision = board.revision();
  // Order matters: undo needs the stroke, redo needs the undo, and the last undo needs the clear.
  // Loading comes last because it leaves an empty drawing without history, which the final checks
  // build on.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"a stroke", [&] { stroke(board, {{0, 0}, {9, 9}}); }},
      {"undo", [&] { board.undo(); }},
      {"redo", [&] { board.redo(); }},
      {"clear", [&] { board.clear(); }},
      {"undo of the clear", [&] { board.undo(); }},
      {"a loaded drawing", [&] { board.importJson(QStringLiteral("[]")); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    change();
    EXPECT_GT(board.revision(), revision);
    revision = board.revision();
  }
  // One signal for each of the six changes. A stroke must not signal for every pointer event, nor
  // a load once for emptying the board and again for filling it.
  EXPECT_EQ(content.count(), 6);
  // Nothing to undo, redo or clear changes nothing.
  board.undo();
  // After the load there is nothing to redo, just as there is nothing to undo or clear, and such a
  // call must not raise the revision.
  board.redo();
  board.clear();
  EXPECT_EQ(board.revision(), revision);
}

}  // namespace
}  // namespace pellbrook
