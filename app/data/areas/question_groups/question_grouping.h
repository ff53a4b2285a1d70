#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/models/question_bank_models.h"

namespace pellbrook {

// How the question collections group their questions: by the question's past
// paper, knowledge point or chapter, in that order of the menus.
enum class QuestionGrouping { testPaper, knowledgePoint, chapter };

inline constexpr QuestionGrouping kQuestionGroupings[] = {QuestionGrouping::testPaper,
                                                         QuestionGrouping::knowledgePoint, QuestionGrouping::chapter};

// The menus' labels: "按试卷", "按知识点", "按章节".
QStringList questionGroupingLabels();

// One group: the paper, knowledge-point or chapter id, its name, and its
// distinct questions in the order they were met.
struct QuestionGroup {
  QString id;
  QString name;
  int count = 0;
  QStringList questionIds;
  bool operator==(const QuestionGroup&) const = default;
};

// Groups questions by the grouping's column in the order each value is first
// met. A question without the column (null) is left out; an empty id is a
// group like any other. A question met twice counts once. Largest group first,
// equal counts in the order met. Names are left empty.
std::vector<QuestionGroup> groupQuestions(const std::vector<Question>& questions, QuestionGrouping grouping);

// The name of a group whose paper, knowledge point or chapter the bank lacks:
// "未知试卷", "未知知识点", "未知章节".
QString unknownGroupName(QuestionGrouping grouping);

// The order in which a collection's questions are met: as their ids are
// listed (a server's list), or the bank's own (ids that come in no order of
// their own).
enum class QuestionOrder { asListed, bank };

// "ids → questions → groups", the one way the collections (draft papers, my
// comments, wrong answers) turn question ids into named groups, from inside a
// provider's recipe: the local questions of `ids` in `order`, those of
// subject `subjectId` grouped (groupQuestions) and every group named from the
// grouping's catalogue ("未知…" when it lacks the row). Only the grouping's
// catalogue is opened, and without ids not even the bank.
QCoro::Task<std::vector<QuestionGroup>> loadQuestionGroups(std::shared_ptr<state::Ref> ref, QStringList ids,
                                                           QString subjectId, QuestionGrouping grouping,
                                                           QuestionOrder order);

}  // namespace pellbrook
