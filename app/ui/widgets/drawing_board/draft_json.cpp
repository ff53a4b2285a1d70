/*
 * Turns a list of board shapes into stored JSON text and reads such text back with strict checks.
 * encodeDraft visits each shape with ShapeWriter, which builds one object out of small helpers for
 * points, paint and paths. decodeDraft parses the text and picks a reader by the stored "type";
 * the readers fetch keys through checked accessors that throw DraftFormatError with the place of
 * the fault. Both directions follow PathStep::layout for path steps, so they agree on keys and
 * order. Elsewhere the key names are spelled out twice, and a change on one side needs the same
 * change on the other.
 */
#include "ui/widgets/drawing_board/draft_json.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/json/json_input.h"

namespace pellbrook {
namespace {

// --- writing ------------------------------------------------------------------------

Json pointJson(QPointF p) {
  Json j = Json::object();
  j["dx"] = p.x();
  j["dy"] = p.y();
  return j;
}

Json pointsJson(const std::vector<QPointF>& points) {
  // Starting from an array and not from a default Json, which is null, makes an empty list come
  // out as [], which pointsAt accepts; it would refuse null.
  Json list = Json::array();
  for (const QPointF& p : points) list.push_back(pointJson(p));
  return list;
}

// The three filters are left out when unset, and filterAt reads a missing key as unset, so they
// survive a round trip. The other keys are written unconditionally because paintAt requires them.
Json paintJson(const DrawPaint& p) {
  Json j = Json::object();
  j["blendMode"] = p.blendMode;
  j["color"] = p.color;
  if (p.colorFilter) j["colorFilter"] = toStd(*p.colorFilter);
  j["filterQuality"] = p.filterQuality;
  if (p.imageFilter) j["imageFilter"] = toStd(*p.imageFilter);
  j["invertColors"] = p.invertColors;
  j["isAntiAlias"] = p.isAntiAlias;
  if (p.maskFilter) j["maskFilter"] = toStd(*p.maskFilter);
  j["strokeCap"] = p.strokeCap;
  j["strokeJoin"] = p.strokeJoin;
  j["strokeWidth"] = p.strokeWidth;
  j["style"] = p.style;
  return j;
}

// Walks the layout of the type with two cursors, because a step keeps numbers and flags in
// separate flat lists and the members of a group lie among the numbers. For arcToPoint, values 0
// and 1 go under "arcEnd", 2 and 3 under "radius" and 4 under "rotation", while flags 0 and 1
// become "largeArc" and "clockwise". A step with fewer entries than its layout makes at() throw
// std::out_of_range.
Json stepJson(const PathStep& step) {
  Json j = Json::object();
  j["type"] = PathStep::name(step.type);
  std::size_t value = 0;
  std::size_t flag = 0;
  for (const PathStep::Field& field : PathStep::layout(step.type)) {
    switch (field.kind) {
      case PathStep::Field::Kind::number:
        j[field.key] = step.values.at(value++);
        break;
      case PathStep::Field::Kind::flag:
        j[field.key] = static_cast<bool>(step.flags.at(flag++));
        break;
      case PathStep::Field::Kind::group: {
        Json group = Json::object();
        for (const char* member : field.members) group[member] = step.values.at(value++);
        j[field.key] = std::move(group);
        break;
      }
    }
  }
  return j;
}

Json pathJson(const DrawPath& path) {
  Json steps = Json::array();
  for (const PathStep& step : path.steps) steps.push_back(stepJson(step));
  Json j = Json::object();
  j["fillType"] = path.fillType;
  j["steps"] = std::move(steps);
  return j;
}

Json withType(const char* type) {
  Json j = Json::object();
  j["type"] = type;
  return j;
}

// std::visit needs an overload for each alternative of DraftShape, so a new alternative without
// one does not compile. The type strings must match those compared in draftShapeFromJson, where an
// unknown string is read as a free-hand line.
struct ShapeWriter {
  Json operator()(const SimpleLineShape& s) const {
    Json j = withType("SimpleLine");
    j["minPointDistance"] = s.minPointDistance;
    j["useBezierCurve"] = s.useBezierCurve;
    // Just one of the two keys is written, and simpleLineFrom tells the forms apart by "points". A
    // line with points but smoothing off is written as a polyline path, so it comes back with a
    // path and no points.
    if (s.storedAsPoints()) {
      j["points"] = pointsJson(s.points);
    } else {
      j["path"] = pathJson(s.asPath());
    }
    j["paint"] = paintJson(s.paint);
    return j;
  }
  Json operator()(const SmoothLineShape& s) const {
    Json j = withType("SmoothLine");
    j["brushPrecision"] = s.brushPrecision;
    j["minPointDistance"] = s.minPointDistance;
    j["useBezierCurve"] = s.useBezierCurve;
    j["smoothLevel"] = s.smoothLevel;
    j["points"] = pointsJson(s.points);
    // The widths are written as held, without matching their count to the points; smoothLineFrom
    // evens that out when reading.
    Json widths = Json::array();
    for (double w : s.strokeWidthList) widths.push_back(w);
    j["strokeWidthList"] = std::move(widths);
    j["paint"] = paintJson(s.paint);
    return j;
  }
  Json operator()(const StraightLineShape& s) const { return twoPoints("StraightLine", s.startPoint, s.endPoint, s.paint); }
  Json operator()(const RectangleShape& s) const { return twoPoints("Rectangle", s.startPoint, s.endPoint, s.paint); }
  Json operator()(const CircleShape& s) const {
    Json j = withType("Circle");
    j["isEllipse"] = s.isEllipse;
    j["startFromCenter"] = s.startFromCenter;
    j["center"] = pointJson(s.center);
    j["radius"] = s.radius;
    j["startPoint"] = pointJson(s.startPoint);
    j["endPoint"] = pointJson(s.endPoint);
    j["paint"] = paintJson(s.paint);
    return j;
  }
  Json operator()(const EraserShape& s) const {
    Json j = withType("Eraser");
    j["path"] = pathJson(s.path);
    j["paint"] = paintJson(s.paint);
    return j;
  }

