#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/json/json_fwd.h"

namespace pellbrook {

// Records of a question's comment thread. Readers are lenient: a missing or
// null text reads as "", any other value as its text form, and the PascalCase
// key wins over the camelCase one.

struct CommentReply {
  QString id;
  QString parentId;
  QString content;
  QString userId;
  std::optional<QString> userName;
  std::optional<QString> replyToUserName;
  QString createTime;

  static CommentReply fromJson(const Json& map);
  bool operator==(const CommentReply&) const = default;
};

struct Comment {
  QString id;
  QString content;
  QString userId;
  std::optional<QString> userName;
  QString objectId;  // the question commented on
  int like = 0;
  QString createTime;
  int replyCount = 0;
  std::optional<QList<CommentReply>> replies;
  std::optional<QString> parentId;
  std::optional<QString> parentUserName;

  // `replies` must be a list or null (std::invalid_argument otherwise).
  static Comment fromJson(const Json& map);

  struct Changes {
    std::optional<QString> content{};
    std::optional<int> like{};
    std::optional<QString> parentId{};
    std::optional<QString> userName{};
  };
  // Unset changes keep the old value: a field cannot be cleared through it.
  Comment copyWith(const Changes& c) const;
  bool operator==(const Comment&) const = default;
};

enum class CommentSort { latest, hottest };
enum class CommentFilter { all };

}  // namespace pellbrook
