#include "data/areas/gold/gold_records.h"

#include <gtest/gtest.h>

namespace pellbrook {
namespace {

TEST(GoldRecords, WholeNumbersAreCutTakenFromTextOrZero) {
  struct Case {
    Json value;
    qint64 expected;
  };
  const std::vector<Case> cases = {
      {Json(12), 12},        {Json(-30), -30},   {Json(70.8), 70},     {Json(-70.8), -70},
      {Json("-30"), -30},    {Json(" 45 "), 45}, {Json("4.5"), 0},     {Json("abc"), 0},
      {Json(nullptr), 0},    {Json(true), 0},    {Json::array(), 0},   {Json::object(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(goldInteger(c.value), c.expected) << c.value.dump();
}

TEST(GoldRecords, TimesKeepTheirOwnFields) {
  struct Case {
    const char* text;
    std::optional<QString> fields;  // "MM-dd HH:mm:ss.zzz" of the parsed value
  };
  const std::vector<Case> cases = {
      {"2025-03-04T05:06:07", "03-04 05:06:07.000"},
      {"2025-03-04 05:06:07", "03-04 05:06:07.000"},
      {"2025-03-04T05:06:07.123", "03-04 05:06:07.123"},
      {"2025-03-04T23:06:07Z", "03-04 23:06:07.000"},
      {"2025-03-04T23:06:07.5+08:00", "03-04 23:06:07.500"},
      {"2025-03-04T01:02:03-05:00", "03-04 01:02:03.000"},
      {"2025-03-04", "03-04 00:00:00.000"},
      {" 2025-12-31T08:09:00 ", "12-31 08:09:00.000"},
      {"", std::nullopt},
      {"yesterday", std::nullopt},
      {"2025-13-40T00:00:00", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parsed = goldTime(QString::fromUtf8(c.text));
    ASSERT_EQ(parsed.has_value(), c.fields.has_value()) << c.text;
    if (parsed) {
      EXPECT_EQ(parsed->toString(QStringLiteral("MM-dd HH:mm:ss.zzz")), *c.fields) << c.text;
    }
  }
}

TEST(GoldRecords, AnItemReadsEveryFieldInItsTextForm) {
  const GoldHistoryItem item = readGoldHistoryItem(Json{{"id", 42},
                                                        {"title", nullptr},
                                                        {"scene", "resource_sale_credit"},
                                                        {"delta", "-30"},
                                                        {"balanceAfter", 70.8},
                                                        {"createTime", "2025-01-02 03:04:05"},
                                                        {"resourceTitle", 2024},
                                                        {"relatedId", "ignored"}});
  EXPECT_EQ(item.id, "42");
  EXPECT_EQ(item.title, "");
  EXPECT_EQ(item.scene, "resource_sale_credit");
  EXPECT_EQ(item.delta, -30);
  EXPECT_EQ(item.balanceAfter, 70);
  ASSERT_TRUE(item.createTime);
  EXPECT_EQ(item.createTime->toString(QStringLiteral("MM-dd HH:mm")), "01-02 03:04");
  EXPECT_EQ(item.resourceTitle, "2024");
  EXPECT_EQ(item.counterpartyNickName, "");

  const GoldHistoryItem bare = readGoldHistoryItem(Json{{"createTime", nullptr}});
  EXPECT_EQ(bare, GoldHistoryItem{});
  EXPECT_FALSE(readGoldHistoryItem(Json{{"createTime", "soon"}}).createTime);
}

}  // namespace
}  // namespace pellbrook
