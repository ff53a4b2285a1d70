#pragma once

#include <QStringList>

#include <vector>

#include "core/json/json_fwd.h"
#include "core/state/provider.h"
#include "ui/pages/notes/question_grouping.h"

namespace pellbrook {

// The questions under the user's own comments (their notes), grouped like the
// draft papers. The comments are the signed-in user's, on the server.

// (The practice screen has a CommentFilter of its own, unrelated.)
using MyCommentFilter = QuestionGrouping;
using CommentGroup = QuestionGroup;
// The groups in display order (largest first); a group counts questions, not comments.
using MyCommentsState = std::vector<CommentGroup>;

// The ids of the questions the reply's comments were written under, each once,
// in order of first appearance. A refusal throws with the server's words; a
// reply without a list of comments has none.
QStringList readMyCommentQuestionIds(const Json& reply);

// The current subject's commented questions under one grouping, asked of the
// server on every opening and after a practice; a failure is the page's error
// (never shown as "no notes"). It belongs to the signed-in user.
extern const state::FutureProviderFamily<MyCommentsState, MyCommentFilter> myCommentsProvider;

// Drops all three groupings (the practice screen may have posted or deleted a comment).
void invalidateMyComments(state::Container& container);

}  // namespace pellbrook
