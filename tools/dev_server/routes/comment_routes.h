#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// Question comments: each question's thread (first-level comments and their
// replies in one flat list), posting, replies, one like per user and comment,
// deletion by the author, and the caller's own comments. A question's thread
// starts with a few sample comments the first time it is listed.
void installCommentRoutes(DevServer& server);

// How many comments and replies `userId` wrote, of every subject: the entries
// "my comments" lists.
qint64 countCommentsBy(DevServer& server, const QString& userId);

}  // namespace pellbrook::devserver
