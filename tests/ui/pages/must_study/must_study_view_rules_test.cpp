/*
 * Checks the pure rules behind the must-study pages: how far a deck is mastered, which card opens
 * next, how a mnemonic, a highlight or an option is shown, and how the layout follows the window.
 * Most tests walk a table of cases and stream the case into the failure message, so a broken row
 * can be found without a debugger. Decks come from the shared deck builder and are changed by each
 * test on its own copy. No page, router or event loop is involved, so the order of the tests does
 * not matter.
 */
#include "ui/pages/must_study/must_study_view_rules.h"

#include <gtest/gtest.h>

#include "support/must_study_decks.h"
#include "support/qt_printers.h"

namespace pellbrook {
namespace {

using Runs = std::vector<MustStudyTextRun>;

// The boundary rows are the point here: 1 of 8 is 12.5 and gives 13, 1 of 200 is exactly 0.5 and
// gives 1, while 1 of 201 is just below 0.5 and gives 0. With no cards the result is 0 even when
// the mastered count is 5, so there is no division by zero.
TEST(MustStudyViewRulesTest, MasteryIsRoundedHalfAwayFromZeroAndZeroForAnEmptyDeck) {
  struct Case {
    qint64 mastered, cards;
    int percent;
  };
  const Case cases[] = {{1, 8, 13}, {0, 8, 0}, {8, 8, 100}, {1, 3, 33}, {2, 3, 67}, {1, 200, 1}, {1, 201, 0},
                        {5, 0, 0},  {0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(mustStudyMasteryPercent(c.mastered, c.cards), c.percent) << c.mastered << " of " << c.cards;
  }
}

// The rule falls through four steps: the first unlearned card, the card named by nextCardId, the
// card at currentOrder, then the first card. The steps are tried in that order, so a named card
// counts only once nothing is unlearned.
TEST(MustStudyViewRulesTest, TheNextCardIsTheFirstUnlearnedElseTheNamedElseTheCurrentElseTheFirst) {
  const MustStudyProgress deck = test::mustStudyDeck(4).progress;
  struct Case {
    const char* what;
    std::vector<MustStudyStatus> statuses;  // c1..c4
    std::optional<QString> next;
    qint64 currentOrder;
    bool empty;
    std::optional<QString> opened;
  };
  using S = MustStudyStatus;
  // With no unlearned status in this list, the cases using it get past the first step and reach
  // the later ones.
  const std::vector<S> studied{S::correct, S::wrong, S::mastered, S::correct};
  // currentOrder counts from 1, so 2 means c2. A value of 7 lies outside the four cards and falls
  // back to c1, and an unknown name such as c9 is passed over rather than ending the search.
  const Case cases[] = {
      {"the first unlearned, not the card opened last", {S::correct, S::unlearned, S::wrong, S::unlearned},
       QStringLiteral("c4"), 4, false, QStringLiteral("c2")},
      {"all unlearned: the first", {S::unlearned, S::unlearned, S::unlearned, S::unlearned}, QStringLiteral("c3"), 3,
       false, QStringLiteral("c1")},
      {"all studied: the named", studied, QStringLiteral("c3"), 2, false, QStringLiteral("c3")},
      {"named card gone: the current", studied, QStringLiteral("c9"), 2, false, QStringLiteral("c2")},
      {"none named: the current", studied, std::nullopt, 4, false, QStringLiteral("c4")},
      {"no current: the first", studied, std::nullopt, 7, false, QStringLiteral("c1")},
      {"no card states", studied, QStringLiteral("c1"), 1, true, std::nullopt},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one row's statuses, or its cleared cards, from leaking into
    // the next.
    MustStudyProgress progress = deck;
    // Must hold before the loop below, which indexes the cards by the length of the status list.
    ASSERT_EQ(progress.cards.size(), c.statuses.size());
    for (size_t i = 0; i < c.statuses.size(); ++i) progress.cards[i].status = c.statuses[i];
    progress.nextCardId = c.next;
    progress.currentOrder = c.currentOrder;
    // Cleared after the statuses are written, since the loop above needs the cards to be there.
    if (c.empty) progress.cards.clear();
    const auto chosen = mustStudyNextCardState(progress);
    EXPECT_EQ(chosen ? std::optional<QString>(chosen->cardId) : std::nullopt, c.opened) << c.what;
  }
}

// A mnemonic is hidden when, apart from a label, spaces, separators and letter case, it is just
// the right answer: "b、c" matches "BC". Text that merely contains the letter stays, and so does an
// answer that differs from the card's own.
TEST(MustStudyViewRulesTest, AMnemonicThatOnlyGivesTheAnswerIsNotShown) {
  struct Case {
    const char* mnemonic;
    const char* right;
    const char* shown;
  };
  const Case cases[] = {
      {"答案：A", "A", ""},
      {"  正确答案 b、c ", "BC", ""},
      {"C", "C", ""},
      {"   ", "A", ""},
      {"答案：B", "A", "答案：B"},  // not this card's answer: left as written
      {"先来先服务，短者优先", "A", "先来先服务，短者优先"},
      {"记住 A 类地址", "A", "记住 A 类地址"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mustStudyShownMnemonic(QString::fromUtf8(c.mnemonic), QString::fromUtf8(c.right)),
              QString::fromUtf8(c.shown))
        << c.mnemonic;
  }
}

// The asked id comes first, then nextCardId, then the first card. An unknown id and an empty one
// are treated alike.
TEST(MustStudyViewRulesTest, TheSessionShowsTheAskedCardElseTheNextElseTheFirst) {
  MustStudySnapshot snapshot = test::mustStudyDeck(3);
  snapshot.progress.nextCardId = QStringLiteral("c2");
  EXPECT_EQ(mustStudySessionCard(snapshot, "c3")->id, "c3");
  EXPECT_EQ(mustStudySessionCard(snapshot, "gone")->id, "c2");
  EXPECT_EQ(mustStudySessionCard(snapshot, "")->id, "c2");
  snapshot.progress.nextCardId = std::nullopt;
  EXPECT_EQ(mustStudySessionCard(snapshot, "gone")->id, "c1");
  snapshot.cards.clear();
  // With no cards the result is a null pointer, so a caller has to test it before use.
  EXPECT_EQ(mustStudySessionCard(snapshot, "c1"), nullptr);
}

TEST(MustStudyViewRulesTest, GridColumnsFrameMarginsAndTitleSizesFollowTheWindow) {
  struct Width {
    double width;
    int columns, margin;
  };
  // The pairs sit on both sides of each step: 900 and 600 already belong to the wider layout, 899
  // and 599 to the narrower one.
  for (const Width& w : {Width{1920, 10, 32}, Width{900, 10, 32}, Width{899, 8, 24}, Width{600, 8, 24},
                         Width{599, 5, 16}, Width{540, 5, 16}}) {
    EXPECT_EQ(mustStudyGridColumns(w.width), w.columns) << w.width;
    EXPECT_EQ(mustStudyFrameMargin(w.width), w.margin) << w.width;
  }
  struct Title {
    double width;
    int length, size;
  };
  // Both the width and the title length choose the size. Below 560 the size drops from 24 to 22
  // after 20 characters; from 560 on it drops from 26 to 24 after 28. So a title of 21 characters
  // gets 22 at width 559 and 26 at 560.
  for (const Title& t : {Title{540, 20, 24}, Title{540, 21, 22}, Title{559, 21, 22}, Title{560, 21, 26},
                         Title{900, 28, 26}, Title{900, 29, 24}, Title{540, 29, 22}}) {
    EXPECT_EQ(mustStudyTitlePointSize(t.width, t.length), t.size) << t.width << " wide, " << t.length << " long";
  }
}

// The runs put together give back the whole text in its own letter case: the term "tcp" marks
// "Tcp" and leaves it so. At one starting place the longer term wins, but an earlier place beats a
// longer term: in "ABCD" the match "AB" uses up the B, so "BCD" no longer fits and "CD" stays
// plain.
TEST(MustStudyViewRulesTest, HighlightsMarkEveryMatchTheLongestWinningAnyCase) {
  struct Case {
    const char* what;
    QString text;
    QStringList highlights;
    Runs runs;
  };
  const Case cases[] = {
      {"none", "进程与线程", {}, {{"进程与线程", false}}},
      {"blank terms only", "进程与线程", {" ", ""}, {{"进程与线程", false}}},
      {"each occurrence", "TCP 与 TCP", {"TCP"}, {{"TCP", true}, {" 与 ", false}, {"TCP", true}}},
      {"other case", "the Tcp port", {"tcp"}, {{"the ", false}, {"Tcp", true}, {" port", false}}},
      {"nested: the longer wins", "死锁预防与死锁", {"死锁", "死锁预防"},
       {{"死锁预防", true}, {"与", false}, {"死锁", true}}},
      {"overlapping: the first place wins", "ABCD", {"AB", "BCD"}, {{"AB", true}, {"CD", false}}},
      {"trimmed and deduplicated", "RAID5", {" RAID5 ", "RAID5"}, {{"RAID5", true}}},
      {"pattern signs are literal", "a+b=(c)", {"(c)", "a+b"}, {{"a+b", true}, {"=", false}, {"(c)", true}}},
      {"absent", "进程", {"线程"}, {{"进程", false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(mustStudyHighlightRuns(c.text, c.highlights), c.runs) << c.what;
}

TEST(MustStudyViewRulesTest, AnOptionLooksRightWrongPickedOrPlain) {
  using L = MustStudyOptionLook;
  struct Case {
    bool submitted, selected, right;
    L look;
  };
  // All eight combinations are listed. Before submission the right flag has no effect, so the
  // answer is not given away; afterwards a right option is marked even if it was not picked, and
  // an unpicked wrong one stays plain.
  const Case cases[] = {{false, false, false, L::plain},    {false, false, true, L::plain},
                        {false, true, false, L::selected},  {false, true, true, L::selected},
                        {true, false, false, L::plain},     {true, false, true, L::right},
                        {true, true, false, L::wrong},      {true, true, true, L::right}};
  for (const Case& c : cases) {
    EXPECT_EQ(mustStudyOptionLook(c.submitted, c.selected, c.right), c.look)
        << c.submitted << c.selected << c.right;
  }
  EXPECT_EQ(mustStudyStatusWord(MustStudyStatus::mastered), "已掌握");
  // The counter uses a shorter word than the status label for the same status.
  EXPECT_EQ(mustStudyCounterWord(MustStudyStatus::mastered), "掌握");
  EXPECT_EQ(mustStudyCounterWord(MustStudyStatus::wrong), "答错");
}

}  // namespace
}  // namespace pellbrook
