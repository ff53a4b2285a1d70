/*
 * Checks the lenient reading of gold ledger entries, where odd values become zero, empty text or
 * no time instead of an error. Whole numbers and times are tested alone first, then together
 * through readGoldHistoryItem, which combines them into one record.
 */
#include "data/areas/gold/gold_records.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include "support/fixed_shown_time_zone.h"

namespace pellbrook {
namespace {

// A JSON number loses its fraction toward zero, so -70.8 gives -70. A text counts only if it is a
// whole number once surrounding spaces are gone: " 45 " gives 45 but "4.5" gives 0, not 4. A
// boolean gives 0, not 1.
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

// A stated zone is kept; the ledger's times without one are the server's (UTC+8).
TEST(GoldRecords, TimesAreReadInTheZoneTheyState) {
  struct Case {
    const char* text;
    std::optional<QString> utc;  // "MM-dd HH:mm:ss.zzz" of the moment in UTC
  };
  // Without a zone, 05:06:07 on March 4 is taken as UTC+8 and becomes 21:06:07 on March 3 in UTC.
  // A stated offset wins: 01:02:03-05:00 becomes 06:02:03.
  const std::vector<Case> cases = {
      {"2025-03-04T05:06:07", "03-03 21:06:07.000"},
      {"2025-03-04 05:06:07", "03-03 21:06:07.000"},
      {"2025-03-04T05:06:07.123", "03-03 21:06:07.123"},
      {"2025-03-04T23:06:07Z", "03-04 23:06:07.000"},
      {"2025-03-04T23:06:07.5+08:00", "03-04 15:06:07.500"},
      {"2025-03-04T01:02:03-05:00", "03-04 06:02:03.000"},
      {"2025-03-04", "03-04 00:00:00.000"},  // a day: midnight where it is shown
      {" 2025-12-31T08:09:00 ", "12-31 00:09:00.000"},
      {"", std::nullopt},
      {"yesterday", std::nullopt},
      {"2025-13-40T00:00:00", std::nullopt},
  };
  // Needed for the row with a bare date, whose midnight belongs to the shown zone; in another zone
  // its UTC moment would shift.
  test::FixedShownTimeZone shownIn("UTC");
  for (const auto& c : cases) {
    const auto parsed = goldTime(QString::fromUtf8(c.text));
    // Stops at a mismatch, because the next step reads the expected text, which is empty for
    // unreadable input.
    ASSERT_EQ(parsed.has_value(), c.utc.has_value()) << c.text;
    if (parsed) {
      EXPECT_EQ(parsed->toUTC().toString(QStringLiteral("MM-dd HH:mm:ss.zzz")), *c.utc) << c.text;
    }
  }
}

// Texts may arrive as numbers and numbers as texts: the id 42 becomes "42" and the delta "-30"
// becomes -30. A null title is read as empty, and an unknown key such as relatedId changes
// nothing.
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
  // 03:04:05 on January 2 at UTC+8 is 19:04:05 on January 1 in UTC.
  EXPECT_EQ(*item.createTime, QDateTime(QDate(2025, 1, 1), QTime(19, 4, 5), QTimeZone::utc()));
  EXPECT_EQ(item.resourceTitle, "2024");
  EXPECT_EQ(item.counterpartyNickName, "");

  // No key is required: an entry with nothing usable equals a default one.
  const GoldHistoryItem bare = readGoldHistoryItem(Json{{"createTime", nullptr}});
  EXPECT_EQ(bare, GoldHistoryItem{});
  // An unreadable time leaves only createTime empty and does not fail the entry.
  EXPECT_FALSE(readGoldHistoryItem(Json{{"createTime", "soon"}}).createTime);
}

}  // namespace
}  // namespace pellbrook
