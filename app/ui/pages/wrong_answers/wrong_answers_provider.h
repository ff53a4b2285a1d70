#pragma once

#include <QStringList>

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/json/json_fwd.h"
#include "core/state/provider.h"
#include "ui/pages/notes/question_grouping.h"

namespace pellbrook {

class AnswerApiService;

// The book under one grouping: its groups, largest first.
using WrongAnswersState = std::vector<QuestionGroup>;

// The question ids of one page of the server's list, as text; entries without
// a `questionId` are skipped. A refusal throws with the server's words.
QStringList readWrongQuestionIds(const Json& reply);

// The whole list: page after page until a short page, a page that brings
// nothing new or the server's `total`. Repeats are dropped. Throws when a page
// cannot be had, so that a failure is never shown as an empty book.
QCoro::Task<QStringList> fetchAllWrongQuestionIds(std::shared_ptr<AnswerApiService> api, QString subjectId);

// The current subject's book under one grouping; dropped when nothing watches
// it, so coming back asks the server again. It belongs to the signed-in user.
extern const state::FutureProviderFamily<WrongAnswersState, QuestionGrouping> wrongAnswersProvider;

// Drops all three groupings (after a practice that may have cleared questions).
void invalidateWrongAnswers(state::Container& container);

}  // namespace pellbrook
