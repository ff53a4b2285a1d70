/*
 * Checks that a run of white space in a name becomes one underscore before encoding, and which
 * characters encodeUriComponent() leaves as they are.
 */
#include "ui/pages/chapter_list/chapter_tutorial.h"

#include <gtest/gtest.h>

#include "ui/navigation/uri_component.h"

namespace pellbrook {
namespace {

TEST(ChapterTutorialTest, TutorialAddressJoinsWhiteSpaceAndEncodesTheName) {
  EXPECT_TRUE(chapterTutorialUrl(QStringLiteral("数据  结构")).endsWith(QStringLiteral("/%E6%95%B0%E6%8D%AE_%E7%BB%93%E6%9E%84.html")));
  EXPECT_EQ(encodeUriComponent(QStringLiteral("a b(c)!~*'/?&")), QStringLiteral("a%20b(c)!~*'%2F%3F%26"));
}

}  // namespace
}  // namespace pellbrook
