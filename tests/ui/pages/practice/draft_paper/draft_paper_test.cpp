// The practice screen's draft paper with a stand-in store: a changed drawing
// is stored when the board moves to another question, nothing unchanged is
// stored, an unreadable drawing shows a blank board with a notice and is kept
// until the user draws, and a failed save keeps the drawing.
#include "ui/pages/practice/draft_paper/draft_paper.h"

#include <QSignalSpy>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include "support/wait.h"
#include "ui/widgets/drawing_board/draft_json.h"

namespace pellbrook {
namespace {

// What the store was asked and given, and whether it fails.
struct FakeStore {
  struct Save {
    int questionIndex;
    QString json;
  };
  // Counts every request, failed ones too, while `saves` holds only what was stored. A check that
  // `calls` is 0 therefore proves that the store was not even asked.
  int calls = 0;
  std::vector<Save> saves;
  bool failing = false;

  // The returned saver keeps a pointer to this store, so the store has to outlive every save still
  // under way.
  DraftPaper::Saver saver() {
    return [this](QString json, int index) {
      ++calls;
      return store(this, std::move(json), index);
    };
  }
  // A static coroutine taking everything as parameters: they are copied or moved into its frame,
  // so the text and index survive the wait even if the lambda that started it is gone.
  static QCoro::Task<QString> store(FakeStore* self, QString json, int index) {
    // A store answers later, as the database does.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    // Read after the wait, so the value of `failing` when the answer is due decides the outcome,
    // not its value when the save began. A failure comes back as text and leaves `saves`
    // untouched.
    if (self->failing) co_return QStringLiteral("DatabaseException: disk I/O error");
    self->saves.push_back({index, json});
    co_return QString();
  }
};

const QString kLine =
    QStringLiteral(R"([{"type":"StraightLine","startPoint":{"dx":0.0,"dy":0.0},"endPoint":{"dx":9.0,"dy":9.0},)"
                   R"("paint":{"blendMode":3,"color":4278190080,"filterQuality":3,"invertColors":false,)"
                   R"("isAntiAlias":true,"strokeCap":1,"strokeJoin":1,"strokeWidth":3.0,"style":1}}])");

// One complete stroke with the board's current tool; the tests count on each call adding exactly
// one shape.
void draw(DrawingBoardController& board, QPointF from, QPointF to) {
  board.pointerPressed(from);
  board.pointerMoved(to);
  board.pointerReleased(to);
}

class DraftPaperTest : public ::testing::Test {
 protected:
  void SetUp() override { paper.board()->setViewSize(QSizeF(400, 300)); }

