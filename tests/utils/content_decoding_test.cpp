/*
 * Table tests for turning stored question text into readable text: Base64 detection and decoding,
 * HTML entities, and the reduction of HTML or Markdown to plain text. Many inputs are built by
 * encoding the expected text, so a case states its answer and derives its input. The
 * character-class predicates are compared with regular expressions instead of fixed answers, so
 * the pattern in the test defines the accepted set. The tests share no state and can run in any
 * order.
 */
#include "utils/content_decoding.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace pellbrook;

namespace {

// Encodes the UTF-8 bytes, at three bytes for each Chinese character: the four-character word
// below gives 12 bytes and so 16 Base64 characters without padding.
QString b64(const QString& s) { return QString::fromLatin1(s.toUtf8().toBase64()); }

TEST(ContentDecodingTest, DecodesOnlyBase64OfReadableText) {
  struct Case {
    const char* name;
    QString input;
    QString expected;
  };
  const QString word = QStringLiteral("软件设计");
  QString wrapped = b64(QStringLiteral("<p>二叉树的遍历方式有哪些？</p>"));
  wrapped.insert(8, QLatin1Char('\n'));
  // Position 20 counts the newline just inserted, so the break falls after 19 encoded characters,
  // inside a group of four. Decoding group by group fails unless the blanks are removed first.
  wrapped.insert(20, QStringLiteral("\r\n  "));
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"Chinese word", b64(word), word},
      {"broken over lines", wrapped, QStringLiteral("<p>二叉树的遍历方式有哪些？</p>")},
      {"English word, not UTF-8 once decoded", "test", "test"},
      {"plain ASCII decoding to Latin letters", "w6nDqcOp", "w6nDqcOp"},  // would be "ééé"
      {"length not a multiple of 4", "abcde", "abcde"},
      {"padding before the end", "ab=c", "ab=c"},
      {"HTML stays", "<p>A</p>", "<p>A</p>"},
      {"decodes to markup", b64("<b>x</b>"), "<b>x</b>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeQuestionContent(c.input), c.expected);
  }
  // An ASCII word that is valid Base64 of Latin text without markup is kept.
  const QString latin = b64(QStringLiteral("àé"));
  // Four UTF-8 bytes encode to eight characters, so the shape test accepts this text; keeping it
  // is left to shouldKeepOriginal, which looks at both the original and the decoded text.
  EXPECT_TRUE(content_decoding::looksLikeBase64Candidate(latin));
  EXPECT_TRUE(content_decoding::shouldKeepOriginal(QStringLiteral("Plain text"), QStringLiteral("àé")));
  EXPECT_FALSE(content_decoding::shouldKeepOriginal(QStringLiteral("Plain text"), QStringLiteral("中文")));
  // A share of control characters is tolerated: one printable character in three is refused, four
  // in five are accepted.
  EXPECT_FALSE(content_decoding::isReadableText(QString(QChar(0x01)) + QChar(0x02) + "a"));
  EXPECT_TRUE(content_decoding::isReadableText(QStringLiteral("abcd") + QChar(0x01)));
}

// The character-class tests are loops; they must answer exactly as the
// patterns they stand for, including "$" before one final line break.
TEST(ContentDecodingTest, CharacterClassTestsAnswerAsTheirPatterns) {
  auto matches = [](const char* pattern, const QString& s) {
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption)
        .match(s)
        .hasMatch();
  };
  // The single code points sit just inside and just outside the ends of both CJK ranges, to catch
  // a bound that is off by one.
  const QStringList inputs = {
      "", "\n", "abc", "abc\n", "abc\n\n", "ab c.,_-:/()&+'%\"", "a\tb", "a;b", "QUJD", "QUJ\n", "QQ==",
      "QQ==\n", "Q===", "=QQ=", "====", "QQ=A", "A+/9", "中文", QString(QChar(0x33FF)), QString(QChar(0x3400)),
      QString(QChar(0x9FFF)), QString(QChar(0xA000)), QString(QChar(0xF8FF)), QString(QChar(0xF900)),
      QString(QChar(0xFAFF)), QString(QChar(0xFB00)), QStringLiteral("x") + QChar(0x3000),
  };
  for (const QString& s : inputs) {
    SCOPED_TRACE(s.toStdString());
    EXPECT_EQ(content_decoding::looksLikePlainAsciiText(s), matches(R"(^[A-Za-z0-9 .,_\-:/()&+'%"]+$)", s));
    // The length counts a final newline: "QUJ\n" has four characters and passes, while "QQ==\n"
    // has five and fails although the pattern alone matches it.
    EXPECT_EQ(content_decoding::looksLikeBase64Candidate(s),
              !s.isEmpty() && s.size() % 4 == 0 && matches(R"(^[A-Za-z0-9+/]+={0,2}$)", s));
    EXPECT_EQ(content_decoding::containsCjk(s), matches(R"([\x{3400}-\x{9FFF}\x{F900}-\x{FAFF}])", s));
  }
  // Blanks other than ASCII ones are still removed before decoding.
  EXPECT_EQ(decodeQuestionContent(b64(QStringLiteral("中文")) + QChar(0x3000)), "中文");
}

// Decoding stops after two passes: "&amp;amp;lt;" becomes "&amp;lt;" and then "&lt;", which stays.
TEST(ContentDecodingTest, EntitiesDecodeUpToTwoLevels) {
  struct Case {
    const char* name;
    QString input;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"named", "&lt;a&gt; &amp; &ldquo;x&rdquo; &hellip;", "<a> & “x” …"},
      {"case of the name", "&NBSP;&Quot;", " \""},
      {"escaped once", "&amp;lt;", "<"},
      {"escaped twice", "&amp;amp;lt;", "&lt;"},
      {"hex and decimal", "&#x4E2D;&#20013;&#X41;", "中中A"},
      {"surrogate stays", "&#xD800;", "&#xD800;"},
      {"out of range stays", "&#x110000;", "&#x110000;"},
      {"unknown stays", "&foo;", "&foo;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(content_decoding::decodeHtmlEntities(c.input), c.expected);
  }
}

TEST(ContentDecodingTest, PlainTextFormsOfHtmlAndMarkdown) {
  EXPECT_EQ(questionContentToPlainText(QStringLiteral("<p>a</p><p>b</p>")), "a b");
  EXPECT_EQ(questionContentToPlainText(b64(QStringLiteral("<div>中&nbsp;文</div><br/><span>x</span>"))), "中 文 x");
  EXPECT_EQ(markdownContentToPlainText(QStringLiteral("## 标题\n- [链接](http://x) **粗**")), "标题 链接 粗");
  // Unlike a link, which keeps its label, an image leaves nothing behind, and the list number goes
  // even in the middle of a line.
  EXPECT_EQ(markdownContentToPlainText(QStringLiteral("![图](a.png) !image-abc.png 1. `code` ~~del~~")), "code del");
}

}  // namespace
