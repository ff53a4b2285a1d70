/*
 * Paints draft shapes with QPainter. `renderDrawingLayer` fills a transparent image by passing the
 * shapes in list order to `paintDraftShape`, which picks the matching `ShapePainter` overload.
 * That overload sets pen, brush and blending through `applyPaint` and then draws, with stored
 * paths first replayed by `toPainterPath`. Order matters, because an eraser stroke clears what
 * earlier shapes left on the same surface. For that reason the shapes need a layer of their own:
 * painted straight onto a background, an eraser would clear that too.
 */
#include "ui/widgets/drawing_board/shape_painter.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pellbrook {
namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

QPointF mid(QPointF a, QPointF b) { return (a + b) / 2.0; }

// A conic (rational quadratic) curve of weight `w` as line segments.
void conicTo(QPainterPath& path, QPointF p0, QPointF p1, QPointF p2, double w) {
  // Written as a negation so that NaN is caught as well. Weight 0 is the straight line between the
  // ends.
  if (!(w > 0) || !std::isfinite(w)) {
    path.lineTo(p2);
    return;
  }
  // At weight 1 the conic is an ordinary quadratic curve, which Qt draws itself.
  if (w == 1.0) {
    path.quadTo(p1, p2);
    return;
  }
  constexpr int kSegments = 24;
  for (int i = 1; i <= kSegments; ++i) {
    const double t = static_cast<double>(i) / kSegments;
    const double a = (1 - t) * (1 - t), b = 2 * w * t * (1 - t), c = t * t;
    // The division by the sum of the weights makes it rational. From (1,0) over (1,1) to (0,1)
    // with w = 0.7071, t = 0.5 gives x = 0.6036 / 0.8536 = 0.7071, a point of the quarter circle.
    // The last step has a = b = 0 and lands exactly on `p2`.
    path.lineTo((p0 * a + p1 * b + p2 * c) / (a + b + c));
  }
}

// An elliptical arc from the current point to `end`, given by its radii, the
// ellipse's rotation in degrees and which of the four arcs to take (as in SVG).
void arcToPoint(QPainterPath& path, QPointF start, QPointF end, double rx, double ry, double rotationDegrees,
                bool largeArc, bool clockwise) {
  // Equal ends do not determine an ellipse, so nothing is added.
  if (start == end) return;
  rx = std::abs(rx);
  ry = std::abs(ry);
  if (rx == 0 || ry == 0 || !std::isfinite(rx) || !std::isfinite(ry)) {
    path.lineTo(end);
    return;
  }
  const double phi = rotationDegrees / kDegreesPerRadian;
  const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  // The endpoints in the ellipse's own axes, halfway between them.
  const double dx = (start.x() - end.x()) / 2, dy = (start.y() - end.y()) / 2;
  const double x1 = cosPhi * dx + sinPhi * dy;
  const double y1 = -sinPhi * dx + cosPhi * dy;
  // Radii too small to reach: grow them just enough.
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  // From (0,0) to (10,0) with both radii 3, lambda is 25/9, and scaling by its root gives 5,
  // exactly half the distance.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // Rounding after the radii were grown can push `num` slightly below zero, hence the floor before
  // the root.
  double k = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
  // Two ellipses pass through both ends; the sign picks the centre. From (0,0) to (10,0) with
  // radii 7.071, k is 1: a small clockwise arc keeps it and gets the centre (5,5), a large
  // clockwise one gets (5,-5).
  if (largeArc == clockwise) k = -k;
  const double cx1 = k * rx * y1 / ry;
  const double cy1 = -k * ry * x1 / rx;
  const QPointF centre(cosPhi * cx1 - sinPhi * cy1 + (start.x() + end.x()) / 2,
                       sinPhi * cx1 + cosPhi * cy1 + (start.y() + end.y()) / 2);
  const auto angle = [](double ux, double uy, double vx, double vy) {
    // The signed angle from u to v, between -π and π.
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double theta1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
  double sweep = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
  // `atan2` gives the shorter turn, so a turn in the wrong direction is replaced by its
  // complement: -90° becomes 270° for a clockwise arc.
  if (clockwise && sweep < 0) sweep += 2 * std::numbers::pi;
  if (!clockwise && sweep > 0) sweep -= 2 * std::numbers::pi;
  // One segment for every two degrees or part of them, at least 4: 91° gives 46.
  const int segments = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) * kDegreesPerRadian / 2.0)), 4, 720);
  for (int i = 1; i < segments; ++i) {
    const double t = theta1 + sweep * i / segments;
    const double ex = rx * std::cos(t), ey = ry * std::sin(t);
    path.lineTo(centre + QPointF(cosPhi * ex - sinPhi * ey, sinPhi * ex + cosPhi * ey));
  }
  // The end is added as given rather than computed, so rounding leaves no gap before the next
  // step.
  path.lineTo(end);
}

