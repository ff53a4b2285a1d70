/*
 * Checks that a server paper parsed from JSON with a name but no type field still gets a type tag,
 * whose tone here is red.
 */
#include "ui/pages/past_papers/paper_type_tag.h"

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "data/areas/past_papers/past_paper_records.h"

namespace pellbrook {
namespace {

TEST(PaperTypeTagTest, TheTagOfAServerPaperHasItsTypesTone) {
  const auto p = TestPaperWithStats::fromJson(
      Json{{"id", "p1"}, {"name", "2021年 案例分析"}, {"year", "2020"}, {"count", 75}, {"accuracy", 80}});
  EXPECT_EQ(paperTypeTagTone(p.typeTag), MarkTone::Red);
}

}  // namespace
}  // namespace pellbrook