  static Json twoPoints(const char* type, QPointF start, QPointF end, const DrawPaint& paint) {
    Json j = withType(type);
    j["startPoint"] = pointJson(start);
    j["endPoint"] = pointJson(end);
    j["paint"] = paintJson(paint);
    return j;
  }
};

// --- reading ------------------------------------------------------------------------

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  // The place comes first and then the fault, as in: shape Circle.center: "dx" is missing.
  throw DraftFormatError(QString::fromStdString(where + ": " + what));
}

std::string typeName(const Json& j) { return j.type_name(); }

// The result refers into `object`, so the parsed document must outlive it; decodeDraft holds the
// document for the whole read. Because fail does not return, the end iterator is never
// dereferenced.
const Json& member(const Json& object, const char* key, const std::string& where) {
  const auto it = object.find(key);
  if (it == object.end()) fail(where, std::string("\"") + key + "\" is missing");
  return *it;
}

using KindTest = bool (Json::*)() const noexcept;

// `value` (what `label` names) is of the kind `is` tests, or the drawing is unreadable.
const Json& ofKind(const Json& value, const std::string& label, KindTest is, const char* kind, const std::string& where) {
  // The label goes into the message as given, so callers quote key names themselves, while list
  // items pass a plain phrase such as "a point".
  if (!(value.*is)()) fail(where, label + " is " + typeName(value) + ", not " + kind);
  return value;
}

const Json& memberOfKind(const Json& object, const char* key, KindTest is, const char* kind, const std::string& where) {
  return ofKind(member(object, key, where), std::string("\"") + key + "\"", is, kind, where);
}

// The "type" of a shape or a path step.
std::string typeOf(const Json& j, const std::string& where) {
  return memberOfKind(j, "type", &Json::is_string, "a string", where).get<std::string>();
}

const Json& objectAt(const Json& object, const char* key, const std::string& where) {
  return memberOfKind(object, key, &Json::is_object, "an object", where);
}

// Whole numbers pass the test too, so a stored 3 reads as 3.0.
double numberAt(const Json& object, const char* key, const std::string& where) {
  return memberOfKind(object, key, &Json::is_number, "a number", where).get<double>();
}

// Both bounds are inclusive, and `high` must not be negative because it is cast to unsigned below.
// A number written with a fraction, such as 3.0, is refused as not being an int.
std::int64_t integerAt(const Json& object, const char* key, const std::string& where, std::int64_t low,
                       std::int64_t high) {
  const Json& value = memberOfKind(object, key, &Json::is_number_integer, "an int", where);
  // Large values are caught before the signed read: 18446744073709551615 would turn into -1 there
  // and pass as an ordinary int.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) {
    fail(where, std::string("\"") + key + "\" is out of range");
  }
  const std::int64_t n = value.get<std::int64_t>();
  if (n < low || n > high) fail(where, std::string("\"") + key + "\" is out of range");
  return n;
}

