#pragma once

#include <vector>

#include "core/state/provider.h"
#include "data/areas/question_groups/question_grouping.h"

namespace pellbrook {

// The book under one grouping: its groups, largest first.
using WrongAnswersState = std::vector<QuestionGroup>;

// The current subject's book under one grouping; dropped when nothing watches
// it, so coming back asks the server again. It belongs to the signed-in user.
extern const state::FutureProviderFamily<WrongAnswersState, QuestionGrouping> wrongAnswersProvider;

// The key_value entry of the book's switch: "1" drops a question from the
// book once it is answered right in a practice started there (in a review,
// once its card is mastered).
inline const QString kRemoveOnRightKey = QStringLiteral("removeOnRight");

// Drops all three groupings (after a practice that may have cleared questions).
void invalidateWrongAnswers(state::Container& container);

}  // namespace pellbrook