QPainter::CompositionMode compositionOf(int blendMode) {
  using M = QPainter::CompositionMode;
  // The stored blend mode is the index here, so the order must not change. Values outside 0 to 28
  // fall back to SourceOver.
  static const std::array<M, 29> modes = {
      M::CompositionMode_Clear,           M::CompositionMode_Source,          M::CompositionMode_Destination,
      M::CompositionMode_SourceOver,      M::CompositionMode_DestinationOver, M::CompositionMode_SourceIn,
      M::CompositionMode_DestinationIn,   M::CompositionMode_SourceOut,       M::CompositionMode_DestinationOut,
      M::CompositionMode_SourceAtop,      M::CompositionMode_DestinationAtop, M::CompositionMode_Xor,
      M::CompositionMode_Plus,            M::CompositionMode_Multiply,        M::CompositionMode_Screen,
      M::CompositionMode_Overlay,         M::CompositionMode_Darken,          M::CompositionMode_Lighten,
      M::CompositionMode_ColorDodge,      M::CompositionMode_ColorBurn,       M::CompositionMode_HardLight,
      M::CompositionMode_SoftLight,       M::CompositionMode_Difference,      M::CompositionMode_Exclusion,
      M::CompositionMode_Multiply,
      // Hue, saturation, colour and luminosity have no counterpart here.
      M::CompositionMode_SourceOver,      M::CompositionMode_SourceOver,      M::CompositionMode_SourceOver,
      M::CompositionMode_SourceOver,
  };
  return blendMode >= 0 && blendMode < static_cast<int>(modes.size()) ? modes[static_cast<std::size_t>(blendMode)]
                                                                       : M::CompositionMode_SourceOver;
}

QColor colorOf(const DrawPaint& paint) {
  QColor c = QColor::fromRgba(paint.color);
  // Alpha is kept: (244, 67, 54) turns into (11, 188, 201) at the same opacity.
  if (paint.invertColors) c.setRgb(255 - c.red(), 255 - c.green(), 255 - c.blue(), c.alpha());
  return c;
}

QPen penOf(const DrawPaint& paint, double width) {
  static constexpr std::array<Qt::PenCapStyle, 3> caps = {Qt::FlatCap, Qt::RoundCap, Qt::SquareCap};
  static constexpr std::array<Qt::PenJoinStyle, 3> joins = {Qt::MiterJoin, Qt::RoundJoin, Qt::BevelJoin};
  QPen pen(colorOf(paint));
  // Negative or non-finite widths become 0, which Qt draws as a line one pixel wide whatever the
  // transform.
  pen.setWidthF(std::isfinite(width) ? std::max(0.0, width) : 0.0);
  pen.setCapStyle(paint.strokeCap >= 0 && paint.strokeCap < 3 ? caps[static_cast<std::size_t>(paint.strokeCap)]
                                                              : Qt::RoundCap);
  pen.setJoinStyle(paint.strokeJoin >= 0 && paint.strokeJoin < 3 ? joins[static_cast<std::size_t>(paint.strokeJoin)]
                                                                 : Qt::RoundJoin);
  return pen;
}

// Sets up the painter for `paint`: a stroke, or a fill when its style says so.
void applyPaint(QPainter& painter, const DrawPaint& paint, bool fillable) {
  painter.setRenderHint(QPainter::Antialiasing, paint.isAntiAlias);
  painter.setCompositionMode(compositionOf(paint.blendMode));
  // Only callers whose shape has an area pass `fillable`; lines are stroked even if their paint
  // asks for a fill.
  if (fillable && paint.style == 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorOf(paint));
  } else {
    painter.setPen(penOf(paint, paint.strokeWidth));
    painter.setBrush(Qt::NoBrush);
  }
}

// A line through `points`: smoothed with curves through the midpoints, or straight.
QPainterPath linePath(const std::vector<QPointF>& points, bool smooth) {
  QPainterPath path;
  if (points.empty()) return path;
  path.moveTo(points.front());
  if (points.size() == 1) return path;
  if (!smooth || points.size() == 2) {
    for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    return path;
  }
  // For (0,0), (10,0), (10,10): a line to (5,0), a curve around (10,0) to (10,5), a line to
  // (10,10). Neighbouring curves meet at a midpoint in the same direction, so no corner shows.
  // Inner points only pull the line and need not lie on it.
  path.lineTo(mid(points[0], points[1]));
  for (std::size_t i = 1; i + 1 < points.size(); ++i) path.quadTo(points[i], mid(points[i], points[i + 1]));
  path.lineTo(points.back());
  return path;
}

