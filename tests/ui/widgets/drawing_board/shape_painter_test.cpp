// Painting shapes: an eraser clears strokes drawn before it and never what
// lies under the drawing or strokes drawn after it; stored path steps become
// the geometry they describe.
#include "ui/widgets/drawing_board/shape_painter.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

#include <numbers>

namespace pellbrook {
namespace {

// By default opaque black and 6 wide, so it reaches 3 to either side of the line from a to b.
DraftShape line(QPointF a, QPointF b, quint32 color = 0xFF000000u, double width = 6) {
  return StraightLineShape{a, b, DrawPaint::stroke(color, width)};
}

// Reaches 10 to either side of its path by default. Its paint is opaque black, so an eraser
// painted like an ordinary stroke would leave black pixels that the tests see.
DraftShape eraser(std::vector<QPointF> points, double width = 20) {
  return EraserShape{DrawPath::polyline(points), DrawPaint::stroke(0xFF000000u, width)};
}

// The drawing over a page whose colour stands for the question under the sheet.
QImage overQuestion(const std::vector<DraftShape>& shapes, QTransform transform = {}) {
  QImage page(200, 100, QImage::Format_ARGB32_Premultiplied);
  page.fill(QColor(0xFF, 0xEE, 0xAA));
  QPainter p(&page);
  // The shapes are first painted into a layer of their own, and the finished layer is laid over
  // the page. Erasing makes the layer transparent, so the page shows through; painting straight
  // onto the page would let the eraser clear the page as well.
  p.drawImage(0, 0, renderDrawingLayer(shapes, QSize(200, 100), transform));
  return page;
}

TEST(ShapePainter, AnEraserClearsEarlierStrokesOnlyAndNeverTheQuestionUnderThem) {
  const QColor question(0xFF, 0xEE, 0xAA);
  // The eraser covers x from 90 to 110 and the red stroke from 98 to 102. So 92,50 is erased black
  // with no red over it, 100,50 is red drawn after the erasing, and 30,50 lies outside both. Order
  // in the list is order of drawing.
  const QImage page = overQuestion({
      line({10, 50}, {190, 50}),                           // a black stroke across
      eraser({{100, 30}, {100, 70}}),                      // erased in the middle
      line({100, 10}, {100, 90}, 0xFFF44336u, 4),          // a red stroke drawn after the eraser
  });
  EXPECT_EQ(page.pixelColor(30, 50), QColor(Qt::black)) << "the stroke outside the eraser stays";
  EXPECT_EQ(page.pixelColor(92, 50), question) << "the eraser shows the question again, not white";
  EXPECT_EQ(page.pixelColor(100, 50), QColor(0xF4, 0x43, 0x36)) << "a later stroke is not erased";
  // Nothing is drawn here, so the layer has to start out transparent and not white.
  EXPECT_EQ(page.pixelColor(150, 20), question);
}

TEST(ShapePainter, AnEraserErasesWhateverBlendModeItsPaintRecords) {
  EraserShape e = std::get<EraserShape>(eraser({{100, 30}, {100, 70}}));
  // 3 is the mode an ordinary stroke paint is written with. A painter that took it from the
  // eraser's paint would draw a black bar at 100,50 instead of clearing it.
  e.paint.blendMode = 3;
  const QImage page = overQuestion({line({10, 50}, {190, 50}), e});
  EXPECT_EQ(page.pixelColor(100, 50), QColor(0xFF, 0xEE, 0xAA));
}

TEST(ShapePainter, TheLayerFollowsTheViewTransform) {
  QTransform zoom;
  zoom.scale(2, 2);
  // Scaled by 2, the line runs from 20,20 to 80,20 and is 12 wide, covering y from 14 to 26.
  // Unscaled it would end near x 40, and 60,20 would stay empty.
  const QImage page = overQuestion({line({10, 10}, {40, 10})}, zoom);
  EXPECT_EQ(page.pixelColor(60, 20), QColor(Qt::black));
  EXPECT_NE(page.pixelColor(60, 10), QColor(Qt::black));
}

// Relative steps count their control points and their end from the point where the path stood
// before the step, not from one another. The cubic from 1,1 with an end of 3,0 stops at 4,1.
TEST(ShapePainter, PathStepsMakeTheGeometryTheyDescribe) {
  using T = PathStep::Type;
  struct Case {
    const char* name;
    std::vector<PathStep> steps;
    QPointF end;      // where the path stops
    QRectF bounds;    // its extent (empty: not checked)
  };
  const double quarter = std::numbers::pi / 2;
  // With y pointing down, a positive sweep runs clockwise: the quarter turn in the 20 by 20 square
  // goes from 20,10 to 10,20. The first half circle goes from 0,0 to 20,0 clockwise and so over
  // the top, up to y -10; the relative one runs back the other way and bulges down to 10. A shift
  // moves the finished points and the current point alike, 10,0 to 15,5.
  const std::vector<Case> cases = {
      {"moveTo and lineTo", {PathStep::moveTo({1, 2}), PathStep::lineTo({11, 2})}, {11, 2}, {1, 2, 10, 0}},
      {"relative steps from the current point",
       {PathStep::moveTo({10, 10}), {T::relativeMoveTo, {5, 5}, {}}, {T::relativeLineTo, {-5, 10}, {}}},
       {10, 25}, {}},
      {"a quadratic curve", {PathStep::moveTo({0, 0}), {T::quadraticBezierTo, {10, 20, 20, 0}, {}}}, {20, 0}, {}},
      {"a relative quadratic curve",
       {PathStep::moveTo({10, 10}), {T::relativeQuadraticBezierTo, {5, 5, 10, 0}, {}}}, {20, 10}, {}},
      {"a cubic curve", {PathStep::moveTo({0, 0}), {T::cubicTo, {0, 10, 10, 10, 10, 0}, {}}}, {10, 0}, {}},
      {"a relative cubic curve", {PathStep::moveTo({1, 1}), {T::relativeCubicTo, {0, 1, 2, 1, 3, 0}, {}}}, {4, 1}, {}},
      {"a conic", {PathStep::moveTo({0, 0}), {T::conicTo, {10, 10, 20, 0, 0.5}, {}}}, {20, 0}, {}},
      {"a relative conic", {PathStep::moveTo({5, 5}), {T::relativeConicTo, {5, 5, 10, 0, 2.0}, {}}}, {15, 5}, {}},
      {"an arc of a quarter turn, clockwise from three o'clock",
       {{T::arcTo, {0, 0, 20, 20, 0, quarter}, {true}}}, {10, 20}, {10, 10, 10, 10}},
      {"an arc to a point: a half circle",
       {PathStep::moveTo({0, 0}), {T::arcToPoint, {20, 0, 10, 10, 0}, {false, true}}}, {20, 0}, {0, -10, 20, 10}},
      {"a relative arc to a point", {PathStep::moveTo({20, 0}), {T::relativeArcToPoint, {-20, 0, 10, 10, 0}, {false, true}}},
       {0, 0}, {0, 0, 20, 10}},
      {"close goes back to the start",
       {PathStep::moveTo({0, 0}), PathStep::lineTo({10, 0}), PathStep::lineTo({10, 10}), {T::close, {}, {}}}, {0, 0}, {}},
      {"shift moves all that came before",
       {PathStep::moveTo({0, 0}), PathStep::lineTo({10, 0}), {T::shift, {5, 5}, {}}}, {15, 5}, {5, 5, 10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QPainterPath path = toPainterPath(DrawPath{0, c.steps});
    EXPECT_NEAR(path.currentPosition().x(), c.end.x(), 1e-6);
    EXPECT_NEAR(path.currentPosition().y(), c.end.y(), 1e-6);
    // isNull() is true when width and height are both zero, as in cases that give no extent.
    // isEmpty() would also skip the flat extents of the first and last case, whose height is zero.
    if (!c.bounds.isNull()) {
      const QRectF b = path.boundingRect();
      // Looser than the end points because an arc is made of cubic curves, which follow a circle
      // closely but not exactly.
      EXPECT_NEAR(b.left(), c.bounds.left(), 0.05);
      EXPECT_NEAR(b.top(), c.bounds.top(), 0.05);
      EXPECT_NEAR(b.right(), c.bounds.right(), 0.05);
      EXPECT_NEAR(b.bottom(), c.bounds.bottom(), 0.05);
    }
  }
  // Fill type 1 is the even-odd rule. An empty path is enough, as the rule belongs to the path and
  // not to its steps.
  EXPECT_EQ(toPainterPath(DrawPath{1, {}}).fillRule(), Qt::OddEvenFill);
}

TEST(ShapePainter, ABrushLineIsWideWhereItsWidthsAreWide) {
  SmoothLineShape brush;
  brush.points = {{10, 50}, {60, 50}, {110, 50}, {160, 50}, {190, 50}};
  // One width for each point, 30 up to x 60 and 2 from x 110 on. The paint's own width of 10
  // reaches just 5 from the line, so black at 50,40, which is 10 above it, can come from this list
  // alone.
  brush.strokeWidthList = {30, 30, 2, 2, 2};
  brush.paint = DrawPaint::stroke(0xFF000000u, 10);
  const QImage page = overQuestion({brush});
  EXPECT_EQ(page.pixelColor(50, 40), QColor(Qt::black)) << "wide at the start";
  EXPECT_NE(page.pixelColor(160, 40), QColor(Qt::black)) << "thin at the end";
  // Shows that the thin end is drawn at all; without this, the check above it would also pass for
  // a line that stopped early.
  EXPECT_EQ(page.pixelColor(160, 50), QColor(Qt::black));
}

}  // namespace
}  // namespace pellbrook
