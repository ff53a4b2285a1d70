#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/json/json_fwd.h"
#include "core/state/provider.h"
#include "data/models/question_bank_models.h"

namespace pellbrook {

class AnswerApiService;

// How the wrong-answer book groups its questions: by the question's past
// paper, knowledge point or chapter.
enum class WrongAnswerFilter { testPaper, knowledgePoint, chapter };

// The groupings in the order the book offers them.
inline constexpr WrongAnswerFilter kWrongAnswerFilters[] = {WrongAnswerFilter::testPaper,
                                                            WrongAnswerFilter::knowledgePoint,
                                                            WrongAnswerFilter::chapter};

struct WrongAnswerGroup {
  QString key;    // the paper, knowledge-point or chapter id
  QString title;  // its name
  int count = 0;
  QStringList questionIds;  // in the order of the server's list
  bool operator==(const WrongAnswerGroup&) const = default;
};

// The book under one grouping: its groups, largest first.
using WrongAnswersState = std::vector<WrongAnswerGroup>;

// The question ids of one page of the server's list, as text; entries without
// a `questionId` are skipped. A refusal throws with the server's words.
QStringList readWrongQuestionIds(const Json& reply);

// The whole list: page after page until a short page, a page that brings
// nothing new or the server's `total`. Repeats are dropped. Throws when a page
// cannot be had, so that a failure is never shown as an empty book.
QCoro::Task<QStringList> fetchAllWrongQuestionIds(std::shared_ptr<AnswerApiService> api, QString subjectId);

// Groups questions by the filter's column in the order each value is first
// met, leaving out questions without one; largest group first, equal counts in
// that order. Titles are left empty (named from the catalogues afterwards).
std::vector<WrongAnswerGroup> groupWrongQuestions(const std::vector<Question>& questions, WrongAnswerFilter filter);

// The title of a group whose paper, knowledge point or chapter the bank lacks.
QString unknownGroupTitle(WrongAnswerFilter filter);

// The current subject's book under one grouping; dropped when nothing watches
// it, so coming back asks the server again. It belongs to the signed-in user.
extern const state::FutureProviderFamily<WrongAnswersState, WrongAnswerFilter> wrongAnswersProvider;

// Drops all three groupings (after a practice that may have cleared questions).
void invalidateWrongAnswers(state::Container& container);

}  // namespace pellbrook
