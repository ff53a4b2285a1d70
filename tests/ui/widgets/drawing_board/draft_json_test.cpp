// Stored drawings: every shape, paint and path step read and written back to
// the same text (golden files under golden/, key order and number forms
// included); what a reader makes of older or odd drawings; and what makes a
// drawing unreadable.
#include "ui/widgets/drawing_board/draft_json.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "support/golden_file.h"

namespace pellbrook {
namespace {

// Each instantiation is an ordinary function, so its address fits the plain function pointer in
// the case table below. On an empty list the answer is true, so a caller must check the number of
// shapes first.
template <class S>
bool all(const std::vector<DraftShape>& shapes) {
  return std::all_of(shapes.begin(), shapes.end(), [](const DraftShape& s) { return std::holds_alternative<S>(s); });
}

// The check runs from text to shapes and back to text, so a golden file has to be in the writer's
// own form already: its key order, its spacing, and 3.0 rather than 3 for a measure. A hand-edited
// file that means the same but is laid out differently fails here.
TEST(DraftJson, EveryShapePaintAndPathStepComesBackAsWritten) {
  struct Case {
    const char* file;
    std::size_t shapes;
    // A bare function pointer takes both all<S> and a lambda without captures; a lambda that
    // captures would not convert to it.
    bool (*kind)(const std::vector<DraftShape>&);
  };
  const std::vector<Case> cases = {
      {"simple_line_points.json", 2, all<SimpleLineShape>},
      {"simple_line_path.json", 2, all<SimpleLineShape>},
      {"smooth_line.json", 1, all<SmoothLineShape>},
      {"straight_line.json", 1, all<StraightLineShape>},
      {"rectangle.json", 1, all<RectangleShape>},
      {"circle.json", 2, all<CircleShape>},
      {"eraser.json", 1, all<EraserShape>},
      {"path_steps.json", 2, [](const std::vector<DraftShape>& s) {
         // Reads two elements without looking at the size. That holds because the loop asserts the
         // shape count before it calls kind.
         return std::holds_alternative<EraserShape>(s[0]) && std::holds_alternative<SimpleLineShape>(s[1]);
       }},
      {"paint_filters.json", 1, all<StraightLineShape>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString golden = test::readGolden(QStringLiteral("ui/widgets/drawing_board/golden/") + c.file);
    // Stops before an empty text reaches decodeDraft, so the failure points at the golden file
    // named in the trace and not at the reader.
    ASSERT_FALSE(golden.isEmpty());
    const std::vector<DraftShape> shapes = decodeDraft(golden);
    ASSERT_EQ(shapes.size(), c.shapes);
    EXPECT_TRUE(c.kind(shapes)) << "a shape came back as another kind";
    // Comparing text catches what comparing shapes would miss: reordered keys, a field dropped on
    // writing, or a number whose form has changed.
    EXPECT_EQ(encodeDraft(shapes), golden);
  }
}

// The set folds repeated steps together, so the sizes agree when each listed type turns up at
// least once. A type newly added to PathStep::allTypes() makes this fail until path_steps.json has
// a step of it, which keeps the round trip above complete.
TEST(DraftJson, ThePathStepsFileHoldsEveryStepType) {
  const auto shapes = decodeDraft(test::readGolden(QStringLiteral("ui/widgets/drawing_board/golden/path_steps.json")));
  std::set<PathStep::Type> seen;
  // Looks at the first shape alone, the eraser, so a step type found just in the second shape does
  // not count. Both at() and std::get throw when the file holds something else.
  for (const PathStep& step : std::get<EraserShape>(shapes.at(0)).path.steps) seen.insert(step.type);
  EXPECT_EQ(seen.size(), PathStep::allTypes().size());
}

// A round trip cannot notice two fields that are swapped on reading and swapped back on writing.
// Checking the values by field name does.
TEST(DraftJson, ValuesAreReadIntoTheirFields) {
  const auto shapes = decodeDraft(test::readGolden(QStringLiteral("ui/widgets/drawing_board/golden/smooth_line.json")));
  const auto& brush = std::get<SmoothLineShape>(shapes.at(0));
  EXPECT_DOUBLE_EQ(brush.brushPrecision, 0.4);
  EXPECT_EQ(brush.smoothLevel, 1);
  EXPECT_EQ(brush.points.size(), 4u);
  EXPECT_EQ(brush.strokeWidthList, (std::vector<double>{6.0, 6.5, 5.25, 3.0}));
  // Colours are held as alpha, red, green, blue from the top byte down, so this one is opaque with
  // red 4C, green AF and blue 50. The filtered paint below has alpha 80, about half.
  EXPECT_EQ(brush.paint.color, 0xFF4CAF50u);
  EXPECT_DOUBLE_EQ(brush.paint.strokeWidth, 6.0);

  const auto filtered =
      decodeDraft(test::readGolden(QStringLiteral("ui/widgets/drawing_board/golden/paint_filters.json")));
  const DrawPaint& paint = std::get<StraightLineShape>(filtered.at(0)).paint;
  // Zero is a value like any other here and must not be taken for a missing one; a stroke paint
  // made by DrawPaint::stroke is written with 3.
  EXPECT_EQ(paint.blendMode, 0);
  EXPECT_EQ(paint.color, 0x802196F3u);
  // The filter stays as the text it was stored as, which is what lets it be written back
  // unchanged.
  EXPECT_EQ(paint.maskFilter, QStringLiteral("MaskFilter.blur(BlurStyle.normal, 1.5)"));
}

// Measures carry a decimal point even when whole (3 becomes 3.0) and large ones are not put in
// exponent form (1e6 becomes 1000000.0), while modes and the colour stay integers. The colour is
// written unsigned: 0xFFF44336 is 4294198070.
TEST(DraftJson, NumbersKeepTheirFormsWhateverTheValue) {
  StraightLineShape line{QPointF(3, 4), QPointF(-0.5, 1e6), DrawPaint::stroke(0xFFF44336u, 50)};
  EXPECT_EQ(encodeDraft({line}),
            QStringLiteral(R"([{"type":"StraightLine","startPoint":{"dx":3.0,"dy":4.0},"endPoint":{"dx":-0.5,"dy":1000000.0},)"
                           R"("paint":{"blendMode":3,"color":4294198070,"filterQuality":3,"invertColors":false,)"
                           R"("isAntiAlias":true,"strokeCap":1,"strokeJoin":1,"strokeWidth":50.0,"style":1}}])"));
  EXPECT_EQ(encodeDraft({}), QStringLiteral("[]"));
}

// A member without surrounding braces, to be joined into a shape. The colour 4278190080 is
// 0xFF000000, opaque black, and the width 3.0 is the one that the brush line without widths below
// must take over. Changing it means changing that case too.
const char* kPaint =
    R"("paint":{"blendMode":3,"color":4278190080,"filterQuality":3,"invertColors":false,"isAntiAlias":true,"strokeCap":1,"strokeJoin":1,"strokeWidth":3.0,"style":1})";

// Puts the paint last, where the writer puts it, so the result can serve as expected output as
// well as input. The argument must be a list of members without a trailing comma. Both texts go
// into one arg() call, so a percent sign in the first is not taken as a place for the second.
QString withPaint(const char* shapeWithoutPaint) {
  return QStringLiteral("[{%1,%2}]").arg(QString::fromUtf8(shapeWithoutPaint), QString::fromUtf8(kPaint));
}

// Drawings from elsewhere, and the forms a reader accepts.
TEST(DraftJson, ReadersTakeDefaultsOlderFormsAndOtherTypes) {
  struct Case {
    const char* name;
    QString stored;
    // The writer's form of the same drawing, with defaults filled in. It differs from stored
    // wherever the reader supplied, converted or dropped something.
    QString writtenBack;
  };
  // In the first case neither distance nor smoothing is given, so 2.0 and false apply, and an
  // unsmoothed line is written as steps: moveTo 1,2 then lineTo 5,2. Whole numbers such as 1 are
  // accepted and come back as 1.0. The signed colour works out as -16777216 + 4294967296 =
  // 4278190080, the value in kPaint.
  const std::vector<Case> cases = {
      {"a free-hand line without its settings: distance 2, no smoothing, so written as a path",
       withPaint(R"("type":"SimpleLine","points":[{"dx":1,"dy":2},{"dx":5,"dy":2}])"),
       withPaint(R"("type":"SimpleLine","minPointDistance":2.0,"useBezierCurve":false,"path":{"fillType":0,"steps":[{"type":"moveTo","x":1.0,"y":2.0},{"type":"lineTo","x":5.0,"y":2.0}]})")},
      {"a path-form line is never smoothed",
       withPaint(R"("type":"SimpleLine","useBezierCurve":true,"path":{"fillType":0,"steps":[]})"),
       withPaint(R"("type":"SimpleLine","minPointDistance":2.0,"useBezierCurve":false,"path":{"fillType":0,"steps":[]})")},
      {"an unknown shape type is a free-hand line",
       withPaint(R"("type":"Triangle","minPointDistance":4.0,"useBezierCurve":true,"points":[{"dx":1.0,"dy":1.0}])"),
       withPaint(R"("type":"SimpleLine","minPointDistance":4.0,"useBezierCurve":true,"points":[{"dx":1.0,"dy":1.0}])")},
      {"a brush line without widths takes the paint's width at every point",
       withPaint(R"("type":"SmoothLine","points":[{"dx":1.0,"dy":1.0},{"dx":9.0,"dy":1.0}])"),
       withPaint(R"("type":"SmoothLine","brushPrecision":0.4,"minPointDistance":2.0,"useBezierCurve":true,"smoothLevel":1,"points":[{"dx":1.0,"dy":1.0},{"dx":9.0,"dy":1.0}],"strokeWidthList":[3.0,3.0])")},
      {"a brush line with too many widths keeps one per point",
       withPaint(R"("type":"SmoothLine","points":[{"dx":1.0,"dy":1.0}],"strokeWidthList":[4.0,5.0])"),
       withPaint(R"("type":"SmoothLine","brushPrecision":0.4,"minPointDistance":2.0,"useBezierCurve":true,"smoothLevel":1,"points":[{"dx":1.0,"dy":1.0}],"strokeWidthList":[4.0])")},
      {"a brush line without points is read as a free-hand path",
       withPaint(R"("type":"SmoothLine","path":{"fillType":0,"steps":[]})"),
       withPaint(R"("type":"SimpleLine","minPointDistance":2.0,"useBezierCurve":false,"path":{"fillType":0,"steps":[]})")},
      {"a colour in its signed 32-bit form",
       QStringLiteral(R"([{"type":"StraightLine","startPoint":{"dx":0.0,"dy":0.0},"endPoint":{"dx":1.0,"dy":1.0},)"
                      R"("paint":{"blendMode":3,"color":-16777216,"filterQuality":3,"invertColors":false,"isAntiAlias":true,"strokeCap":1,"strokeJoin":1,"strokeWidth":3.0,"style":1}}])"),
       withPaint(R"("type":"StraightLine","startPoint":{"dx":0.0,"dy":0.0},"endPoint":{"dx":1.0,"dy":1.0})")},
      {"a filter given as null is no filter",
       QStringLiteral(R"([{"type":"StraightLine","startPoint":{"dx":0.0,"dy":0.0},"endPoint":{"dx":1.0,"dy":1.0},)"
                      R"("paint":{"blendMode":3,"color":4278190080,"colorFilter":null,"filterQuality":3,"invertColors":false,"isAntiAlias":true,"strokeCap":1,"strokeJoin":1,"strokeWidth":3.0,"style":1}}])"),
       withPaint(R"("type":"StraightLine","startPoint":{"dx":0.0,"dy":0.0},"endPoint":{"dx":1.0,"dy":1.0})")},
      {"an empty drawing", QStringLiteral("[]"), QStringLiteral("[]")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DraftShape> shapes;
    // The assertion macro puts its statement in a block of its own, so shapes has to be declared
    // before it to be still there for the next line.
    ASSERT_NO_THROW(shapes = decodeDraft(c.stored));
    EXPECT_EQ(encodeDraft(shapes), c.writtenBack);
  }
}

TEST(DraftJson, OneBadValueMakesTheWholeDrawingUnreadable) {
  // A complete straight line from which the cases below each take away or alter one thing, so that
  // the refusal can be put down to that one change.
  const QString line = withPaint(R"("type":"StraightLine","startPoint":{"dx":0.0,"dy":0.0},"endPoint":{"dx":1.0,"dy":1.0})");
  // QString::replace changes every match and does nothing when there is none. The from text must
  // therefore match the line exactly and occur once; a misspelt one leaves a readable drawing, and
  // the case fails for want of an exception.
  auto replaced = [&](const char* from, const char* to) {
    QString s = line;
    s.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    return s;
  };
  // Together with the table above this draws the line between lenient and strict. An unknown shape
  // type is read as a free-hand line, but an unknown path step is refused; a missing brush width
  // list is filled in, but a width given as text is refused. The colour 4294967296 is 2 to the
  // power 32, one more than 0xFFFFFFFF.
  const std::vector<std::pair<const char*, QString>> cases = {
      {"not JSON", QStringLiteral("[{\"type\":")},
      {"not an array", QStringLiteral("{\"type\":\"StraightLine\"}")},
      {"an element that is not an object", QStringLiteral("[1]")},
      {"no type", replaced("\"type\":\"StraightLine\",", "")},
      {"a type that is not text", replaced("\"StraightLine\"", "7")},
      {"a straight line without its end", replaced(",\"endPoint\":{\"dx\":1.0,\"dy\":1.0}", "")},
      {"a straight line whose end is null", replaced("\"endPoint\":{\"dx\":1.0,\"dy\":1.0}", "\"endPoint\":null")},
      {"a point coordinate as text", replaced("\"dx\":1.0", "\"dx\":\"1\"")},
      {"a paint without its width", replaced(",\"strokeWidth\":3.0", "")},
      {"a blend mode with a fraction", replaced("\"blendMode\":3", "\"blendMode\":3.5")},
      {"a flag as a number", replaced("\"isAntiAlias\":true", "\"isAntiAlias\":1")},
      {"a colour beyond 32 bits", replaced("4278190080", "4294967296")},
      {"a filter that is not text", replaced("\"filterQuality\":3,", "\"filterQuality\":3,\"imageFilter\":5,")},
      {"a rectangle without paint", QStringLiteral(R"([{"type":"Rectangle","startPoint":{"dx":0,"dy":0},"endPoint":{"dx":1,"dy":1}}])")},
      {"a circle without its radius",
       withPaint(R"("type":"Circle","isEllipse":false,"startFromCenter":true,"center":{"dx":0,"dy":0},"startPoint":{"dx":0,"dy":0},"endPoint":{"dx":1,"dy":1})")},
      {"an eraser without a path", withPaint(R"("type":"Eraser")")},
      {"an unknown path step", withPaint(R"("type":"Eraser","path":{"fillType":0,"steps":[{"type":"spiralTo","x":1.0}]})")},
      {"a path step missing a value", withPaint(R"("type":"Eraser","path":{"fillType":0,"steps":[{"type":"lineTo","x":1.0}]})")},
      {"an arc whose rectangle lacks a side",
       withPaint(R"("type":"Eraser","path":{"fillType":0,"steps":[{"type":"arcTo","rect":{"left":0,"top":0,"right":1},"startAngle":0,"sweepAngle":1,"forceMoveTo":false}]})")},
      {"a path without its fill type", withPaint(R"("type":"Eraser","path":{"steps":[]})")},
      {"a brush width as text", withPaint(R"("type":"SmoothLine","points":[{"dx":1,"dy":1}],"strokeWidthList":["3"])")},
  };
  for (const auto& [name, stored] : cases) {
    SCOPED_TRACE(name);
    // An exception of another type fails the case too, so a reader must turn JSON and lookup
    // errors into DraftFormatError.
    EXPECT_THROW(decodeDraft(stored), DraftFormatError);
  }
  // A good shape ahead of a bad one does not make the drawing half readable.
  EXPECT_THROW(decodeDraft(QStringLiteral("[") + line.mid(1, line.size() - 2) + QStringLiteral(",7]")), DraftFormatError);
}

}  // namespace
}  // namespace pellbrook
