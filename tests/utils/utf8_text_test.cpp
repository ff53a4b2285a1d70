/*
 * Compares the UTF-8 conversion with Qt's own, so the result for broken input need not be spelled
 * out, and checks sequence lengths at the limits set by RFC 3629.
 */
#include "utils/utf8_text.h"

#include <gtest/gtest.h>

using namespace pellbrook;

namespace {

// The fast conversion must give what Qt gives, for well-formed and broken text alike.
TEST(Utf8TextTest, ConvertsExactlyAsQtDoes) {
  // The last entry states its length of ten because reading it as a C string would stop at the
  // NUL.
  const std::vector<QByteArray> inputs = {
      "",
      "a",
      "plain ASCII that runs past eight bytes at a time",
      "第 1 题：关于第4章知识点 2 的题干",
      "<p>选项 A 的内容</p>",
      "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80 \xE2\x82\xAC",  // 2-, 4- and 3-byte forms
      "\xEF\xBB\xBF" "with a byte order mark",
      "middle \xEF\xBB\xBF mark",
      "overlong \xC0\xAF",
      "surrogate \xED\xA0\x80",
      "above the range \xF4\x90\x80\x80",
      "cut short \xE4\xB8",
      "stray \x80 continuation",
      "\xFF",
      QByteArray("nul\0inside", 10),
  };
  for (const QByteArray& bytes : inputs) {
    SCOPED_TRACE(bytes.toHex().toStdString());
    const QString expected = QString::fromUtf8(bytes);
    const QString got = utf8::toQString(bytes);
    EXPECT_EQ(got, expected);
    // QString treats a null and an empty string as equal, so nullness needs its own check.
    EXPECT_EQ(got.isNull(), expected.isNull());
  }
}

TEST(Utf8TextTest, SequenceLengthsFollowRfc3629) {
  struct Case {
    QByteArray bytes;
    int length;
  };
  // Zero means no valid sequence. Neighbours sit on both sides of a limit: E0 A0 80 is U+0800, the
  // first code point that needs three bytes, and E0 9F BF just below it is overlong.
  const std::vector<Case> cases = {
      {"A", 1},          {"\xC2\x80", 2},         {"\xC1\xBF", 0},         {"\xE0\xA0\x80", 3},
      {"\xE0\x9F\xBF", 0}, {"\xED\x9F\xBF", 3},     {"\xED\xA0\x80", 0},     {"\xF0\x90\x80\x80", 4},
      {"\xF0\x8F\xBF\xBF", 0}, {"\xF4\x8F\xBF\xBF", 4}, {"\xF4\x90\x80\x80", 0}, {"\xF5\x80\x80\x80", 0},
      {"\xE4\xB8", 0},   {"\x80", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.toHex().toStdString());
    // The end pointer bounds the read: E4 B8 announces three bytes but has two, so the answer is
    // 0.
    EXPECT_EQ(utf8::sequenceLength(c.bytes.constData(), c.bytes.constData() + c.bytes.size()), c.length);
  }
}

}  // namespace
