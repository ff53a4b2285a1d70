/*
 * Checks that number reading takes the digits at the start, stops at the first other character and
 * throws when the value does not fit.
 */
#include "number_reading.h"

#include <gtest/gtest.h>

namespace pellbrook::updater {
namespace {

TEST(ReadNumbers, TakeTheLeadingDecimalNumber) {
  EXPECT_EQ(readUnsigned32(u"0"), 0u);
  EXPECT_EQ(readUnsigned32(u"4242"), 4242u);
  EXPECT_EQ(readUnsigned32(u"12abc"), 12u);
  EXPECT_EQ(readUnsigned32(u"007"), 7u);
  EXPECT_EQ(readUnsigned32(u"4294967295"), 4294967295u);
  EXPECT_EQ(readUnsigned64(u"18446744073709551615"), 18446744073709551615ull);
  EXPECT_EQ(readUnsigned64(u"5368709120 bytes"), 5368709120ull);
}

TEST(ReadNumbers, RejectTextWithoutALeadingDigitAndValuesTooLarge) {
  // Leading blanks and signs are refused, unlike in strtoul. The last text is a full-width 1, a
  // digit outside ASCII.
  const std::u16string notNumbers[] = {u"", u"abc", u" 12", u"-1", u"+1", u"\uFF11"};
  for (const auto& text : notNumbers) {
    EXPECT_THROW(readUnsigned32(text), std::runtime_error);
    EXPECT_THROW(readUnsigned64(text), std::runtime_error);
  }
  // One more than the largest 32-bit value, which must not wrap to 0.
  EXPECT_THROW(readUnsigned32(u"4294967296"), std::runtime_error);
  EXPECT_THROW(readUnsigned64(u"18446744073709551616"), std::runtime_error);
  EXPECT_THROW(readUnsigned64(u"99999999999999999999999"), std::runtime_error);
}

}  // namespace
}  // namespace pellbrook::updater
