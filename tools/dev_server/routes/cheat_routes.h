#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// Study tips: a dozen articles, some for the exam as a whole ("general"),
// some for one subject, pinned and hot ones, with bodies in HTML, Markdown
// and Base64 of Markdown. The list gives the general articles and the
// subject's own in three orders ("default": pinned first, then by order;
// "latest": newest first; "mostliked": by likes). Reading an article counts
// a view; a like is one per user (a toggle; `HasLiked` is the caller's).
void installCheatRoutes(DevServer& server);

}  // namespace pellbrook::devserver
