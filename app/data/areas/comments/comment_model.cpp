/*
 * Reads comments and replies from JSON and makes changed copies of a comment. Required texts go
 * through text(), which turns a missing value into "", while names and parent fields use
 * lenientText directly and stay unset, so a caller can tell the two apart.
 */
#include "data/areas/comments/comment_model.h"

#include <stdexcept>

#include "core/json/json_fields.h"

namespace pellbrook {
namespace {

QString text(const Json& map, std::initializer_list<const char*> keys) {
  return lenientText(map, keys).value_or(QString());
}

// The text form parsed as a whole decimal number; anything else gives 0.
int wholeNumber(const Json& map, const char* key) {
  // A value of "12" gives 12; "3.5", "abc" or a number too large for int makes toInt fail and
  // gives 0.
  const auto value = lenientText(map, {key});
  if (!value) return 0;
  bool ok = false;
  const int n = value->toInt(&ok);
  return ok ? n : 0;
}

}  // namespace

CommentReply CommentReply::fromJson(const Json& map) {
  return CommentReply{text(map, {"id"}),
                      text(map, {"parentId"}),
                      text(map, {"content"}),
                      text(map, {"UserId", "userId"}),
                      lenientText(map, {"userName"}),
                      lenientText(map, {"replyToUserName"}),
                      text(map, {"createTime"})};
}

Comment Comment::fromJson(const Json& map) {
  Comment c;
  c.id = text(map, {"id"});
  c.content = text(map, {"content"});
  c.userId = text(map, {"UserId", "userId"});
  c.userName = lenientText(map, {"userName"});
  c.objectId = text(map, {"ObjectId", "objectId"});
  c.like = wholeNumber(map, "like");
  c.createTime = text(map, {"createTime"});
  c.replyCount = wholeNumber(map, "replyCount");
  // An absent list leaves replies unset, whereas an empty one sets it to an empty list.
  if (const Json* replies = presentField(map, {"replies"})) {
    if (!replies->is_array()) throw std::invalid_argument("Comment: replies must be a list");
    QList<CommentReply> list;
    for (const Json& r : *replies) list.append(CommentReply::fromJson(r));
    c.replies = list;
  }
  c.parentId = lenientText(map, {"parentId"});
  c.parentUserName = lenientText(map, {"parentUserName"});
  return c;
}

Comment Comment::copyWith(const Changes& ch) const {
  Comment c = *this;
  // content and like are plain fields, so the change is unwrapped; parentId and userName are
  // optional on both sides and are copied whole.
  if (ch.content) c.content = *ch.content;
  if (ch.like) c.like = *ch.like;
  if (ch.parentId) c.parentId = ch.parentId;
  if (ch.userName) c.userName = ch.userName;
  return c;
}

}  // namespace pellbrook
