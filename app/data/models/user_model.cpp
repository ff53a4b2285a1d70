/*
 * Converts the User record between server or cached JSON and its struct form. Reading goes through
 * the lenient field helpers, so a missing text becomes an empty string and a missing gold becomes
 * 0. Writing uses one fixed set of camelCase keys, which the reader also accepts, and copyWith
 * merges a partial update into a copy.
 */
#include "data/models/user_model.h"

#include <cmath>
#include <limits>

#include "core/json/json_fields.h"

namespace pellbrook {
namespace {

// Unsigned integers above the qint64 maximum are clamped, since a plain cast would turn them
// negative. A missing or non-numeric value gives 0.
qint64 wholeNumber(const Json* value) {
  if (!value || !value->is_number()) return 0;
  if (value->is_number_integer()) {
    if (value->is_number_unsigned()) {
      const auto n = value->get<std::uint64_t>();
      return n > std::uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(n);
    }
    return value->get<qint64>();
  }
  // Drops the fraction toward zero: 12.9 gives 12 and -12.9 gives -12. NaN and infinity survive
  // trunc and are caught by the next check.
  const double d = std::trunc(value->get<double>());
  if (!std::isfinite(d)) return 0;
  // The limit sits just below 2^63 (about 9.223e18), because casting a double outside the qint64
  // range is undefined behaviour.
  if (d >= 9.2e18) return std::numeric_limits<qint64>::max();
  if (d <= -9.2e18) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(d);
}

}  // namespace

User User::fromJson(const Json& map) {
  User user;
  user.id = lenientText(map, "id").value_or(QString());
  user.nickname = lenientText(map, {"nickname", "nick_name"}).value_or(QString());
  user.mobile = lenientText(map, "mobile").value_or(QString());
  if (const Json* avatar = presentField(map, {"avatarUrl", "avatar_url"})) {
    const QString trimmed = textForm(*avatar).trimmed();
    // A blank address leaves avatarUrl unset instead of storing an empty string.
    if (!trimmed.isEmpty()) user.avatarUrl = trimmed;
  }
  user.huaweiOpenId = lenientText(map, {"huaweiOpenId", "huawei_open_id"});
  user.huaweiUnionId = lenientText(map, {"huaweiUnionId", "huawei_union_id"});
  if (const Json* flag = presentField(map, {"hasPassword", "has_password"})) {
    // A flag sent as text counts as true only when it spells "true", in upper or lower case.
    // Without the field the default of true stays.
    user.hasPassword = flag->is_boolean() ? flag->get<bool>() : textForm(*flag).toLower() == QLatin1String("true");
  }
  user.gold = wholeNumber(presentField(map, "gold"));
  return user;
}

Json User::toJson() const {
  Json json = Json::object();
  json["id"] = id.toStdString();
  json["nickname"] = nickname.toStdString();
  json["mobile"] = mobile.toStdString();
  json["avatarUrl"] = textOrNull(avatarUrl);
  json["huaweiOpenId"] = textOrNull(huaweiOpenId);
  json["huaweiUnionId"] = textOrNull(huaweiUnionId);
  json["hasPassword"] = hasPassword;
  json["gold"] = gold;
  return json;
}

User User::copyWith(const Changes& changes) const {
  User copy = *this;
  if (changes.nickname) copy.nickname = *changes.nickname;
  if (changes.mobile) copy.mobile = *changes.mobile;
  if (changes.avatarUrl) copy.avatarUrl = changes.avatarUrl;
  if (changes.huaweiOpenId) copy.huaweiOpenId = changes.huaweiOpenId;
  if (changes.huaweiUnionId) copy.huaweiUnionId = changes.huaweiUnionId;
  if (changes.gold) copy.gold = *changes.gold;
  return copy;
}

}  // namespace pellbrook
