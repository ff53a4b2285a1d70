/*
 * Checks how a user is read from JSON, written back and copied with changes. Reading is lenient:
 * camelCase and snake_case keys are both accepted, and values of an unexpected type are converted
 * or replaced by a default rather than refused. Writing uses camelCase alone, in a fixed order,
 * and its output must read back to an equal user.
 */
#include "data/models/user_model.h"

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "support/model_printers.h"
#include "support/qt_printers.h"

namespace pellbrook {
namespace {

// Starts from a default User, so a case names just the fields it sets, and a case that expects
// User{} checks the defaults as well.
User userWith(std::function<void(User&)> change) {
  User user;
  change(user);
  return user;
}

TEST(UserFromJson, ReadsCamelCaseWithSnakeCaseFallbacks) {
  struct Case {
    const char* what;
    Json json;
    User expected;
  };
  // A password flag that is missing or null counts as true, but the number 1 reads as false. The
  // fallback key is used when the first is absent or null, not when it holds an empty text.
  const std::vector<Case> cases = {
      {"loosely typed values",
       Json{{"id", 42}, {"nick_name", "B"}, {"has_password", "False"}, {"gold", "12"}},
       userWith([](User& u) {
         u.id = "42";
         u.nickname = "B";
         u.hasPassword = false;
         // Text is not parsed as a number here, so "12" gives 0, whereas the real number 12.9
         // gives 12.
         u.gold = 0;
       })},
      {"nothing at all: password assumed", Json::object(), User{}},
      {"null id and password", Json{{"id", nullptr}, {"hasPassword", nullptr}}, User{}},
      {"password as the number 1", Json{{"hasPassword", 1}}, userWith([](User& u) { u.hasPassword = false; })},
      {"password as the text TRUE", Json{{"has_password", "TRUE"}}, User{}},
      {"password false", Json{{"hasPassword", false}}, userWith([](User& u) { u.hasPassword = false; })},
      {"camelCase wins over snake_case", Json{{"hasPassword", true}, {"has_password", false}}, User{}},
      {"blank avatar", Json{{"avatarUrl", "   "}}, User{}},
      {"avatar trimmed, from the fallback", Json{{"avatar_url", " http://a/b.png "}},
       userWith([](User& u) { u.avatarUrl = "http://a/b.png"; })},
      {"fractional gold truncated", Json{{"gold", 12.9}}, userWith([](User& u) { u.gold = 12; })},
      {"negative fractional gold truncated towards zero", Json{{"gold", -3.7}}, userWith([](User& u) { u.gold = -3; })},
      {"gold as a bool", Json{{"gold", true}}, User{}},
      {"null nickname falls back", Json{{"nickname", nullptr}, {"nick_name", "B"}},
       userWith([](User& u) { u.nickname = "B"; })},
      {"empty nickname does not fall back", Json{{"nickname", ""}, {"nick_name", "B"}}, User{}},
      {"huawei ids from either key; a number as text",
       Json{{"huawei_open_id", "o1"}, {"huaweiUnionId", 7}, {"mobile", 13800000000LL}},
       userWith([](User& u) {
         // Each field looks for its own key, so one reply may mix both spellings.
         u.huaweiOpenId = "o1";
         u.huaweiUnionId = "7";
         u.mobile = "13800000000";
       })},
      {"not a map", Json::array({1, 2}), User{}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(User::fromJson(c.json), c.expected) << c.what;
  }
}

TEST(UserToJson, WritesCamelCaseKeysInOrderAndReadsBack) {
  User user;
  user.id = "u1";
  user.nickname = "小青";
  user.mobile = "138";
  user.avatarUrl = "http://a/b.png";
  user.hasPassword = false;
  user.gold = 30;
  const Json json = user.toJson();
  // Unset ids are written as null rather than left out, so the set of keys stays the same for
  // every user.
  EXPECT_EQ(json.dump(),
            R"({"id":"u1","nickname":"小青","mobile":"138","avatarUrl":"http://a/b.png","huaweiOpenId":null,)"
            R"("huaweiUnionId":null,"hasPassword":false,"gold":30})");
  EXPECT_EQ(User::fromJson(json), user);
}

TEST(UserCopyWith, ReplacesOnlyGivenValuesAndKeepsIdentity) {
  User user;
  user.id = "u1";
  user.nickname = "old";
  user.avatarUrl = "http://a/old.png";
  // The opposite of the default, so a copy that lost the flag and fell back to true would be
  // noticed.
  user.hasPassword = false;
  user.gold = 5;
  User::Changes changes;
  changes.nickname = QStringLiteral("new");
  changes.gold = 9;
  const User copy = user.copyWith(changes);
  EXPECT_EQ(copy.id, "u1");
  EXPECT_FALSE(copy.hasPassword);
  EXPECT_EQ(copy.nickname, "new");
  EXPECT_EQ(copy.avatarUrl, QStringLiteral("http://a/old.png")) << "none keeps the current value";
  EXPECT_EQ(copy.gold, 9);
}

}  // namespace
}  // namespace pellbrook
