/*
 * Describes the path steps in one table and builds stroke paints and polylines. Each row of the
 * table ties a step type to its stored name and its key layout, and the static lookups of PathStep
 * are thin reads of it. The draft reader and writer take their keys and value order from there.
 * The table is built on first use and not changed afterwards, so the references and names handed
 * out stay valid while the program runs.
 */
#include "ui/widgets/drawing_board/draft_shapes.h"

namespace pellbrook {

// What is not set here comes from the member initialisers of DrawPaint, so changing one of those
// changes these strokes too.
DrawPaint DrawPaint::stroke(quint32 color, double width) {
  DrawPaint p;
  p.color = color;
  p.strokeWidth = width;
  return p;
}

namespace {

using Field = PathStep::Field;
using Kind = PathStep::Field::Kind;
using Type = PathStep::Type;

struct StepInfo {
  Type type;
  const char* name;
  std::vector<Field> fields;
};

// Rows must stand in the order of PathStep::Type, because infoOf uses the enum value as the index:
// lineTo is 1 and so must be row 1. The field order within a row fixes the order of the step's
// values and flags; for conicTo, "w" is values[4].
const std::vector<StepInfo>& stepTable() {
  static const std::vector<StepInfo> table = [] {
    const Field x{"x", Kind::number, {}}, y{"y", Kind::number, {}};
    const Field dx{"dx", Kind::number, {}}, dy{"dy", Kind::number, {}};
    const Field x1{"x1", Kind::number, {}}, y1{"y1", Kind::number, {}};
    const Field x2{"x2", Kind::number, {}}, y2{"y2", Kind::number, {}};
    const Field x3{"x3", Kind::number, {}}, y3{"y3", Kind::number, {}};
    const Field w{"w", Kind::number, {}};
    const Field radius{"radius", Kind::group, {"x", "y"}};
    const Field rotation{"rotation", Kind::number, {}};
    const Field largeArc{"largeArc", Kind::flag, {}}, clockwise{"clockwise", Kind::flag, {}};
    return std::vector<StepInfo>{
        {Type::moveTo, "moveTo", {x, y}},
        {Type::lineTo, "lineTo", {x, y}},
        {Type::relativeMoveTo, "relativeMoveTo", {dx, dy}},
        {Type::relativeLineTo, "relativeLineTo", {dx, dy}},
        {Type::quadraticBezierTo, "quadraticBezierTo", {x1, y1, x2, y2}},
        {Type::relativeQuadraticBezierTo, "relativeQuadraticBezierTo", {x1, y1, x2, y2}},
        {Type::cubicTo, "cubicTo", {x1, y1, x2, y2, x3, y3}},
        {Type::relativeCubicTo, "relativeCubicTo", {x1, y1, x2, y2, x3, y3}},
        {Type::conicTo, "conicTo", {x1, y1, x2, y2, w}},
        {Type::relativeConicTo, "relativeConicTo", {x1, y1, x2, y2, w}},
        {Type::arcTo,
         "arcTo",
         {{"rect", Kind::group, {"left", "top", "right", "bottom"}},
          {"startAngle", Kind::number, {}},
          {"sweepAngle", Kind::number, {}},
          {"forceMoveTo", Kind::flag, {}}}},
        {Type::arcToPoint, "arcToPoint", {{"arcEnd", Kind::group, {"dx", "dy"}}, radius, rotation, largeArc, clockwise}},
        {Type::relativeArcToPoint,
         "relativeArcToPoint",
         {{"arcEndDelta", Kind::group, {"dx", "dy"}}, radius, rotation, largeArc, clockwise}},
        {Type::close, "close", {}},
        {Type::shift, "shift", {{"offset", Kind::group, {"dx", "dy"}}}},
    };
  }();
  return table;
}

// There is no bounds check, so `type` must be a declared enumerator with its own row.
const StepInfo& infoOf(Type type) { return stepTable()[static_cast<std::size_t>(type)]; }

}  // namespace

const std::vector<PathStep::Field>& PathStep::layout(Type type) { return infoOf(type).fields; }

const char* PathStep::name(Type type) { return infoOf(type).name; }

// The match is exact and case-sensitive; a name without a row gives nullopt, which the draft
// reader turns into an error.
std::optional<PathStep::Type> PathStep::fromName(const std::string& name) {
  for (const StepInfo& info : stepTable()) {
    if (name == info.name) return info.type;
  }
  return std::nullopt;
}

const std::vector<PathStep::Type>& PathStep::allTypes() {
  static const std::vector<Type> types = [] {
    std::vector<Type> out;
    for (const StepInfo& info : stepTable()) out.push_back(info.type);
    return out;
  }();
  return types;
}

DrawPath DrawPath::polyline(const std::vector<QPointF>& points) {
  DrawPath path;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Three points give a moveTo and two lineTo steps, a single point a lone moveTo, and no points
    // an empty path.
    path.steps.push_back(i == 0 ? PathStep::moveTo(points[i]) : PathStep::lineTo(points[i]));
  }
  return path;
}

}  // namespace pellbrook
