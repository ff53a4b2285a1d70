#include "text_encoding.h"

#include <gtest/gtest.h>

namespace pellbrook::updater {
namespace {

TEST(ToUtf8, EncodesEveryPlaneAndRejectsUnpairedSurrogates) {
  const struct {
    std::u16string text;
    std::string utf8;
  } cases[] = {
      {u"", ""},
      {u"abc", "abc"},
      {u"\u00e9", "\xC3\xA9"},
      {u"升级", "\xE5\x8D\x87\xE7\xBA\xA7"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"\xD83Dx", ""},  // high surrogate without its pair
      {u"x\xDE00", ""},  // lone low surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(toUtf8(c.text), c.utf8);
}

TEST(FromUtf8, DecodesAndReplacesEachMalformedSequence) {
  const struct {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"", u""},
      {"state", u"state"},
      {"\xE5\x8D\x87\xE7\xBA\xA7", u"升级"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"a\xFF" "b", u"a\uFFFDb"},                    // a byte that never starts a sequence
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                 // overlong form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},       // encoded surrogate
      {"\xE5\x8D", u"\uFFFD"},                       // cut short at the end
      {"\xE5\x8D" "x", u"\uFFFDx"},                  // cut short before a plain byte
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(fromUtf8(c.bytes), c.text);
  }
}

TEST(IsValidUtf8, AcceptsWellFormedTextOnly) {
  for (const std::string text : {"", "state", "\xE5\x8D\x87\xE7\xBA\xA7", "\xEF\xBF\xBD", "\xF0\x9F\x98\x80"}) {
    EXPECT_TRUE(isValidUtf8(text)) << text;
  }
  // GBK bytes of "找不到文件" as a Chinese Windows's ANSI code page gives them.
  for (const std::string text : {"\xD5\xD2\xB2\xBB\xB5\xBD\xCE\xC4\xBC\xFE", "a\xFF", "\xC0\xAF", "\xED\xA0\x80",
                                 "\xE5\x8D"}) {
    EXPECT_FALSE(isValidUtf8(text)) << text;
  }
}

}  // namespace
}  // namespace pellbrook::updater
