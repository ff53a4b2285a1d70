// The board's history: at most 100 shapes, undo and redo, clearing.
#include "ui/widgets/drawing_board/drawing_history.h"

#include <gtest/gtest.h>

namespace pellbrook {
namespace {

// A shape told apart by its x.
DraftShape shapeAt(double x) { return StraightLineShape{QPointF(x, 0), QPointF(x, 10), DrawPaint{}}; }

// Turns a list of shapes into the numbers given to shapeAt, so that order and content can be
// compared at once. A shape of another kind makes std::get throw.
std::vector<double> xs(const std::vector<DraftShape>& shapes) {
  std::vector<double> out;
  for (const auto& s : shapes) out.push_back(std::get<StraightLineShape>(s).startPoint.x());
  return out;
}

TEST(DrawingHistory, TheHundredAndFirstShapeDropsTheOldest) {
  DrawingHistory h;
  // Numbering from 1 makes x the order of drawing: after shape 101 the list runs from 2 to 101.
  for (int i = 1; i <= 100; ++i) h.add(shapeAt(i));
  EXPECT_EQ(h.size(), 100u);
  EXPECT_EQ(xs(h.visible()).front(), 1.0);
  h.add(shapeAt(101));
  const auto shown = xs(h.visible());
  ASSERT_EQ(shown.size(), 100u);
  EXPECT_EQ(shown.front(), 2.0);
  EXPECT_EQ(shown.back(), 101.0);
  // Undo walks back through the hundred kept, no further.
  int undone = 0;
  while (h.undo()) ++undone;
  // undo() returns false once nothing is left, which ends the loop. A count of 101 would mean the
  // dropped shape was still held.
  EXPECT_EQ(undone, 100);
}

TEST(DrawingHistory, UndoRedoAndANewShapeAfterUndo) {
  struct Step {
    const char* action;
    std::vector<double> shown;
    bool canUndo;
    bool canRedo;
  };
  DrawingHistory h;
  // Each row gives the state after its action, and the rows build on one another. The redo after
  // "add 4" and the last undo have nothing to act on and must change nothing.
  const std::vector<Step> steps = {
      {"add 1", {1}, true, false},
      {"add 2", {1, 2}, true, false},
      {"add 3", {1, 2, 3}, true, false},
      {"undo", {1, 2}, true, true},
      {"undo", {1}, true, true},
      {"redo", {1, 2}, true, true},
      {"add 4", {1, 2, 4}, true, false},  // 3 can no longer come back
      {"redo", {1, 2, 4}, true, false},
      {"undo", {1, 2}, true, true},
      {"undo", {1}, true, true},
      {"undo", {}, false, true},
      {"undo", {}, false, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.action);
    const std::string action = s.action;
    // "add 4" from its fifth character on is "4", which becomes the x of the new shape.
    if (action.starts_with("add")) h.add(shapeAt(std::stod(action.substr(4))));
    if (action == "undo") h.undo();
    if (action == "redo") h.redo();
    EXPECT_EQ(xs(h.visible()), s.shown);
    EXPECT_EQ(h.canUndo(), s.canUndo);
    EXPECT_EQ(h.canRedo(), s.canRedo);
  }
}

TEST(DrawingHistory, ClearingCanBeUndoneUntilTheNextShape) {
  DrawingHistory h;
  h.add(shapeAt(1));
  h.add(shapeAt(2));
  // Leaves shape 1 shown and shape 2 waiting to be redone, so that undoing the clear has both
  // sides to restore.
  h.undo();
  h.clear();
  EXPECT_TRUE(h.visible().empty());
  EXPECT_EQ(h.size(), 0u);
  EXPECT_FALSE(h.canRedo());
  ASSERT_TRUE(h.canUndo());
  h.undo();
  EXPECT_EQ(xs(h.visible()), (std::vector<double>{1}));
  EXPECT_TRUE(h.canRedo()) << "what was undone before the clear can be redone again";

  h.clear();
  // Drawing after a clear gives up the cleared shapes: the one undo below takes back shape 3, and
  // shape 1 does not return.
  h.add(shapeAt(3));
  h.undo();
  EXPECT_TRUE(h.visible().empty());
  EXPECT_FALSE(h.canUndo()) << "a shape drawn after clearing ends the way back";
}

TEST(DrawingHistory, ALoadedDrawingIsKeptWholeAndTheNextShapeTrimsIt) {
  std::vector<DraftShape> many;
  for (int i = 1; i <= 120; ++i) many.push_back(shapeAt(i));
  DrawingHistory h;
  // Gives the history a shape and a clear to forget; neither may show through after reset().
  h.add(shapeAt(0));
  h.clear();
  h.reset(many);
  EXPECT_EQ(h.visible().size(), 120u);
  EXPECT_FALSE(h.canRedo());
  // Loading does not cut the list to 100, but adding does: 121 shapes lose the oldest 21, so the
  // first one left is 22.
  h.add(shapeAt(121));
  const auto shown = xs(h.visible());
  ASSERT_EQ(shown.size(), 100u);
  EXPECT_EQ(shown.front(), 22.0);
}

}  // namespace
}  // namespace pellbrook
