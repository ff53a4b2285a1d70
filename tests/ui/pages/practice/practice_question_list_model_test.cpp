/*
 * Checks how the practice list model exposes its questions to QML and how sparingly it signals
 * changes. Both tests feed it through setQuestions, which takes the whole list plus the ids of
 * answers still waiting to be uploaded. The first test then reads the rows back by pointer, by
 * role and as maps. The second keeps one model through a chain of updates and counts resets, row
 * changes and answer card changes after each.
 */
#include "ui/pages/practice/practice_question_list_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pellbrook {
namespace {

// The answer fields keep their defaults, so a row counts as unanswered until a test sets them.
SessionQuestion question(const char* id, int index) {
  SessionQuestion q;
  q.question.setId(QString::fromLatin1(id));
  q.question.setTitle(QStringLiteral("<p>题</p>"));
  q.question.setContent(QStringLiteral(R"([{"key":"A","content":"甲"}])"));
  q.question.setType(0);
  q.answers = {Answer{QStringLiteral("A"), QStringLiteral("甲"), 1}, Answer{QStringLiteral("B"), QStringLiteral("乙"), 0}};
  q.questionIndex = index;
  return q;
}

TEST(PracticeQuestionListModel, RowsCarryTheQuestionAndItsRoles) {
  PracticeQuestionListModel model;
  SessionQuestion answered = question("q1", 0);
  answered.content = AnswerResultRecord(QStringLiteral("r"), QStringLiteral("B"), {}, {}, QStringLiteral("q1"), {}, {}, 0, {});
  answered.isAnswered = true;
  answered.isCorrect = false;
  answered.isFavorite = true;
  // Only q1 is in the set of unsaved ids, so uploadPending comes out true for row 0 and false for
  // row 1.
  model.setQuestions({answered, question("q2", 1)}, {QStringLiteral("q1")});

  // The page reads the whole question of its row.
  ASSERT_TRUE(model.at(0));
  EXPECT_EQ(model.at(0)->question.id(), "q1");
  EXPECT_EQ(model.at(0)->answers.size(), 2u);
  EXPECT_FALSE(model.at(2)) << "outside the rows";
  EXPECT_FALSE(model.at(-1));

  const QHash<int, QByteArray> roles = model.roleNames();
  QStringList names;
  // Iterating a QHash yields its values in no fixed order, so the names are sorted before the
  // comparison.
  for (const QByteArray& name : roles) names << QString::fromLatin1(name);
  names.sort();
  EXPECT_EQ(names, (QStringList{"isAnswered", "isCorrect", "isFavorite", "myAnswer", "questionId", "questionIndex",
                                "uploadPending"}));
  const QVariantMap first = model.questionAt(0);
  EXPECT_EQ(first["questionId"], "q1");
  EXPECT_EQ(first["myAnswer"], "B");
  EXPECT_EQ(first["isCorrect"], false);
  EXPECT_EQ(first["isFavorite"], true);
  EXPECT_EQ(first["uploadPending"], true);
  EXPECT_EQ(model.data(model.index(0), PracticeQuestionListModel::IsAnsweredRole), true);

  const QVariantMap second = model.questionAt(1);
  // A null isCorrect differs from the false of row 0: null means no answer yet, false means a
  // wrong one.
  EXPECT_TRUE(second["isCorrect"].isNull()) << "unknown until answered";
  EXPECT_EQ(second["myAnswer"], "");
  EXPECT_EQ(second["uploadPending"], false);
  EXPECT_TRUE(model.questionAt(5).isEmpty());

  const QVariantList statuses = model.answerCardStatuses();
  ASSERT_EQ(statuses.size(), 2);
  EXPECT_EQ(statuses[0].toMap()["isAnswered"], true);
  EXPECT_EQ(statuses[0].toMap()["uploadPending"], true);
  EXPECT_TRUE(statuses[1].toMap()["isCorrect"].isNull());
}

TEST(PracticeQuestionListModel, UpdatesOnlyTheRowsThatChanged) {
  PracticeQuestionListModel model;
  const QList<SessionQuestion> set{question("q1", 0), question("q2", 1), question("q3", 2)};
  model.setQuestions(set);
  // The spies attach after the first setQuestions, so the reset from that initial fill is not
  // counted.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy statuses(&model, &PracticeQuestionListModel::answerCardStatusesChanged);

  struct Step {
    const char* name;
    QList<SessionQuestion> questions;
    int resets, changedRows, statusChanges;
    int firstChangedRow = -1;
    QSet<QString> unsaved = {};
  };
  QList<SessionQuestion> answered = set;
  answered[1] = answered[1].copyWith({.isAnswered = true, .isCorrect = true});
  QList<SessionQuestion> favourite = answered;
  favourite[2] = favourite[2].copyWith({.isFavorite = true});
  // Each step is compared with the state the step before it left, so their order matters. Marking
  // q2 as unsaved changes row 1 although the questions are the same, and clearing the mark changes
  // row 1 again.
  const std::vector<Step> steps = {
      {"the same state again", set, 0, 0, 0},
      {"one answer", answered, 0, 1, 1, 1},
      {"one favourite (no card change)", favourite, 0, 1, 0, 2},
      {"the answer waits to be uploaded", favourite, 0, 1, 1, 1, {"q2"}},
      {"the answer reached the server", favourite, 0, 1, 1, 1},
      {"another set", {question("q9", 0)}, 1, 0, 1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    resets.clear();
    changes.clear();
    statuses.clear();
    model.setQuestions(s.questions, s.unsaved);
    EXPECT_EQ(resets.size(), s.resets);
    EXPECT_EQ(changes.size(), s.changedRows);
    EXPECT_EQ(statuses.size(), s.statusChanges);
    // A step with -1 expects no particular row. The isEmpty check keeps front() off an empty list
    // when the count above has already failed.
    if (s.firstChangedRow >= 0 && !changes.isEmpty()) {
      EXPECT_EQ(changes.front().at(0).value<QModelIndex>().row(), s.firstChangedRow);
    }
  }
  EXPECT_EQ(model.count(), 1);
}

}  // namespace
}  // namespace pellbrook
