#pragma once

#include <vector>

#include "core/state/provider.h"
#include "data/models/question_bank_models.h"

namespace pellbrook {

// The current subject's favourite questions, highest orderNum first. Built
// anew on every visit, on 刷新, after a removal and when the subject changes;
// a failure of the server or the bank is an error, not an empty list. It
// belongs to the signed-in user.
extern const state::FutureProvider<std::vector<Question>> favoriteQuestionsProvider;

}  // namespace pellbrook
