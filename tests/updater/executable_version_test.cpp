/*
 * Checks that two 32-bit words become four decimal numbers joined by dots, the high half of each
 * word first: 0x00010002 and 0x00030004 give 1.2.3.4.
 */
#include "executable_version.h"

#include <gtest/gtest.h>

namespace pellbrook::updater {
namespace {

TEST(FormatFileVersion, JoinsTheFourWordsWithoutLeadingZeros) {
  const struct {
    std::uint32_t mostSignificant;
    std::uint32_t leastSignificant;
    std::u16string text;
  } cases[] = {
      {0x00010002, 0x00030004, u"1.2.3.4"},
      {(2025u << 16) | 12, (1u << 16) | 7, u"2025.12.1.7"},
      {0, 0, u"0.0.0.0"},
      {0xFFFFFFFF, 0xFFFF0000, u"65535.65535.65535.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatFileVersion(c.mostSignificant, c.leastSignificant), c.text);
}

}  // namespace
}  // namespace pellbrook::updater