// A path that only moves (a tap) still leaves a dot.
void strokeOrDot(QPainter& painter, const QPainterPath& path) {
  // `drawPath` shows nothing for a lone move, so the point is drawn with the pen instead.
  if (path.elementCount() == 1) {
    painter.drawPoint(path.elementAt(0));
  } else {
    painter.drawPath(path);
  }
}

// `std::visit` needs a matching overload for each alternative of `DraftShape`; a new kind of shape
// must get one here.
struct ShapePainter {
  QPainter& painter;

  void operator()(const SimpleLineShape& s) const {
    if (s.storedAsPoints() || (!s.path && !s.points.empty())) {
      applyPaint(painter, s.paint, false);
      strokeOrDot(painter, linePath(s.points, s.useBezierCurve));
      return;
    }
    applyPaint(painter, s.paint, true);
    strokeOrDot(painter, toPainterPath(s.asPath()));
  }

  // Each stretch of a brush line takes the width of the point it bends around.
  void operator()(const SmoothLineShape& s) const {
    if (s.points.empty()) return;
    applyPaint(painter, s.paint, false);
    const auto widthAt = [&](std::size_t i) {
      // A width list shorter than the points is allowed; the rest take the paint's width.
      return i < s.strokeWidthList.size() ? s.strokeWidthList[i] : s.paint.strokeWidth;
    };
    const auto& p = s.points;
    if (p.size() == 1) {
      painter.setPen(penOf(s.paint, widthAt(0)));
      painter.drawPoint(p[0]);
      return;
    }
    // A pen has one width, so the line is drawn piece by piece. With four points: a line from the
    // first to the first midpoint, two curves from midpoint to midpoint, then the closing line
    // after the loop.
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      QPainterPath piece;
      if (!s.useBezierCurve || p.size() == 2) {
        piece.moveTo(p[i]);
        piece.lineTo(p[i + 1]);
        // A straight piece belongs to both its ends and takes their mean: widths 3 and 5 give 4.
        painter.setPen(penOf(s.paint, (widthAt(i) + widthAt(i + 1)) / 2));
      } else if (i == 0) {
        piece.moveTo(p[0]);
        piece.lineTo(mid(p[0], p[1]));
        painter.setPen(penOf(s.paint, widthAt(0)));
      } else {
        piece.moveTo(mid(p[i - 1], p[i]));
        piece.quadTo(p[i], mid(p[i], p[i + 1]));
        painter.setPen(penOf(s.paint, widthAt(i)));
      }
      painter.drawPath(piece);
    }
    if (s.useBezierCurve && p.size() > 2) {
      const std::size_t last = p.size() - 1;
      painter.setPen(penOf(s.paint, widthAt(last)));
      painter.drawLine(mid(p[last - 1], p[last]), p[last]);
    }
  }

  void operator()(const StraightLineShape& s) const {
    applyPaint(painter, s.paint, false);
    painter.drawLine(QLineF(s.startPoint, s.endPoint));
  }

  void operator()(const RectangleShape& s) const {
    applyPaint(painter, s.paint, true);
    // Dragging up or left leaves the end before the start; normalising turns (30,20) to (10,5)
    // into a rectangle at (10,5) of 20 by 15.
    painter.drawRect(QRectF(s.startPoint, s.endPoint).normalized());
  }

  void operator()(const CircleShape& s) const {
    applyPaint(painter, s.paint, true);
    if (!s.isEllipse) {
      painter.drawEllipse(s.center, s.radius, s.radius);
    } else if (s.startFromCenter) {
      painter.drawEllipse(s.center, std::abs(s.endPoint.x() - s.center.x()), std::abs(s.endPoint.y() - s.center.y()));
    } else {
      painter.drawEllipse(QRectF(s.startPoint, s.endPoint).normalized());
    }
  }

  void operator()(const EraserShape& s) const {
    applyPaint(painter, s.paint, false);
    // Has to follow `applyPaint`, which sets the blend mode from the paint. Clear makes the
    // covered pixels transparent whatever the colour.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    strokeOrDot(painter, toPainterPath(s.path));
  }
};

}  // namespace

