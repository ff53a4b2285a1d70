/*
 * Checks the two text helpers behind must-study cards against tables of input and expected output.
 * One splits a card's detail into pieces, with or without a label, and tidies the spacing; the
 * other turns HTML into plain text. The two tests share no state, and a failure names the case or
 * the HTML it came from.
 */
#include "data/areas/must_study/must_study_card_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/must_study_printers.h"
#include "support/qt_printers.h"

namespace pellbrook {
namespace must_study_card_text_test {
namespace {

using Segments = std::vector<MustStudyDetailSegment>;

MustStudyDetailSegment labelled(const char* label, const char* text) {
  return {QString::fromUtf8(label), QString::fromUtf8(text)};
}

// The label is nullopt rather than an empty string, because the comparison with the split's result
// tells the two apart.
MustStudyDetailSegment plain(const QString& text) { return {std::nullopt, text}; }

TEST(MustStudyRulesTest, DetailSplitsIntoLabelledPiecesOfTidyProse) {
  // A label may be 24 characters long. The case after it adds one more 长, which makes 25, and the
  // whole text then comes back unlabelled with its colon still inside.
  const QString label24 = QString(24, QChar(u'长'));
  struct Case {
    const char* name;
    QString detail;
    Segments segments;
  };
  const Case cases[] = {
      {"two labelled pieces", QStringLiteral("定义：范围 管理 是 过程；作用: 保证 项目 完成"),
       {labelled("定义", "范围管理是过程"), labelled("作用", "保证项目完成")}},
      {"a label of 24 characters", label24 + QStringLiteral("：内容"), {{label24, QStringLiteral("内容")}}},
      {"a label over 24 characters", label24 + QStringLiteral("长：内容"), {plain(label24 + QStringLiteral("长：内容"))}},
      {"only separators", QStringLiteral("；\n\r\n；；  \t；"), {}},
      {"line breaks of every kind", QStringLiteral("甲：一\r乙：二\r\n\n丙"),
       {labelled("甲", "一"), labelled("乙", "二"), plain(QStringLiteral("丙"))}},
      {"spaces between Chinese characters", QStringLiteral("项目 \t 管理  计划"), {plain(QStringLiteral("项目管理计划"))}},
      {"ideographic spaces between them", QStringLiteral("项目\u3000管理\u3000\u3000计划"),
       {plain(QStringLiteral("项目管理计划"))}},
      {"spaces before punctuation and around brackets", QStringLiteral("范围 ， 进度 （ 成本 ） 质量 。"),
       {plain(QStringLiteral("范围， 进度（成本） 质量。"))}},
      {"latin words keep one space", QStringLiteral("Use  TCP\tand ( UDP )"),
       {plain(QStringLiteral("Use TCP and(UDP)"))}},
      {"a label with blanks around its colon", QStringLiteral("  范围 基准 \u3000：  WBS 词典  "),
       {labelled("范围基准", "WBS 词典")}},
      {"a colon first", QStringLiteral("：无标签"), {plain(QStringLiteral("：无标签"))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(splitMustStudyDetail(c.detail), c.segments);
  }
}

TEST(MustStudyRulesTest, HtmlBecomesPlainText) {
  // Tags go before entities are decoded, so an escaped paragraph tag ends up as visible text.
  // Escaped ampersands are undone twice and no further: &amp;amp;lt; becomes &amp;lt;, then &lt;,
  // and stays there. Numeric references to surrogates or to values above U+10FFFF stay as written,
  // as do unknown names and entities without their semicolon.
  const std::vector<std::pair<QString, QString>> cases = {
      {"<p>第一段</p><p></p><p></p><br/>正文", "第一段\n\n正文"},
      {"<div>一</div><LI>二</li>三<BR >四<br\u3000/>五", "一\n二\n三\n四\n五"},
      {"行一 \t <br>行二", "行一\n行二"},
      {"<b>A</b>&nbsp;<i>B</i>", "A B"},
      {"&#x4E2D;&#X6587;&#20013;", "中文中"},
      {"3 &lt; 5 &AMP; &quot;x&quot; &apos;y&apos;", "3 < 5 & \"x\" 'y'"},
      {"&ldquo;a&rdquo; &lsquo;b&rsquo; 1&ndash;2&mdash;3&hellip;&middot;",
       "\u201Ca\u201D \u2018b\u2019 1\u20132\u20143\u2026\u00B7"},
      {"&amp;lt;b&amp;gt;", "<b>"},
      {"&amp;amp;lt;", "&lt;"},
      {"&#xD800;&#55296;&#x110000;&#99999999999999999999999;", "&#xD800;&#55296;&#x110000;&#99999999999999999999999;"},
      {"&unknown; &amp &#x; &#12a;", "&unknown; &amp &#x; &#12a;"},
      {"&lt;p&gt;kept&lt;/p&gt;", "<p>kept</p>"},
      {"<script>alert('<p>')</script>文本<STYLE type=x>\np { }\n</style>尾", "文本尾"},
      // Without its end a script block is only a tag.
      {"<SCRIPT>\nvar a = 1;\n</Script>ok<script>unterminated", "okunterminated"},
      {"  <p>a</p>\n\n\n\n<p>b</p>  ", "a\n\nb"},
  };
  for (const auto& [html, text] : cases) {
    EXPECT_EQ(mustStudyHtmlToText(html), text) << html.toStdString();
  }
}

}  // namespace
}  // namespace must_study_card_text_test
}  // namespace pellbrook
