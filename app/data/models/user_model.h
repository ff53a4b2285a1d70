#pragma once

#include <QString>

#include <optional>

#include "core/json/json_fwd.h"

namespace pellbrook {

// The signed-in account as the API server sends it. Read from camelCase keys
// with snake_case fallbacks (the server mixes both); cached as camelCase JSON.
struct User {
  QString id;
  QString nickname;
  QString mobile;
  std::optional<QString> avatarUrl;
  std::optional<QString> huaweiOpenId;
  std::optional<QString> huaweiUnionId;
  bool hasPassword = true;
  qint64 gold = 0;

  // Never fails: a value that is not a map reads as an empty one.
  static User fromJson(const Json& map);
  // Exactly the camelCase keys, in field order; none is written as null.
  Json toJson() const;

  // The values that may change on a refresh; one that is not given keeps the
  // current value (so nothing can be cleared), `id` and `hasPassword` stay.
  struct Changes {
    std::optional<QString> nickname;
    std::optional<QString> mobile;
    std::optional<QString> avatarUrl;
    std::optional<QString> huaweiOpenId;
    std::optional<QString> huaweiUnionId;
    std::optional<qint64> gold;
  };
  User copyWith(const Changes& changes) const;

  bool operator==(const User&) const = default;
};

}  // namespace pellbrook
