#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "core/json/json_fwd.h"
#include "data/areas/comments/comment_model.h"

namespace pellbrook {

// A question's comment thread as the server lists it (one flat list): the
// first-level comments in the server's order and the replies by the comment
// they answer. Texts are cleaned (line breaks and tabs become spaces,
// backslashes go) and a comment or reply without a name is "匿名".
struct CommentThread {
  QList<Comment> comments;
  QHash<QString, QList<CommentReply>> replies;
};

// Throws std::invalid_argument for a list that is not a list of objects.
CommentThread readCommentThread(const Json& list);

}  // namespace pellbrook
