/*
 * Checks how resource records are read from loosely typed JSON, what they derive from their
 * fields, and how they are written back. Most tests are tables of input and expected value,
 * compared through the records' equality, so a field that a case does not name must equal its
 * default. The built-in categories are checked along with the records.
 */
#include "data/areas/resources/resource_records.h"

#include <gtest/gtest.h>

#include "core/config/build_settings.h"

namespace pellbrook {
namespace {

TEST(ResourceRecords, AnItemReadsEachFieldByItsRule) {
  struct Case {
    const char* what;
    Json json;
    ResourceItem expected;
  };
  // Text fields take a number or boolean in its text form (12 gives "12"). Number fields are
  // stricter: a price or buyer count given as text becomes 0. For optional texts, null means none
  // while "" stays an empty text.
  const std::vector<Case> cases{
      {"nothing at all", Json::object(), ResourceItem{}},
      {"texts in their text form",
       Json{{"id", 12}, {"title", 3.5}, {"showContent", true}, {"yunCapture", "a.png"}, {"createUser", nullptr}},
       ResourceItem{.id = "12", .title = "3.5", .showContent = "true", .yunCapture = "a.png"}},
      {"optional texts: null is none, a number its text",
       Json{{"yunPath", nullptr}, {"yunPwd", 1234}, {"orderId", ""}, {"classId", 2}, {"className", "真题"}},
       ResourceItem{.yunPwd = "1234", .orderId = "", .classId = "2", .className = "真题"}},
      {"a real price kept", Json{{"gold", 12.7}}, ResourceItem{.gold = 12.7}},
      {"a whole price", Json{{"gold", 30}}, ResourceItem{.gold = 30}},
      {"a price in text is 0", Json{{"gold", "30"}}, ResourceItem{}},
      {"buyers cut", Json{{"buyCout", 3.9}}, ResourceItem{.buyCout = 3}},
      {"buyers negative cut toward zero", Json{{"buyCout", -3.9}}, ResourceItem{.buyCout = -3}},
      {"buyers in text are 0", Json{{"buyCout", "7"}}, ResourceItem{}},
  };
  for (const auto& c : cases) EXPECT_EQ(ResourceItem::fromJson(c.json), c.expected) << c.what;
}

TEST(ResourceRecords, OnlyANonEmptyAddressMeansBought) {
  // The test is on emptiness without trimming: a single blank counts as an address, and a password
  // alone does not.
  const std::vector<std::pair<Json, bool>> cases{
      {Json::object(), false},
      {Json{{"yunPath", ""}, {"yunPwd", "abcd"}}, false},
      {Json{{"yunPath", nullptr}}, false},
      {Json{{"yunPath", "https://pan.example/s/1"}}, true},
      {Json{{"yunPath", " "}, {"yunPwd", nullptr}}, true},
  };
  for (const auto& [json, bought] : cases) EXPECT_EQ(ResourceItem::fromJson(json).isPurchased(), bought) << json.dump();
}

TEST(ResourceRecords, ThePriceShowsItsWholePart) {
  // The fraction is cut toward zero, so -1.5 gives -1, where rounding down would give -2.
  const std::vector<std::pair<double, qint64>> cases{{12.7, 12}, {30, 30}, {0, 0}, {-1.5, -1}};
  for (const auto& [gold, whole] : cases) EXPECT_EQ(ResourceItem{.gold = gold}.wholeGold(), whole) << gold;
}

TEST(ResourceRecords, ToJsonWritesTheTwelveKeysInOrder) {
  // The input keys are out of order and include an unknown one, so the output order must come from
  // toJson() itself, and "extra" must not reappear.
  const ResourceItem item = ResourceItem::fromJson(
      Json{{"buyCout", 2}, {"id", "r1"}, {"gold", 12.5}, {"yunPath", "p"}, {"extra", 1}, {"title", "t"}});
  const Json json = item.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "showContent", "yunPath", "yunPwd", "yunCapture", "gold",
                                            "createUser", "buyCout", "orderId", "classId", "className"}));
  EXPECT_EQ(json["gold"], 12.5);
  EXPECT_EQ(json["buyCout"], 2);
  // Optional texts that were missing are written as null and keep their key, so the object has the
  // same twelve keys whatever was read.
  EXPECT_TRUE(json["yunPwd"].is_null());
  EXPECT_TRUE(json["orderId"].is_null());
  EXPECT_EQ(json["yunPath"], "p");
  EXPECT_EQ(ResourceItem::fromJson(json), item) << "read back unchanged";
}

TEST(ResourceRecords, ScreenshotAddresses) {
  const QString base = QString::fromUtf8(build::kFileServerOrigin) + "/qlfiles";
  // Blanks and line breaks at the ends are trimmed first. An http or https address is then kept,
  // and anything else is treated as a path under the base, with a slash added when it has none.
  // The ftp case is therefore appended like a path.
  const std::vector<std::pair<QString, QString>> cases{
      {"", ""},
      {"   ", ""},
      {" http://cdn.example/a.png ", "http://cdn.example/a.png"},
      {"https://cdn.example/a.png", "https://cdn.example/a.png"},
      {"/market/a.png", base + "/market/a.png"},
      {"market/a.png", base + "/market/a.png"},
      {" market/a.png\n", base + "/market/a.png"},
      {"ftp://x/a.png", base + "/ftp://x/a.png"},
  };
  for (const auto& [capture, url] : cases) {
    EXPECT_EQ(ResourceItem{.yunCapture = capture}.fullCaptureUrl(), url) << capture.toStdString();
  }
}

TEST(ResourceRecords, CategoriesAndTheBuiltInFive) {
  // Categories follow the same text rule as items: the number 3 becomes "3" and a null name
  // becomes an empty text.
  EXPECT_EQ(ResourceCategory::fromJson(Json{{"id", 3}, {"name", nullptr}}), (ResourceCategory{"3", ""}));
  // Collected into a vector, so the order of the five is compared as well as their ids and names.
  std::vector<std::pair<QString, QString>> builtIn;
  for (const ResourceCategory& c : builtInResourceCategories()) builtIn.emplace_back(c.id, c.name);
  EXPECT_EQ(builtIn, (std::vector<std::pair<QString, QString>>{
                         {"1", "历年真题"}, {"2", "模拟试卷"}, {"3", "学习资料"}, {"4", "视频教程"}, {"5", "其他资源"}}));
}

}  // namespace
}  // namespace pellbrook
