#include "data/areas/mock_exam/mock_exam_paper.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <optional>

namespace pellbrook {
namespace {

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

QStringList numbered(const QString& prefix, int count) {
  QStringList ids;
  for (int i = 1; i <= count; ++i) ids << prefix + QString::number(i);
  return ids;
}

std::vector<Question> assemble(std::vector<Question> rows, quint64 seed = 7) {
  MockExamRandom random(seed);
  return assembleMockExamPaper(std::move(rows), random);
}

TEST(MockExamPaperTest, TheMainPartIsKeptInRowOrderUpToSeventyAndTheTailClosesThePaper) {
  struct Case {
    const char* what;
    int main;
    int tail;
    bool mainInRowOrder;
    int tailShown;
  };
  const Case cases[] = {
      {"70 main questions, no tail", 70, 0, true, 0},
      {"71 main questions are shuffled and cut", 71, 0, false, 0},
      {"a tail of 3 is shown whole", 70, 3, true, 3},
      {"a tail of 8 is cut to 5", 71, 8, false, 5},
      {"a small subject", 4, 2, true, 2},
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
    if (c.mainInRowOrder) {
      EXPECT_EQ(mainPart, numbered(QStringLiteral("m"), mainShown));
    } else {
      EXPECT_NE(mainPart, numbered(QStringLiteral("m"), mainShown)) << "shuffled before the cut";
    }
  }
}

TEST(MockExamPaperTest, OnlyChoiceQuestionsAreDrawnAndAQuestionWithoutChapterBelongsToTheMainPart) {
  std::vector<Question> rows = {
      question("case", QStringLiteral("c1"), CaseQuestion),   question("essay", QStringLiteral("c1"), EssayQuestion),
      question("empty", QString()),                           question("none", std::nullopt),
      question("tailCase", QStringLiteral("22"), CaseQuestion), question("tail", QStringLiteral("2691")),
      question("plain", QStringLiteral("c9")),
  };
  EXPECT_EQ(idsOf(assemble(rows)), (QStringList{"empty", "none", "plain", "tail"}));
}

TEST(MockExamPaperTest, EachTailChapterClosesThePaperAndNoOther) {
  for (const QString& chapter : mockExamTailChapterIds()) {
    SCOPED_TRACE(chapter.toStdString());
    const QStringList paper = idsOf(assemble({question("tail", chapter), question("main", QStringLiteral("c1"))}));
    EXPECT_EQ(paper, (QStringList{"main", "tail"}));
  }
  EXPECT_EQ(mockExamTailChapterIds().size(), 21);
  EXPECT_EQ(idsOf(assemble({question("a", QStringLiteral("gx2")), question("b", QStringLiteral("c1"))})),
            (QStringList{"a", "b"}))
      << "a chapter id that only starts like a tail one stays in the main part";
}

TEST(MockExamPaperTest, TheSeedDecidesThePaper) {
  const QStringList first = idsOf(assemble(bank(90, 8), 1));
  EXPECT_EQ(first, idsOf(assemble(bank(90, 8), 1))) << "the same seed draws the same paper";
  EXPECT_NE(first, idsOf(assemble(bank(90, 8), 2))) << "another seed another";
}

}  // namespace
}  // namespace pellbrook
