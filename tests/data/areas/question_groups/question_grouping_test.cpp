/*
 * Runs a table of small question lists through groupQuestions and compares the resulting groups in
 * order, with their ids, members and counts, then checks the display texts of the groupings.
 * Groups come back with an empty name; the texts for unknown ones come from a separate function.
 */
#include "data/areas/question_groups/question_grouping.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace pellbrook {
namespace {

// A question with only the columns the groupings read.
Question groupedQuestion(const char* id, std::optional<QString> paper, std::optional<QString> point = std::nullopt,
                         std::optional<QString> chapter = std::nullopt) {
  // An absent column and an empty one are different inputs: nullopt keeps the question out of a
  // grouping by that column, while an empty string is a group id of its own.
  Question q;
  q.setId(QString::fromLatin1(id));
  q.setTestpaperid(std::move(paper));
  q.setKnowledgepointid(std::move(point));
  q.setChapterid(std::move(chapter));
  return q;
}

TEST(QuestionGroupingTest, GroupsByTheChosenColumnLargestFirstThenInTheOrderMet) {
  struct Case {
    const char* name;
    QuestionGrouping grouping;
    std::vector<Question> questions;
    std::vector<std::pair<QString, QStringList>> groups;  // id, question ids
  };
  // Two rules decide the order. With 3 questions in A and 5 in B, size puts B first. With B, A, A,
  // B both have 2, and B leads because question 1 belongs to it, whatever the alphabet says. In
  // the repeated-question case A holds question 1 once, so A and B tie at 1 and the order met
  // decides.
  const std::vector<Case> cases = {
      {"counts 3 and 5: the 5 first", QuestionGrouping::testPaper,
       {groupedQuestion("1", "A"), groupedQuestion("2", "A"), groupedQuestion("3", "A"), groupedQuestion("4", "B"),
        groupedQuestion("5", "B"), groupedQuestion("6", "B"), groupedQuestion("7", "B"), groupedQuestion("8", "B")},
       {{"B", {"4", "5", "6", "7", "8"}}, {"A", {"1", "2", "3"}}}},
      {"equal counts keep the order of their first question", QuestionGrouping::testPaper,
       {groupedQuestion("1", "B"), groupedQuestion("2", "A"), groupedQuestion("3", "A"), groupedQuestion("4", "B")},
       {{"B", {"1", "4"}}, {"A", {"2", "3"}}}},
      {"no value: left out; an empty id is a group", QuestionGrouping::testPaper,
       {groupedQuestion("1", std::nullopt), groupedQuestion("2", QString()), groupedQuestion("3", "A"),
        groupedQuestion("4", "A")},
       {{"A", {"3", "4"}}, {"", {"2"}}}},
      {"a question met twice counts once", QuestionGrouping::testPaper,
       {groupedQuestion("1", "A"), groupedQuestion("1", "A"), groupedQuestion("2", "B")},
       {{"A", {"1"}}, {"B", {"2"}}}},
      {"by knowledge point", QuestionGrouping::knowledgePoint,
       {groupedQuestion("1", "A", "k1", "c1"), groupedQuestion("2", "A", "k2", "c1"),
        groupedQuestion("3", "B", "k2", "c2")},
       {{"k2", {"2", "3"}}, {"k1", {"1"}}}},
      {"by chapter", QuestionGrouping::chapter,
       {groupedQuestion("1", "A", "k1", "c1"), groupedQuestion("2", "A", "k2", "c1"),
        groupedQuestion("3", "B", "k2", "c2")},
       {{"c1", {"1", "2"}}, {"c2", {"3"}}}},
      {"every chapter missing: no group", QuestionGrouping::chapter,
       {groupedQuestion("1", "A", "k1"), groupedQuestion("2", "B", "k2")}, {}},
      {"nothing", QuestionGrouping::knowledgePoint, {}, {}},
  };
  for (const Case& c : cases) {
    const auto groups = groupQuestions(c.questions, c.grouping);
    // Has to be an ASSERT: the loop runs to the result's size and indexes c.groups with it, so a
    // longer result would read past the end.
    ASSERT_EQ(groups.size(), c.groups.size()) << c.name;
    for (size_t i = 0; i < groups.size(); ++i) {
      EXPECT_EQ(groups[i].id, c.groups[i].first) << c.name;
      EXPECT_EQ(groups[i].questionIds, c.groups[i].second) << c.name;
      EXPECT_EQ(groups[i].count, c.groups[i].second.size()) << c.name;
      EXPECT_TRUE(groups[i].name.isEmpty()) << c.name;
    }
  }
}

TEST(QuestionGroupingTest, EveryGroupingHasItsLabelAndItsUnknownName) {
  // Compared as a whole list, so the order of the labels is fixed too: paper, knowledge point,
  // chapter.
  EXPECT_EQ(questionGroupingLabels(), (QStringList{"按试卷", "按知识点", "按章节"}));
  EXPECT_EQ(unknownGroupName(QuestionGrouping::testPaper), QStringLiteral("未知试卷"));
  EXPECT_EQ(unknownGroupName(QuestionGrouping::knowledgePoint), QStringLiteral("未知知识点"));
  EXPECT_EQ(unknownGroupName(QuestionGrouping::chapter), QStringLiteral("未知章节"));
}

}  // namespace
}  // namespace pellbrook