int intAt(const Json& object, const char* key, const std::string& where) {
  // The cast loses nothing, since integerAt has already held the value to the limits of int.
  return static_cast<int>(
      integerAt(object, key, where, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool boolAt(const Json& object, const char* key, const std::string& where) {
  return memberOfKind(object, key, &Json::is_boolean, "a bool", where).get<bool>();
}

// The fallback covers a missing key alone; a key that is present with null or another kind still
// fails in numberAt.
double numberOr(const Json& object, const char* key, double fallback, const std::string& where) {
  return object.contains(key) ? numberAt(object, key, where) : fallback;
}

bool boolOr(const Json& object, const char* key, bool fallback, const std::string& where) {
  return object.contains(key) ? boolAt(object, key, where) : fallback;
}

QPointF pointFrom(const Json& j, const std::string& where) {
  // Tested first so that a list item such as 5 is reported as not being an object, and not as
  // lacking "dx".
  ofKind(j, "a point", &Json::is_object, "an object", where);
  return {numberAt(j, "dx", where), numberAt(j, "dy", where)};
}

QPointF pointAt(const Json& object, const char* key, const std::string& where) {
  return pointFrom(member(object, key, where), where + "." + key);
}

std::vector<QPointF> pointsAt(const Json& object, const char* key, const std::string& where) {
  const Json& list = memberOfKind(object, key, &Json::is_array, "an array", where);
  std::vector<QPointF> points;
  points.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The zero-based index becomes part of the place, so a fault in the third point is reported at
    // "shape SmoothLine.points[2]".
    points.push_back(pointFrom(list[i], where + "." + key + "[" + std::to_string(i) + "]"));
  }
  return points;
}

std::optional<QString> filterAt(const Json& object, const char* key, const std::string& where) {
  const auto it = object.find(key);
  // Null counts as unset, just like a missing key; any other value that is not a string fails.
  if (it == object.end() || it->is_null()) return std::nullopt;
  return toQString(ofKind(*it, std::string("\"") + key + "\"", &Json::is_string, "a string", where).get<std::string>());
}

// Apart from the three filters each key must be present; the defaults of DrawPaint never fill a
// gap. The colour range spans the signed and unsigned 32-bit forms and the mask folds them
// together: -16777216 becomes 4278190080, which is 0xFF000000, opaque black.
DrawPaint paintAt(const Json& object, const std::string& shapeWhere) {
  const std::string where = shapeWhere + ".paint";
  const Json& j = objectAt(object, "paint", shapeWhere);
  DrawPaint p;
  p.blendMode = intAt(j, "blendMode", where);
  // Colours are unsigned ARGB; a signed 32-bit form of the same bits is taken too.
  p.color = static_cast<quint32>(integerAt(j, "color", where, std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::uint32_t>::max()) &
                                 0xFFFFFFFF);
  p.colorFilter = filterAt(j, "colorFilter", where);
  p.filterQuality = intAt(j, "filterQuality", where);
  p.imageFilter = filterAt(j, "imageFilter", where);
  p.invertColors = boolAt(j, "invertColors", where);
  p.isAntiAlias = boolAt(j, "isAntiAlias", where);
  p.maskFilter = filterAt(j, "maskFilter", where);
  p.strokeCap = intAt(j, "strokeCap", where);
  p.strokeJoin = intAt(j, "strokeJoin", where);
  p.strokeWidth = numberAt(j, "strokeWidth", where);
  p.style = intAt(j, "style", where);
  return p;
}

// The counterpart of stepJson: appending in layout order rebuilds the flat lists that the writer
// indexes. For arcTo the four members of "rect" come first, then the two angles, and "forceMoveTo"
// is the single flag. Keys outside the layout are ignored.
PathStep stepFrom(const Json& j, const std::string& where) {
  ofKind(j, "a step", &Json::is_object, "an object", where);
  const std::string name = typeOf(j, where);
  const auto type = PathStep::fromName(name);
  // An unknown step has no fallback, unlike an unknown shape type, because without a layout there
  // is no telling which keys to read.
  if (!type) fail(where, "unknown path step \"" + name + "\"");
  PathStep step;
  step.type = *type;
  for (const PathStep::Field& field : PathStep::layout(*type)) {
    switch (field.kind) {
      case PathStep::Field::Kind::number:
        step.values.push_back(numberAt(j, field.key, where));
        break;
      case PathStep::Field::Kind::flag:
        step.flags.push_back(boolAt(j, field.key, where));
        break;
      case PathStep::Field::Kind::group: {
        const Json& group = objectAt(j, field.key, where);
        for (const char* m : field.members) step.values.push_back(numberAt(group, m, where + "." + field.key));
        break;
      }
    }
  }
  return step;
}

DrawPath pathAt(const Json& object, const std::string& shapeWhere) {
  const std::string where = shapeWhere + ".path";
  const Json& j = objectAt(object, "path", shapeWhere);
  DrawPath path;
  path.fillType = intAt(j, "fillType", where);
  // The list must be present but may be empty, which gives a path without steps.
  const Json& steps = memberOfKind(j, "steps", &Json::is_array, "an array", where);
  path.steps.reserve(steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    path.steps.push_back(stepFrom(steps[i], where + ".steps[" + std::to_string(i) + "]"));
  }
  return path;
}

// A free-hand line: as points when it has them, else as a path (no smoothing).
SimpleLineShape simpleLineFrom(const Json& j, const std::string& where) {
  SimpleLineShape s;
  s.minPointDistance = numberOr(j, "minPointDistance", 2.0, where);
  if (j.contains("points")) {
    // Without the key a stored line counts as unsmoothed, although a fresh SimpleLineShape starts
    // with true.
    s.useBezierCurve = boolOr(j, "useBezierCurve", false, where);
    s.points = pointsAt(j, "points", where);
  } else {
    // Set explicitly because the member starts as true; a stored true is ignored here, as a path
    // has no points to smooth.
    s.useBezierCurve = false;
    s.path = pathAt(j, where);
  }
  s.paint = paintAt(j, where);
  return s;
}

// A brush line keeps its widths: one per point; missing ones take the paint's width.
SmoothLineShape smoothLineFrom(const Json& j, const std::string& where) {
  SmoothLineShape s;
  // Missing tuning keys keep the initial values of the struct, while "points" and "paint" are
  // required.
  s.brushPrecision = numberOr(j, "brushPrecision", s.brushPrecision, where);
  s.minPointDistance = numberOr(j, "minPointDistance", s.minPointDistance, where);
  s.useBezierCurve = boolOr(j, "useBezierCurve", s.useBezierCurve, where);
  if (j.contains("smoothLevel")) s.smoothLevel = intAt(j, "smoothLevel", where);
  s.points = pointsAt(j, "points", where);
  s.paint = paintAt(j, where);
  if (j.contains("strokeWidthList")) {
    const Json& widths = memberOfKind(j, "strokeWidthList", &Json::is_array, "an array", where);
    // Stops at the shorter of the two lists, so surplus widths are dropped without being checked.
    for (std::size_t i = 0; i < widths.size() && i < s.points.size(); ++i) {
      s.strokeWidthList.push_back(ofKind(widths[i], "a stroke width", &Json::is_number, "a number", where).get<double>());
    }
  }
  // Has to follow the reading of the paint, which supplies the filler. With 5 points, 3 stored
  // widths and a paint width of 3.0, entries 3 and 4 become 3.0; without a stored list all five
  // do.
  s.strokeWidthList.resize(s.points.size(), s.paint.strokeWidth);
  return s;
}

Json draftShapeToJson(const DraftShape& shape) { return std::visit(ShapeWriter{}, shape); }

// Throws DraftFormatError.
DraftShape draftShapeFromJson(const Json& j) {
  const std::string where = "shape";
  ofKind(j, "it", &Json::is_object, "an object", where);
  const std::string type = typeOf(j, where);
  const std::string at = where + " " + type;
  if (type == "StraightLine") {
    // Braced initialisers run from left to right, so when several keys are bad the first in this
    // order is the one reported.
    return StraightLineShape{pointAt(j, "startPoint", at), pointAt(j, "endPoint", at), paintAt(j, at)};
  }
  if (type == "Rectangle") {
    return RectangleShape{pointAt(j, "startPoint", at), pointAt(j, "endPoint", at), paintAt(j, at)};
  }
  if (type == "Circle") {
    CircleShape c;
    c.isEllipse = boolAt(j, "isEllipse", at);
    c.startFromCenter = boolAt(j, "startFromCenter", at);
    c.center = pointAt(j, "center", at);
    c.radius = numberAt(j, "radius", at);
    c.startPoint = pointAt(j, "startPoint", at);
    c.endPoint = pointAt(j, "endPoint", at);
    c.paint = paintAt(j, at);
    return c;
  }
  if (type == "Eraser") return EraserShape{pathAt(j, at), paintAt(j, at)};
  // A brush line without "points" drops through to simpleLineFrom, which then needs "path". It
  // becomes a SimpleLineShape and is written as "SimpleLine" the next time. A type not known here
  // needs "points" or "path" as well, and fails without them.
  if (type == "SmoothLine" && j.contains("points")) return smoothLineFrom(j, at);
  // Any other type is a free-hand line.
  return simpleLineFrom(j, at);
}

}  // namespace

QString encodeDraft(const std::vector<DraftShape>& shapes) {
  Json list = Json::array();
  for (const DraftShape& shape : shapes) list.push_back(draftShapeToJson(shape));
  return toQString(list.dump());
}

std::vector<DraftShape> decodeDraft(const QString& text) {
  const std::optional<Json> read = tryParseJson(text.toStdString(), json_limits::kStored);
  if (!read) throw DraftFormatError(QStringLiteral("the drawing is not JSON"));
  const Json& parsed = *read;
  if (!parsed.is_array()) {
    throw DraftFormatError(QStringLiteral("the drawing is %1, not an array").arg(QString::fromUtf8(parsed.type_name())));
  }
  std::vector<DraftShape> shapes;
  shapes.reserve(parsed.size());
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    try {
      shapes.push_back(draftShapeFromJson(parsed[i]));
    } catch (const DraftFormatError& e) {
      // Puts the zero-based position of the shape in front, as in "#2 shape Circle.center: ...".
      // Throwing discards the shapes read so far, so the caller gets the full list or nothing. The
      // message is inserted last, so a percent sign in it is not taken for a placeholder.
      throw DraftFormatError(QStringLiteral("#%1 %2").arg(i).arg(e.message()));
    }
  }
  return shapes;
}

}  // namespace pellbrook
