#pragma once

// The shapes of a drawing on the drawing board, as plain values: what the
// board draws, what its history keeps and what a stored draft holds.
// Coordinates are logical pixels of the drawing area (origin top left).

#include <QPointF>
#include <QRgb>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace pellbrook {

// How a shape is painted. Numbers keep the stored draft's codes: blend mode
// 0 clear … 3 source-over … 28 luminosity; filter quality 0 none … 3 high;
// caps 0 butt, 1 round, 2 square; joins 0 miter, 1 round, 2 bevel; style
// 0 fill, 1 stroke.
struct DrawPaint {
  int blendMode = 3;
  quint32 color = 0xFF000000u;  // ARGB
  std::optional<QString> colorFilter;
  int filterQuality = 3;
  std::optional<QString> imageFilter;
  bool invertColors = false;
  bool isAntiAlias = true;
  std::optional<QString> maskFilter;
  int strokeCap = 1;
  int strokeJoin = 1;
  double strokeWidth = 3.0;
  int style = 1;

  bool operator==(const DrawPaint&) const = default;

  // What the board paints with: source-over, round ends, antialiased strokes.
  static DrawPaint stroke(quint32 color, double width);
};

// One step of a path, with its numbers and flags in the stored key order
// (see `PathStep::layout`).
struct PathStep {
  enum class Type {
    moveTo,
    lineTo,
    relativeMoveTo,
    relativeLineTo,
    quadraticBezierTo,
    relativeQuadraticBezierTo,
    cubicTo,
    relativeCubicTo,
    conicTo,
    relativeConicTo,
    arcTo,
    arcToPoint,
    relativeArcToPoint,
    close,
    shift,
  };

  Type type = Type::moveTo;
  std::vector<double> values;
  std::vector<bool> flags;

  bool operator==(const PathStep&) const = default;

  static PathStep moveTo(QPointF p) { return {Type::moveTo, {p.x(), p.y()}, {}}; }
  static PathStep lineTo(QPointF p) { return {Type::lineTo, {p.x(), p.y()}, {}}; }

  // The stored keys of a step type, in order: each a number, a flag, or a
  // group of numbers under one key ({"left", "top", ...}).
  struct Field {
    const char* key;
    enum class Kind { number, flag, group } kind;
    std::vector<const char*> members;  // a group's keys
  };
  static const std::vector<Field>& layout(Type type);
  static const char* name(Type type);
  static std::optional<Type> fromName(const std::string& name);
  // Every type, in declaration order.
  static const std::vector<Type>& allTypes();
};

// A path as a list of steps, with its fill rule (0 non-zero, 1 even-odd).
struct DrawPath {
  int fillType = 0;
  std::vector<PathStep> steps;
  bool operator==(const DrawPath&) const = default;

  // A polyline through `points`: one moveTo, then lineTo steps.
  static DrawPath polyline(const std::vector<QPointF>& points);
};

// A free-hand pen line: kept as points (smoothed drawing) or as a path.
struct SimpleLineShape {
  double minPointDistance = 2.0;
  bool useBezierCurve = true;
  std::vector<QPointF> points;
  std::optional<DrawPath> path;  // the path form, when read as one
  DrawPaint paint;
  bool operator==(const SimpleLineShape&) const = default;

  // Stored as points when it draws smoothed curves through points, else as a path.
  bool storedAsPoints() const { return useBezierCurve && !points.empty(); }
  // The path form: the path read, or a polyline through the points.
  DrawPath asPath() const { return path ? *path : DrawPath::polyline(points); }
};

// A brush line whose width changes along it: one width per point.
struct SmoothLineShape {
  double brushPrecision = 0.4;
  double minPointDistance = 2.0;
  bool useBezierCurve = true;
  int smoothLevel = 1;
  std::vector<QPointF> points;
  std::vector<double> strokeWidthList;
  DrawPaint paint;
  bool operator==(const SmoothLineShape&) const = default;
};

struct StraightLineShape {
  QPointF startPoint;
  QPointF endPoint;
  DrawPaint paint;
  bool operator==(const StraightLineShape&) const = default;
};

struct RectangleShape {
  QPointF startPoint;
  QPointF endPoint;
  DrawPaint paint;
  bool operator==(const RectangleShape&) const = default;
};

// A circle from its centre, or an ellipse (from its centre or in the box of
// its two points).
struct CircleShape {
  bool isEllipse = false;
  bool startFromCenter = true;
  QPointF center;
  double radius = 0.0;
  QPointF startPoint;
  QPointF endPoint;
  DrawPaint paint;
  bool operator==(const CircleShape&) const = default;
};

// A stroke that erases what was drawn before it, whatever its paint says.
struct EraserShape {
  DrawPath path;
  DrawPaint paint;
  bool operator==(const EraserShape&) const = default;
};

using DraftShape =
    std::variant<SimpleLineShape, SmoothLineShape, StraightLineShape, RectangleShape, CircleShape, EraserShape>;

}  // namespace pellbrook
