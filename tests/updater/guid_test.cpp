/*
 * Checks the text form of a GUID and that new job ids have it and differ from each other.
 */
#include "guid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "text_encoding.h"

namespace pellbrook::updater {
namespace {

TEST(FormatGuidText, WritesTheBracedUpperCaseForm) {
  // Short values keep their zeros, so 0x00ef prints as 00EF. The first two of the eight bytes form
  // the fourth group, 8F01.
  const Guid guid{0x0123abcd, 0x00ef, 0xa000, {0x8f, 0x01, 0x00, 0x1a, 0xb2, 0xc3, 0xd4, 0xe5}};
  EXPECT_EQ(formatGuidText(guid), u"{0123ABCD-00EF-A000-8F01-001AB2C3D4E5}");
  EXPECT_EQ(formatGuidText(Guid{}), u"{00000000-0000-0000-0000-000000000000}");
}

TEST(CreateUpdateJobId, GivesDistinctGuidTexts) {
  const std::regex form(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})");
  std::set<std::u16string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::u16string id = createUpdateJobId();
    EXPECT_TRUE(std::regex_match(toUtf8(id), form)) << toUtf8(id);
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 20u);
}

}  // namespace
}  // namespace pellbrook::updater
