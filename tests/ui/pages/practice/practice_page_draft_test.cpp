// The draft paper on the practice screen, over a practice session and its user
// database: the sheet opens and closes from the app bar, each question shows
// its own drawing, every way the board moves on stores what was drawn, only
// the drawing as shown is stored, a brush stroke stays one, an unreadable
// drawing is kept until the user draws, and a drawing that cannot be stored
// holds the first back with a message.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "support/practice_page_fixture.h"
#include "ui/widgets/drawing_board/draft_json.h"

namespace pellbrook {
namespace {

class PracticePageDraftTest : public test::PracticePageFixture {
 protected:
  // The stored notes: question id → content.
  QHash<QString, QString> storedNotes() {
    return test::waitFor(userDb->run([](SqliteConnection& c) {
      QHash<QString, QString> notes;
      for (const auto& row : c.query(QStringLiteral("SELECT questionid, content FROM note"))) {
        notes.insert(std::get<QString>(row.value(0)), std::get<QString>(row.value(1)));
      }
      return notes;
    }));
  }

  void storeNote(const QString& questionId, const QString& content) {
    test::waitFor(userDb->run([=](SqliteConnection& c) {
      c.execute(QStringLiteral("INSERT INTO note (id, questionid, content, createTime, updateTime) VALUES (?, ?, ?, 1, 1)"),
                {QStringLiteral("n-") + questionId, questionId, content});
    }));
  }

  // A stroke with `tool` across the board.
  static void draw(PracticePageModel& vm, QPointF from, QPointF to,
                   DrawingBoardController::Tool tool = DrawingBoardController::Pen) {
    DrawingBoardController* board = vm.draftPaper()->board();
    board->setViewSize(QSizeF(600, 400));
    board->setTool(tool);
    board->pointerPressed(from);
    board->pointerMoved((from + to) / 2);
    board->pointerMoved(to);
    board->pointerReleased(to);
  }

