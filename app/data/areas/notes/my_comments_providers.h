#pragma once

#include <vector>

#include "core/state/provider.h"
#include "data/areas/question_groups/question_grouping.h"

namespace pellbrook {

// The questions under the user's own comments (their notes), grouped like the
// draft papers. The comments are the signed-in user's, on the server.

// (The practice screen has a CommentFilter of its own, unrelated.)
using MyCommentFilter = QuestionGrouping;
using CommentGroup = QuestionGroup;
// The groups in display order (largest first); a group counts questions, not comments.
using MyCommentsState = std::vector<CommentGroup>;

// The current subject's commented questions under one grouping, asked of the
// server on every opening and after a practice; a failure is the page's error
// (never shown as "no notes"). It belongs to the signed-in user.
extern const state::FutureProviderFamily<MyCommentsState, MyCommentFilter> myCommentsProvider;

// Drops all three groupings (the practice screen may have posted or deleted a comment).
void invalidateMyComments(state::Container& container);

}  // namespace pellbrook
