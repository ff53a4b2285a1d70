/*
 * Turns the server's comment JSON into Comment and CommentReply values and makes changed copies of
 * a comment. Both fromJson() methods read their fields through the small helpers above them, which
 * accept alternative key spellings and values that are not text. Missing fields become empty
 * texts, zeros or unset options; only a `replies` value of the wrong type is thrown out here.
 */
#include "data/models/comment_model.h"

#include <stdexcept>

namespace pellbrook {
namespace {

// The first key with a value other than null wins: with {"UserId", "userId"}, a null UserId falls
// through to userId. The pointer leads into `map` and is valid only as long as that is.
const Json* present(const Json& map, std::initializer_list<const char*> keys) {
  if (!map.is_object()) return nullptr;
  for (const char* key : keys) {
    auto it = map.find(key);
    if (it != map.end() && !it->is_null()) return &*it;
  }
  return nullptr;
}

std::optional<QString> optionalText(const Json& map, std::initializer_list<const char*> keys) {
  const Json* v = present(map, keys);
  if (!v) return std::nullopt;
  // Values that are not text are kept in their JSON form, so an id of 42 becomes "42".
  return v->is_string() ? toQString(v->get<std::string>()) : toQString(v->dump());
}

QString text(const Json& map, std::initializer_list<const char*> keys) {
  return optionalText(map, keys).value_or(QString());
}

// The text form parsed as a whole decimal number; anything else gives 0.
int wholeNumber(const Json& map, const char* key) {
  const auto value = optionalText(map, {key});
  if (!value) return 0;
  bool ok = false;
  // "12" and 12 both give 12; 12.5, "abc" and a number beyond the range of int give 0.
  const int n = value->toInt(&ok);
  return ok ? n : 0;
}

}  // namespace

CommentReply CommentReply::fromJson(const Json& map) {
  return CommentReply{text(map, {"id"}),
                      text(map, {"parentId"}),
                      text(map, {"content"}),
                      text(map, {"UserId", "userId"}),
                      optionalText(map, {"userName"}),
                      optionalText(map, {"replyToUserName"}),
                      text(map, {"createTime"})};
}

Comment Comment::fromJson(const Json& map) {
  Comment c;
  c.id = text(map, {"id"});
  c.content = text(map, {"content"});
  c.userId = text(map, {"UserId", "userId"});
  c.userName = optionalText(map, {"userName"});
  c.objectId = text(map, {"ObjectId", "objectId"});
  c.like = wholeNumber(map, "like");
  c.createTime = text(map, {"createTime"});
  c.replyCount = wholeNumber(map, "replyCount");
  // An absent or null `replies` leaves the field at its default, while an empty array assigns an
  // empty list.
  if (const Json* replies = present(map, {"replies"})) {
    if (!replies->is_array()) throw std::invalid_argument("Comment: replies must be a list");
    QList<CommentReply> list;
    // An entry that is not an object does not throw: each lookup in it finds nothing, and the
    // reply has empty texts.
    for (const Json& r : *replies) list.append(CommentReply::fromJson(r));
    c.replies = list;
  }
  c.parentId = optionalText(map, {"parentId"});
  c.parentUserName = optionalText(map, {"parentUserName"});
  return c;
}

// An unset change means keep the old value, so parentId and userName can be replaced this way but
// not cleared.
Comment Comment::copyWith(const Changes& ch) const {
  Comment c = *this;
  if (ch.content) c.content = *ch.content;
  if (ch.like) c.like = *ch.like;
  if (ch.parentId) c.parentId = ch.parentId;
  if (ch.userName) c.userName = ch.userName;
  return c;
}

}  // namespace pellbrook
