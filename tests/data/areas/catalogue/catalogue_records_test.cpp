/*
 * Checks the two ways chapters are read from JSON and how numbers are rolled up a chapter tree.
 * FlatChapter is strict about counts and ids and is returned sorted, while ChapterNode converts
 * what it can and keeps its sub-chapters in subCounts. normalizeChapterTree then works in place on
 * nodes already read, correcting the sub-chapters first and summing them into their parent.
 */
#include "data/areas/catalogue/catalogue_records.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/json/json.h"

namespace pellbrook {
namespace {

// Keeps the order of the chapters, so a comparison of ids checks the sorting too.
QStringList idsOf(const std::vector<FlatChapter>& chapters) {
  QStringList ids;
  for (const auto& c : chapters) ids << c.id;
  return ids;
}

TEST(CatalogueRecordsTest, FlatListSortsByOrderThenByCountWithMissingOrderLast) {
  // "none" has by far the largest count and still has to come last, because the count only decides
  // between chapters of equal order: 30 goes before 3 within order 1.
  const Json data = Json::array({
      Json{{"id", "two"}, {"order", 2}, {"count", 5}},
      Json{{"id", "none"}, {"order", nullptr}, {"count", 99}},
      Json{{"id", "one-small"}, {"order", 1}, {"count", 3}},
      Json{{"id", "one-big"}, {"order", 1}, {"count", 30}},
  });
  EXPECT_EQ(idsOf(readFlatChapters(data)), (QStringList{"one-big", "one-small", "two", "none"}));
  EXPECT_TRUE(readFlatChapters(nullptr).empty());
}

TEST(CatalogueRecordsTest, FlatReaderIsStrictAndTreeReaderLenient) {
  struct Case {
    const char* name;
    Json element;
    bool flatFails;
  };
  // Counts, ids and qIds of another kind make the flat reader throw, a fraction such as 1.5
  // included. The accuracy is the exception: a text there is accepted and read as 0.0, as checked
  // after the loop.
  const std::vector<Case> cases = {
      {"count as text", Json{{"id", "c"}, {"count", "12"}}, true},
      {"doCount as fraction", Json{{"id", "c"}, {"doCount", 1.5}}, true},
      {"rightCount as text", Json{{"id", "c"}, {"rightCount", "1"}}, true},
      {"qIds as number", Json{{"id", "c"}, {"qIds", 5}}, true},
      {"id as number", Json{{"id", 5}}, true},
      {"accuracy as text", Json{{"id", "c"}, {"accuracy", "75"}}, false},
      {"all well", Json{{"id", "c"}, {"count", 12}, {"accuracy", 75}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.flatFails) {
      EXPECT_THROW(readFlatChapters(Json::array({c.element})), std::invalid_argument);
    } else {
      EXPECT_NO_THROW(readFlatChapters(Json::array({c.element})));
    }
  }
  EXPECT_EQ(FlatChapter::fromJson(Json{{"accuracy", "75"}}).accuracy, 0.0);
  EXPECT_THROW(readFlatChapters(Json::array({1})), std::invalid_argument);
  // Null reads as an empty list, but an object does not.
  EXPECT_THROW(readFlatChapters(Json::object()), std::invalid_argument);

  // The tree reader converts instead: the text "12" becomes 12, the fraction 3.9 is cut to 3, and
  // a text that is no number becomes 0.
  const ChapterNode node = ChapterNode::fromJson(Json{{"id", "n"}, {"count", "12"}, {"doCount", 3.9}, {"accuracy", "7.5"}});
  EXPECT_EQ(node.count, 12);
  EXPECT_EQ(node.doCount, 3);
  EXPECT_DOUBLE_EQ(node.accuracy, 7.5);
  EXPECT_EQ(ChapterNode::fromJson(Json{{"count", "x"}}).count, 0);
  // The leniency ends at the structure: subCounts has to be a list of objects, or the whole node
  // is refused.
  EXPECT_THROW(ChapterNode::fromJson(Json{{"subCounts", Json::array({"x"})}}), std::invalid_argument);
  EXPECT_THROW(ChapterNode::fromJson(Json{{"subCounts", "x"}}), std::invalid_argument);
}

TEST(CatalogueRecordsTest, TreeRollsSubChaptersUpTwoLevels) {
  // The 999s and the accuracies 1 and 99 are deliberately wrong, so they show up if a given number
  // survives where a computed one belongs.
  std::vector<ChapterNode> tree = {
      ChapterNode::fromJson(Json{
          {"id", "top"}, {"count", 999}, {"doCount", 999}, {"accuracy", 1},
          {"subCounts", Json::array({Json{{"id", "a"}, {"count", 20}, {"doCount", 10}, {"rightCount", 7},
                                          {"errCount", 0}, {"accuracy", 99}},
                                     Json{{"id", "b"}, {"count", 5}, {"doCount", 2}, {"rightCount", 0},
                                          {"errCount", 4}},
                                     Json{{"id", "c"}, {"count", 1}, {"doCount", 1}, {"rightCount", 3}}})}}),
      ChapterNode::fromJson(Json{{"id", "leaf"}, {"count", 8}, {"doCount", 4}, {"accuracy", 12.5}}),
      ChapterNode::fromJson(Json{{"id", "untouched"}, {"subCounts", Json::array({Json{{"id", "z"}}})}}),
  };
  normalizeChapterTree(tree);
  const auto& subs = *tree[0].subCounts;
  // A wrong count of 0 is recomputed as done minus right: 10 - 7 = 3 here. For the third
  // sub-chapter 1 - 3 would be -2, which is held at 0.
  EXPECT_EQ(subs[0].errCount, 3);
  EXPECT_DOUBLE_EQ(subs[0].accuracy, 70.0);
  EXPECT_EQ(subs[1].errCount, 4) << "a wrong count of at least 1 stays";
  EXPECT_EQ(subs[2].errCount, 0) << "never negative";
  // The parent's own numbers are replaced by sums over its sub-chapters: 20 + 5 + 1 = 26 for count
  // and 10 + 2 + 1 = 13 for doCount.
  EXPECT_EQ(tree[0].count, 26);
  EXPECT_EQ(tree[0].doCount, 13);
  EXPECT_EQ(tree[0].rightCount, 10);
  // The sum uses the corrected wrong counts, 3 + 4 + 0, so the sub-chapters must be corrected
  // before the parent is summed.
  EXPECT_EQ(tree[0].errCount, 7);
  EXPECT_DOUBLE_EQ(tree[0].accuracy, 10.0 / 13 * 100);
  EXPECT_EQ(tree[1].count, 8) << "a chapter without sub-chapters keeps the server's numbers";
  EXPECT_DOUBLE_EQ(tree[1].accuracy, 12.5);
  EXPECT_DOUBLE_EQ(tree[2].accuracy, 0.0) << "no answers: 0 %";
}

}  // namespace
}  // namespace pellbrook
