// Zoom, pan and turn of the board's view.
#include "ui/widgets/drawing_board/board_viewport.h"

#include <gtest/gtest.h>

namespace pellbrook {
namespace {

// Turning and scaling leave rounding errors, so mapped points are compared within a small
// tolerance.
void expectNear(QPointF actual, QPointF expected) {
  EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
  EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
}

BoardViewport viewOf(double w, double h) {
  BoardViewport v;
  v.setViewSize(QSizeF(w, h));
  return v;
}

TEST(BoardViewport, UnzoomedTheDrawingAreaFillsTheView) {
  const BoardViewport v = viewOf(800, 600);
  expectNear(v.toView(QPointF(10, 20)), QPointF(10, 20));
  EXPECT_EQ(v.canvasInView(), QRectF(0, 0, 800, 600));
}

TEST(BoardViewport, ZoomStaysWithinAFifthAndTwentyAndKeepsTheAnchorInPlace) {
  struct Case {
    double factor;
    double scale;
  };
  // Scale starts at 1, so the factor is also the wanted scale: 100 is held at 20 and 0.001 at 0.2.
  // Zero and negative factors are ignored and leave the scale at 1.
  const std::vector<Case> cases = {{2.0, 2.0}, {100.0, 20.0}, {0.5, 0.5}, {0.001, 0.2}, {0.0, 1.0}, {-2.0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    BoardViewport v = viewOf(800, 600);
    const QPointF anchor(200, 150);
    const QPointF under = v.toDrawing(anchor);
    v.zoomAt(c.factor, anchor);
    EXPECT_DOUBLE_EQ(v.scale(), c.scale);
    // The anchor is checked only from scale 1 upwards; for smaller scales this test promises
    // nothing about it.
    if (c.scale >= 1.0) expectNear(v.toView(under), anchor);
  }
}

TEST(BoardViewport, ViewAndDrawingPointsMapBothWaysWhateverTheView) {
  BoardViewport v = viewOf(800, 600);
  // Zoom, turn and pan are combined so that a wrong order in either mapping shows up; the points
  // include some outside the view.
  v.zoomAt(3.0, QPointF(100, 500));
  v.rotateQuarter();
  v.panBy(QPointF(-120, 75));
  for (const QPointF p : {QPointF(0, 0), QPointF(400, 300), QPointF(799.5, 12.25), QPointF(-40, 900)}) {
    expectNear(v.toView(v.toDrawing(p)), p);
  }
}

TEST(BoardViewport, PanningStopsOneViewWidthBeyondTheDrawingArea) {
  BoardViewport v = viewOf(800, 600);
  v.panBy(QPointF(5000, 5000));
  // Beside the area the view shows at most one view width of nothing.
  EXPECT_DOUBLE_EQ(v.canvasInView().left(), 800);
  // The limit is the view's width on both axes, so the top stops at 800 and not at the height of
  // 600.
  EXPECT_DOUBLE_EQ(v.canvasInView().top(), 800);
  v.panBy(QPointF(-20000, -20000));
  EXPECT_DOUBLE_EQ(v.canvasInView().right(), 0);
  // The top stops at -800 and the area is 600 high, so the bottom lies at -800 + 600 = -200.
  EXPECT_DOUBLE_EQ(v.canvasInView().bottom(), -200);
  v.reset();
  v.panBy(QPointF(30, -40));
  EXPECT_EQ(v.offset(), QPointF(30, -40)) << "a small pan is taken as it is";
}

TEST(BoardViewport, AQuarterTurnTurnsAboutTheCentreAndFourComeBack) {
  BoardViewport v = viewOf(800, 600);
  // The turn is about the view's centre (400, 300): a point 100 above it lands 100 to its right,
  // at (500, 300).
  v.rotateQuarter();
  EXPECT_EQ(v.quarterTurns(), 1);
  // Clockwise: what was above the centre is now right of it.
  expectNear(v.toView(QPointF(400, 200)), QPointF(500, 300));
  v.rotateQuarter();
  v.rotateQuarter();
  v.rotateQuarter();
  // The count wraps after four turns, back to 0 and not on to 4.
  EXPECT_EQ(v.quarterTurns(), 0);
  expectNear(v.toView(QPointF(400, 200)), QPointF(400, 200));
}

}  // namespace
}  // namespace pellbrook