  // Declared before `paper` so that it is destroyed after it, since savers handed to the paper
  // point at this store.
  FakeStore store;
  DraftPaper paper;
};

TEST_F(DraftPaperTest, ADrawingIsStoredWhenTheBoardMovesOnAndComesBackWithItsQuestion) {
  paper.show(0, QStringLiteral("q1"), std::nullopt, store.saver());
  EXPECT_FALSE(paper.dirty());
  draw(*paper.board(), {10, 10}, {50, 50});
  EXPECT_TRUE(paper.dirty());

  // Leaving q1 starts its save, but no event loop runs before q1 is shown again below, so the
  // store's timer cannot have fired yet.
  paper.show(1, QStringLiteral("q2"), kLine, store.saver());
  EXPECT_EQ(paper.board()->exportJson(), kLine) << "the next question shows its own drawing";
  // Back before the store has answered: the drawing waiting to be stored shows.
  paper.show(0, QStringLiteral("q1"), std::nullopt, store.saver());
  // q1 was passed no stored drawing, so this shape can only come from what the paper kept itself.
  EXPECT_EQ(paper.board()->shapes().size(), 1u);
  ASSERT_TRUE(test::waitUntil([&] { return store.saves.size() == 1; }));
  EXPECT_EQ(store.saves[0].questionIndex, 0);
  EXPECT_EQ(decodeDraft(store.saves[0].json).size(), 1u);
}

TEST_F(DraftPaperTest, NothingChangedStoresNothing) {
  paper.show(0, QStringLiteral("q1"), kLine, store.saver());
  paper.show(1, QStringLiteral("q2"), std::nullopt, store.saver());
  EXPECT_TRUE(test::waitFor(paper.save(store.saver())));
  EXPECT_TRUE(test::waitFor(paper.saveAll(store.saver())));
  EXPECT_EQ(store.calls, 0);
  EXPECT_TRUE(paper.pending().empty());
}

TEST_F(DraftPaperTest, ASaveStoresTheDrawingAsShownOnce) {
  paper.show(3, QStringLiteral("q4"), std::nullopt, store.saver());
  // Strokes at x = 0, 10 and 20; the undo takes one back, which leaves the 2 shapes expected in
  // the stored JSON.
  for (int i = 0; i < 3; ++i) draw(*paper.board(), {10.0 * i, 0}, {10.0 * i, 40});
  paper.board()->undo();
  EXPECT_TRUE(test::waitFor(paper.save(store.saver())));
  ASSERT_EQ(store.saves.size(), 1u);
  EXPECT_EQ(store.saves[0].questionIndex, 3);
  EXPECT_EQ(decodeDraft(store.saves[0].json).size(), 2u) << "the undone stroke is not stored";
  EXPECT_FALSE(paper.dirty());
  EXPECT_TRUE(test::waitFor(paper.save(store.saver())));
  EXPECT_EQ(store.saves.size(), 1u) << "saved once, nothing more to store";
  // Clearing is a change too: the empty board is stored as an empty list.
  paper.board()->clear();
  EXPECT_TRUE(test::waitFor(paper.save(store.saver())));
  EXPECT_EQ(store.saves.back().json, QStringLiteral("[]"));
}

TEST_F(DraftPaperTest, AnUnreadableDrawingShowsABlankBoardAndIsKeptUntilTheUserDraws) {
  // Two kinds of damage: text that is not JSON at all, and well-formed JSON whose content cannot
  // be decoded as a drawing.
  const std::vector<QString> unreadable = {
      QStringLiteral("{not json"),
      QStringLiteral(R"([{"type":"Eraser","path":{"fillType":0,"steps":[{"type":"spiral"}]},"paint":{}}])"),
  };
  for (const QString& note : unreadable) {
    SCOPED_TRACE(note.toStdString());
    paper.show(5, QStringLiteral("q6"), note, store.saver());
    EXPECT_TRUE(paper.board()->isEmpty());
    EXPECT_FALSE(paper.problemText().isEmpty());
    EXPECT_TRUE(test::waitFor(paper.saveAll(store.saver())));
    // The count runs on across passes, so in the second pass it also covers the clearing and the
    // move to q7 in the first.
    EXPECT_EQ(store.calls, 0) << "the stored drawing is not overwritten by a blank board";
    paper.board()->clear();
    EXPECT_FALSE(paper.dirty()) << "clearing a blank board is no drawing";
    paper.show(6, QStringLiteral("q7"), std::nullopt, store.saver());
    EXPECT_TRUE(paper.problemText().isEmpty());
  }
  paper.show(5, QStringLiteral("q6"), unreadable[0], store.saver());
  draw(*paper.board(), {1, 1}, {30, 30});
  EXPECT_TRUE(paper.problemText().isEmpty()) << "drawing replaces the unreadable drawing";
  EXPECT_TRUE(test::waitFor(paper.save(store.saver())));
  ASSERT_EQ(store.saves.size(), 1u);
  EXPECT_EQ(decodeDraft(store.saves[0].json).size(), 1u);
}

TEST_F(DraftPaperTest, AFailedSaveKeepsTheDrawingSaysSoAndTriesAgain) {
  QSignalSpy messages(&paper, &DraftPaper::message);
  store.failing = true;
  paper.show(0, QStringLiteral("q1"), std::nullopt, store.saver());
  draw(*paper.board(), {10, 10}, {50, 50});
  paper.show(1, QStringLiteral("q2"), std::nullopt, store.saver());
  ASSERT_TRUE(test::waitUntil([&] { return messages.count() == 1; }));
  EXPECT_FALSE(messages.first().first().toString().isEmpty());
  ASSERT_EQ(paper.pending().size(), 1u) << "kept in memory";
  EXPECT_EQ(paper.pending()[0].questionId, QStringLiteral("q1"));

  // Its question shows it again, still to be stored.
  paper.show(0, QStringLiteral("q1"), std::nullopt, store.saver());
  EXPECT_EQ(paper.board()->shapes().size(), 1u);
  EXPECT_TRUE(paper.dirty());
  // Leaving q1 while it is still dirty makes the second attempt, hence the second message.
  paper.show(1, QStringLiteral("q2"), std::nullopt, store.saver());
  ASSERT_TRUE(test::waitUntil([&] { return messages.count() == 2; }));

  // On the way out everything kept is tried once more.
  EXPECT_FALSE(test::waitFor(paper.saveAll(store.saver())));
  // Switched only after the failing `saveAll` has finished. The stroke below then lands on q2, so
  // two drawings are due: q1 from memory and q2 from the board.
  store.failing = false;
  draw(*paper.board(), {5, 5}, {25, 25});
  EXPECT_TRUE(test::waitFor(paper.saveAll(store.saver())));
  ASSERT_EQ(store.saves.size(), 2u);
  std::vector<int> indexes{store.saves[0].questionIndex, store.saves[1].questionIndex};
  // The order in which the two saves arrive is not part of the check: 1, 0 passes as well as 0, 1.
  std::sort(indexes.begin(), indexes.end());
  EXPECT_EQ(indexes, (std::vector<int>{0, 1}));
  EXPECT_TRUE(paper.pending().empty());
}

}  // namespace
}  // namespace pellbrook