  static std::size_t shapesShown(PracticePageModel& vm) { return vm.draftPaper()->board()->shapes().size(); }
};

TEST_F(PracticePageDraftTest, SavedOnCloseAndEachQuestionShowsItsOwnDrawing) {
  auto& vm = openChapter();
  EXPECT_FALSE(vm.showDraftPaper());
  vm.toggleDraftPaper();
  ASSERT_TRUE(vm.showDraftPaper());
  EXPECT_EQ(shapesShown(vm), 0u) << "a question without a note opens a blank sheet";
  draw(vm, {10, 10}, {200, 120});

  test::waitFor(vm.toggleDraftPaperTask());  // the app bar button on an open sheet saves and closes
  EXPECT_FALSE(vm.showDraftPaper());
  const QString stored = storedNotes().value(QStringLiteral("q1"));
  EXPECT_EQ(decodeDraft(stored).size(), 1u);
  EXPECT_EQ(vm.notifier()->state().questions[0].note, stored) << "the session keeps the drawing as the note";

  vm.notifier()->jumpToQuestion(1);
  EXPECT_EQ(shapesShown(vm), 0u);
  vm.notifier()->jumpToQuestion(0);
  EXPECT_EQ(shapesShown(vm), 1u);

  // Saving a cleared board stores an empty list, and the question reopens blank.
  vm.toggleDraftPaper();
  vm.draftPaper()->board()->clear();
  test::waitFor(vm.closeDraftPaperTask());
  EXPECT_EQ(storedNotes().value(QStringLiteral("q1")), QStringLiteral("[]"));
  EXPECT_EQ(storedNotes().size(), 1) << "one note per question, updated in place";
}

// However the board moves on, what was drawn is stored.
TEST_F(PracticePageDraftTest, MovingToAnotherQuestionOrLeavingTheScreenStoresTheDrawing) {
  struct Case {
    const char* name;
    std::function<void(PracticePageModel&)> moveOn;
  };
  const std::vector<Case> cases = {
      {"another question with the sheet open", [](PracticePageModel& vm) { vm.notifier()->jumpToQuestion(1); }},
      {"the sheet's 关闭", [](PracticePageModel& vm) { test::waitFor(vm.closeDraftPaperTask()); }},
      {"Esc", [](PracticePageModel& vm) { EXPECT_TRUE(vm.closeOverlay()); }},
      {"back", [](PracticePageModel& vm) { test::waitFor(vm.handleBackNavigation()); }},
      {"the screen closed another way", [this](PracticePageModel&) { pages.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pages.clear();  // the last screen, and with it its session, goes first
    test::waitFor(userDb->run([](SqliteConnection& conn) { conn.execute(QStringLiteral("DELETE FROM note")); }));
    auto& vm = openChapter();
    vm.toggleDraftPaper();
    draw(vm, {20, 20}, {300, 200});
    c.moveOn(vm);
    EXPECT_TRUE(test::waitUntil([&] { return storedNotes().contains(QStringLiteral("q1")); }));
    EXPECT_EQ(decodeDraft(storedNotes().value(QStringLiteral("q1"))).size(), 1u);
  }
}

TEST_F(PracticePageDraftTest, OnlyTheDrawingAsShownIsStoredAndABrushStrokeComesBackAsOne) {
  auto& vm = openChapter();
  vm.toggleDraftPaper();
  draw(vm, {10, 10}, {100, 10});
  draw(vm, {10, 50}, {300, 60}, DrawingBoardController::Brush);
  draw(vm, {10, 90}, {100, 90});
  vm.draftPaper()->board()->undo();
  test::waitFor(vm.closeDraftPaperTask());

  // A new screen over the same chapter reads the stored drawing.
  pages.clear();
  auto& again = openChapter();
  const auto shapes = again.draftPaper()->board()->shapes();
  ASSERT_EQ(shapes.size(), 2u) << "the undone stroke did not come back";
  EXPECT_TRUE(std::holds_alternative<SimpleLineShape>(shapes[0]));
  ASSERT_TRUE(std::holds_alternative<SmoothLineShape>(shapes[1])) << "the brush stroke is still a brush stroke";
  const auto& brush = std::get<SmoothLineShape>(shapes[1]);
  EXPECT_EQ(brush.strokeWidthList.size(), brush.points.size());
}

TEST_F(PracticePageDraftTest, AnUnreadableDrawingShowsABlankSheetWithANoticeAndIsKeptUntilTheUserDraws) {
  const QString unreadable = QStringLiteral(R"([{"type":"Eraser","path":{"fillType":0,"steps":[{"type":"spiralTo"}]}}])");
  storeNote(QStringLiteral("q1"), unreadable);
  auto& vm = openChapter();
  EXPECT_EQ(shapesShown(vm), 0u);
  EXPECT_FALSE(vm.draftPaper()->problemText().isEmpty());

  vm.toggleDraftPaper();
  test::waitFor(vm.closeDraftPaperTask());
  vm.notifier()->jumpToQuestion(1);
  vm.notifier()->jumpToQuestion(0);
  test::waitFor(vm.handleBackNavigation());
  EXPECT_EQ(storedNotes().value(QStringLiteral("q1")), unreadable) << "opening, closing and leaving keep it";

  pages.clear();
  auto& again = openChapter();
  EXPECT_FALSE(again.draftPaper()->problemText().isEmpty());
  again.toggleDraftPaper();
  draw(again, {5, 5}, {80, 80});
  EXPECT_TRUE(again.draftPaper()->problemText().isEmpty());
  test::waitFor(again.closeDraftPaperTask());
  EXPECT_EQ(decodeDraft(storedNotes().value(QStringLiteral("q1"))).size(), 1u) << "drawing replaced it";
}

TEST_F(PracticePageDraftTest, TheAnswerCardSavesTheDrawingFirstAndEscClosesTheSheetBeforeTheCard) {
  auto& vm = openChapter();
  vm.toggleDraftPaper();
  draw(vm, {10, 10}, {90, 90});
  test::waitFor(vm.toggleAnswerCardTask());
  EXPECT_TRUE(vm.showAnswerCard());
  EXPECT_TRUE(vm.showDraftPaper()) << "the sheet stays over the card";
  EXPECT_TRUE(storedNotes().contains(QStringLiteral("q1")));

  EXPECT_TRUE(vm.closeOverlay());
  EXPECT_TRUE(test::waitUntil([&] { return !vm.showDraftPaper(); }));
  EXPECT_TRUE(vm.showAnswerCard());
  EXPECT_TRUE(vm.closeOverlay());
  EXPECT_FALSE(vm.showAnswerCard());
  EXPECT_FALSE(vm.closeOverlay());
}

TEST_F(PracticePageDraftTest, ADrawingThatCannotBeStoredHoldsTheFirstBackWithAMessage) {
  auto& vm = openChapter();
  const QString before = router->location();
  test::waitFor(userDb->run([](SqliteConnection& c) {
    c.executeScript(QStringLiteral("CREATE TRIGGER refuse_note BEFORE INSERT ON note "
                                   "BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END;"));
  }));
  QSignalSpy messages(&vm, &PracticePageModel::message);
  vm.toggleDraftPaper();
  draw(vm, {10, 10}, {90, 90});
  test::waitFor(vm.closeDraftPaperTask());
  ASSERT_FALSE(messages.isEmpty()) << "a failed save is said";
  EXPECT_FALSE(vm.showDraftPaper());
  EXPECT_EQ(shapesShown(vm), 1u) << "the drawing stays on the board";

  messages.clear();
  test::waitFor(vm.handleBackNavigation());
  EXPECT_EQ(router->location(), before) << "the first back stays";
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages.last().first().toString().contains(QStringLiteral("再按一次返回")));
  test::waitFor(vm.handleBackNavigation());
  EXPECT_NE(router->location(), before) << "the second back leaves";
}

}  // namespace
}  // namespace pellbrook
