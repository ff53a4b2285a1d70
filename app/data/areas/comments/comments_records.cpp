/*
 * Splits the server's flat comment list into first-level comments and replies grouped by parent
 * id. It works in one pass, cleaning texts and filling in names on the way, and a malformed entry
 * throws, so no partial thread is returned.
 */
#include "data/areas/comments/comments_records.h"

#include <stdexcept>

#include "core/json/json.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

const QString kAnonymous = QStringLiteral("匿名");

// Line breaks and tabs become spaces; backslashes (escape debris) go.
QString cleanedContent(QString text) {
  // Characters are replaced one by one, so "\r\n" becomes two spaces.
  for (const QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(u'\t')}) text.replace(c, QChar(u' '));
  text.remove(QChar(u'\\'));
  return text;
}

QString nameOrAnonymous(const std::optional<QString>& name) {
  return name && !name->isEmpty() ? *name : kAnonymous;
}

}  // namespace

CommentThread readCommentThread(const Json& list) {
  if (!list.is_array()) throw std::invalid_argument("comment list is not a list");
  CommentThread thread;
  int replyCount = 0;
  for (const Json& entry : list) {
    if (!entry.is_object()) throw std::invalid_argument("comment entry is not an object");
    const Comment c = Comment::fromJson(entry);
    // An empty parentId counts as none, which makes the entry a first-level comment.
    if (c.parentId && !c.parentId->isEmpty()) {
      // The first reply to a parent creates its list, so a reply may come before its parent. The
      // comment's parentUserName becomes replyToUserName.
      thread.replies[*c.parentId].append(CommentReply{c.id, *c.parentId, cleanedContent(c.content), c.userId,
                                                      nameOrAnonymous(c.userName), c.parentUserName, c.createTime});
      ++replyCount;
    } else {
      thread.comments.append(
          c.copyWith({.content = cleanedContent(c.content), .userName = nameOrAnonymous(c.userName)}));
    }
  }
  LogUtils::log(QStringLiteral("📋 [Comments] 一级评论数: %1, 二级评论数: %2").arg(thread.comments.size()).arg(replyCount));
  return thread;
}

}  // namespace pellbrook
