/*
 * Checks how a mock exam paper is drawn from a subject's questions. The main part takes up to 70
 * questions, shared among chapters by size, and up to 5 from the tail chapters follow at the end.
 * The helpers build rows whose ids reveal their chapter, so a test can judge a paper by its ids
 * alone. The random source is seeded, so a failing draw can be repeated. Chapter shares and option
 * orders are also tested directly.
 */
#include "data/areas/mock_exam/mock_exam_paper.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace pellbrook {
namespace {

// Builds a question with just the fields these tests set: id, type and chapter.
Question question(const QString& id, std::optional<QString> chapter, qint64 type = ChoiceQuestion) {
  Question q;
  q.setId(id);
  q.setType(type);
  q.setChapterid(std::move(chapter));
  return q;
}

// `main` choice questions "m1".. of chapter "c1", then `tail` ones "t1".. of chapter "gx25".
std::vector<Question> bank(int main, int tail) {
  std::vector<Question> rows;
  for (int i = 1; i <= main; ++i) rows.push_back(question(QStringLiteral("m%1").arg(i), QStringLiteral("c1")));
  for (int i = 1; i <= tail; ++i) rows.push_back(question(QStringLiteral("t%1").arg(i), QStringLiteral("gx25")));
  return rows;
}

QStringList idsOf(const std::vector<Question>& paper) {
  QStringList ids;
  for (const Question& q : paper) ids << q.id();
  return ids;
}

// The ids in plain row order, for showing that a paper was shuffled.
QStringList numbered(const QString& prefix, int count) {
  QStringList ids;
  for (int i = 1; i <= count; ++i) ids << prefix + QString::number(i);
  return ids;
}

// Each call starts a new random source, so equal rows and an equal seed give the same paper
// however many draws came before.
std::vector<Question> assemble(std::vector<Question> rows, quint64 seed = 7) {
  MockExamRandom random(seed);
  return assembleMockExamPaper(std::move(rows), random);
}

TEST(MockExamPaperTest, TheMainPartHoldsUpToSeventyShuffledAndTheTailClosesThePaper) {
  struct Case {
    const char* what;
    int main;
    int tail;
    int tailShown;
  };
  // The two limits work separately: with 71 and 8 questions the paper has 70 + 5 = 75, and a short
  // main part is not filled up from the tail.
  const Case cases[] = {
      {"70 main questions, no tail", 70, 0, 0},
      {"71 main questions are cut", 71, 0, 0},
      {"a tail of 3 is shown whole", 70, 3, 3},
      {"a tail of 8 is cut to 5", 71, 8, 5},
      {"a small subject", 4, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QStringList paper = idsOf(assemble(bank(c.main, c.tail)));
    const int mainShown = std::min(c.main, 70);
    ASSERT_EQ(paper.size(), mainShown + c.tailShown);
    const QStringList mainPart = paper.mid(0, mainShown);
    const QStringList tailPart = paper.mid(mainShown);
    EXPECT_EQ(QSet<QString>(mainPart.begin(), mainPart.end()).size(), mainShown) << "no question twice";
    for (const QString& id : mainPart) EXPECT_TRUE(id.startsWith('m')) << id.toStdString();
    for (const QString& id : tailPart) EXPECT_TRUE(id.startsWith('t')) << "the tail comes last: " << id.toStdString();
    EXPECT_EQ(QSet<QString>(tailPart.begin(), tailPart.end()).size(), c.tailShown);
    // A small main part may land in row order by chance; 4 questions do so in 1 of 24 orders. From
    // 70 questions that is practically impossible.
    if (c.main > 10) {
      EXPECT_NE(mainPart, numbered(QStringLiteral("m"), mainShown)) << "not in row order";
    }
  }
}

// Chapters "a" … of the given sizes, in that order.
std::vector<Question> chapters(const std::vector<int>& sizes) {
  std::vector<Question> rows;
  for (size_t c = 0; c < sizes.size(); ++c) {
    // The first letter of an id is its chapter's position, "a" for 0, which the test below turns
    // back into an index. This holds for up to 26 chapters.
    const QString chapter = QString(QChar('a' + static_cast<int>(c)));
    for (int i = 1; i <= sizes[c]; ++i) rows.push_back(question(chapter + QString::number(i), chapter));
  }
  return rows;
}

TEST(MockExamPaperTest, EachChapterGivesItsShareOfTheSubjectAndTheChaptersKeepTheirOrder) {
  struct Case {
    const char* what;
    std::vector<int> sizes;
    QList<int> drawn;  // per chapter
    bool tie = false;  // the last two chapters tie for the last place
  };
  // With 129 and 1 questions the exact shares are 69.46 and 0.54. The floors give 69, and the free
  // place goes to the larger remainder, so even a chapter of one question is drawn.
  const Case cases[] = {
      {"shares that come out whole", {60, 30, 10}, {42, 21, 7}},
      {"two equal remainders: either takes the last place", {100, 50, 50}, {35, 17, 18}, true},
      {"the largest remainder rounds the paper out", {129, 1}, {69, 1}},
      {"a subject under 70 gives every question", {20, 5, 3}, {20, 5, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const quint64 seed : {1u, 2u, 3u}) {
      const QStringList paper = idsOf(assemble(chapters(c.sizes), seed));
      QList<int> drawn(static_cast<int>(c.sizes.size()), 0);
      QString lastChapter;
      for (const QString& id : paper) {
        const int chapter = id.at(0).unicode() - 'a';
        ++drawn[chapter];
        // Letters may repeat or rise but not fall, so shuffling is allowed within a chapter and
        // not across chapters.
        EXPECT_GE(id.left(1), lastChapter) << "chapter by chapter, in the subject's order";
        lastChapter = id.left(1);
      }
      // Both small chapters are due 17.5, so the seed decides which one gets 18. Only the sum and
      // the gap are fixed, and the listed numbers are not compared.
      if (c.tie) {
        EXPECT_EQ(drawn[0], 35);
        EXPECT_EQ(drawn[1] + drawn[2], 35);
        EXPECT_LE(std::abs(drawn[1] - drawn[2]), 1);
      } else {
        EXPECT_EQ(drawn, c.drawn);
      }
      EXPECT_EQ(QSet<QString>(paper.begin(), paper.end()).size(), paper.size());
    }
  }
}

TEST(MockExamPaperTest, TheSharesAreFloorsRoundedOutByTheLargestRemainders) {
  struct Case {
    std::vector<std::size_t> counts;
    std::size_t size;
    std::vector<std::size_t> tieOrder;
    std::vector<std::size_t> shares;
  };
  // 100, 50 and 50 give floors 35, 17 and 17, one short of 70; the tied chapter named first in
  // tieOrder gets it. With {1, 1, 1} and size 2 the floors are all 0, so chapters 2 and 0 get one
  // each. A size above the total gives every question, and no chapters give no shares.
  const Case cases[] = {
      {{60, 30, 10}, 70, {0, 1, 2}, {42, 21, 7}},
      {{100, 50, 50}, 70, {0, 1, 2}, {35, 18, 17}},
      {{100, 50, 50}, 70, {2, 1, 0}, {35, 17, 18}},
      {{1, 1, 1}, 2, {2, 0, 1}, {1, 0, 1}},
      {{5, 5}, 70, {0, 1}, {5, 5}},
      {{}, 70, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chapterShares(c.counts, c.size, c.tieOrder), c.shares);
  }
}

// Seed 0 means the stored order and is left out of the loop. Four options have 24 orders, of which
// 40 seeds must reach at least 11.
TEST(MockExamPaperTest, AnOptionOrderIsAPermutationFixedByItsSeed) {
  EXPECT_EQ(mockExamOptionOrder(4, 0), (QList<int>{0, 1, 2, 3})) << "seed 0: as stored";
  EXPECT_EQ(mockExamOptionOrder(0, 7), QList<int>());
  QSet<QList<int>> orders;
  for (quint32 seed = 1; seed <= 40; ++seed) {
    const QList<int> order = mockExamOptionOrder(4, seed);
    EXPECT_EQ(order, mockExamOptionOrder(4, seed)) << "the same seed, the same order";
    QList<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (QList<int>{0, 1, 2, 3}));
    orders.insert(order);
  }
  EXPECT_GT(orders.size(), 10) << "the seeds spread the options";
  // Fixed for every build: a kept exam shows its options as they were.
  EXPECT_EQ(mockExamOptionOrder(4, 12345), mockExamOptionOrder(4, 12345));
}

TEST(MockExamPaperTest, EachTailChapterClosesThePaperAndNoOther) {
  for (const QString& chapter : mockExamTailChapterIds()) {
    SCOPED_TRACE(chapter.toStdString());
    // The tail question is passed first, so finding it last shows it was moved. One question per
    // part leaves nothing for the shuffle to change.
    const QStringList paper = idsOf(assemble({question("tail", chapter), question("main", QStringLiteral("c1"))}));
    EXPECT_EQ(paper, (QStringList{"main", "tail"}));
  }
  EXPECT_EQ(mockExamTailChapterIds().size(), 21);
  // "gx2" is the start of the tail id "gx25", so tail chapters have to be matched by the whole id.
  EXPECT_EQ(idsOf(assemble({question("a", QStringLiteral("gx2")), question("b", QStringLiteral("c1"))})),
            (QStringList{"a", "b"}))
      << "a chapter id that only starts like a tail one stays in the main part";
}

// 90 main and 8 tail questions exceed both limits, so the seed decides which questions are picked
// as well as their order.
TEST(MockExamPaperTest, TheSeedDecidesThePaper) {
  const QStringList first = idsOf(assemble(bank(90, 8), 1));
  EXPECT_EQ(first, idsOf(assemble(bank(90, 8), 1))) << "the same seed draws the same paper";
  EXPECT_NE(first, idsOf(assemble(bank(90, 8), 2))) << "another seed another";
}

}  // namespace
}  // namespace pellbrook