// Replays the steps while tracking the current point and the start of the subpath, which relative
// steps and `close` depend on. Each step must carry as many values as its type reads, since the
// indexing below is unchecked.
QPainterPath toPainterPath(const DrawPath& drawPath) {
  using T = PathStep::Type;
  QPainterPath path;
  path.setFillRule(drawPath.fillType == 1 ? Qt::OddEvenFill : Qt::WindingFill);
  QPointF current(0, 0);
  QPointF subpathStart(0, 0);
  const auto ensureStarted = [&] {
    // An empty QPainterPath would start its first line at the origin. After a leading shift by
    // (5,5) the current point is (5,5), and the line must start there.
    if (path.elementCount() == 0) path.moveTo(current);
  };
  for (const PathStep& step : drawPath.steps) {
    const auto& v = step.values;
    const auto at = [&](std::size_t i) { return QPointF(v[i], v[i + 1]); };
    const bool relative = step.type == T::relativeMoveTo || step.type == T::relativeLineTo ||
                          step.type == T::relativeQuadraticBezierTo || step.type == T::relativeCubicTo ||
                          step.type == T::relativeConicTo;
    // All points of a relative step count from the point before the step, control points included;
    // they are not chained to each other.
    const QPointF base = relative ? current : QPointF(0, 0);
    switch (step.type) {
      case T::moveTo:
      case T::relativeMoveTo:
        current = subpathStart = base + at(0);
        path.moveTo(current);
        break;
      case T::lineTo:
      case T::relativeLineTo:
        ensureStarted();
        current = base + at(0);
        path.lineTo(current);
        break;
      case T::quadraticBezierTo:
      case T::relativeQuadraticBezierTo:
        ensureStarted();
        path.quadTo(base + at(0), base + at(2));
        current = base + at(2);
        break;
      case T::cubicTo:
      case T::relativeCubicTo:
        ensureStarted();
        path.cubicTo(base + at(0), base + at(2), base + at(4));
        current = base + at(4);
        break;
      case T::conicTo:
      case T::relativeConicTo:
        ensureStarted();
        conicTo(path, current, base + at(0), base + at(2), v[4]);
        current = base + at(2);
        break;
      case T::arcTo: {
        const QRectF rect = QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3])).normalized();
        // Qt takes degrees, positive counterclockwise, so the radians are converted and their sign
        // flipped: a sweep of π/2 becomes -90.
        const double start = -v[4] * kDegreesPerRadian;
        const double sweep = -v[5] * kDegreesPerRadian;
        // Without the move, Qt would join the arc to the current position with a line, on an empty
        // path from the origin.
        if (step.flags[0] || path.elementCount() == 0) {
          path.arcMoveTo(rect, start);
          subpathStart = path.currentPosition();
        }
        path.arcTo(rect, start, sweep);
        current = path.currentPosition();
        break;
      }
      case T::arcToPoint:
      case T::relativeArcToPoint: {
        ensureStarted();
        // The relative arc is not among the types of `relative` above, so the current point is
        // added here. It applies to the end only, not to the radii or rotation.
        const QPointF end = step.type == T::relativeArcToPoint ? current + at(0) : at(0);
        arcToPoint(path, current, end, v[2], v[3], v[4], step.flags[0], step.flags[1]);
        current = end;
        break;
      }
      case T::close:
        path.closeSubpath();
        current = subpathStart;
        break;
      case T::shift:
        // Moves what has been built so far, not later absolute steps. A line from (0,0) to (10,0)
        // shifted by (5,5) ends at (15,5), and both tracked points move along.
        path.translate(at(0));
        current += at(0);
        subpathStart += at(0);
        break;
    }
  }
  return path;
}

void paintDraftShape(QPainter& painter, const DraftShape& shape) {
  // Keeps pen, brush and above all the eraser's Clear mode from leaking into the next shape.
  painter.save();
  std::visit(ShapePainter{painter}, shape);
  painter.restore();
}

QImage renderDrawingLayer(const std::vector<DraftShape>& shapes, QSize size, const QTransform& transform,
                          double devicePixelRatio) {
  // Allocated in device pixels: 400 by 300 at ratio 2 is 800 by 600. With the ratio set on the
  // image, painting still uses 400 by 300 units.
  QImage layer(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(devicePixelRatio);
  // A new QImage holds uninitialised memory, so it must be filled before painting.
  layer.fill(Qt::transparent);
  QPainter painter(&layer);
  painter.setTransform(transform);
  for (const DraftShape& shape : shapes) paintDraftShape(painter, shape);
  return layer;
}

}  // namespace pellbrook
