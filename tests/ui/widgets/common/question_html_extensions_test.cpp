/*
 * Checks how question HTML is cut into a list of text and image pieces, and the small parsers
 * behind it. A table of HTML inputs runs through segmentQuestionHtml() and the pieces are compared
 * whole, built with the text() and image() helpers. Separate tests cover which source attribute
 * each image form takes, the aspect ratio an image declares, the CSS value and pixel parsers, and
 * the style sheet built from a map of tags. The functions are called directly with strings, so no
 * window or QML engine is needed.
 */
#include "ui/widgets/common/question_html_extensions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pellbrook {

// Beside the type, where gtest looks for it: failures name the segments.
void PrintTo(const QuestionHtmlSegment& s, std::ostream* os) {
  *os << (s.kind == QuestionHtmlSegment::Kind::Image ? "image(" + s.source.toStdString() + ")"
                                                     : "text(" + s.html.toStdString() + ")");
}

namespace {

using Kind = QuestionHtmlSegment::Kind;
using question_html::cssPropertyValue;
using question_html::parseCssAspectRatio;
using question_html::parsePixelDimension;

QuestionHtmlSegment text(const char* html) { return QuestionHtmlSegment::text(QString::fromUtf8(html)); }

// An alt or ratio left out stays nullopt, which stands for an attribute that was not declared. The
// expected piece therefore also fails when the segmenter invents one.
QuestionHtmlSegment image(const char* source, std::optional<QString> alt = std::nullopt,
                          std::optional<double> ratio = std::nullopt) {
  QuestionHtmlSegment s;
  s.kind = Kind::Image;
  s.source = QString::fromUtf8(source);
  s.alt = std::move(alt);
  s.declaredAspectRatio = ratio;
  return s;
}

// The name becomes part of the gtest test name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct SegmentCase {
  const char* name;
  const char* html;
  QList<QuestionHtmlSegment> expected;
};

class SegmentTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentTest, CutsAtImages) {
  const auto& c = GetParam();
  // Comparing the complete lists catches a missing, extra or misplaced piece as well as a wrong
  // one. The extensions are built without an argument, so the table tests the default image form.
  EXPECT_EQ(segmentQuestionHtml(QString::fromUtf8(c.html), buildQuestionHtmlExtensions()), c.expected);
}

// The same tag is read under both forms. Richer takes data-vip-src, giving big.png, while Standard
// takes src, giving small.png.
TEST(QuestionImageFormTest, OnlyTheRicherFormTakesTheAlternativeSource) {
  struct Case {
    const char* html;
    QuestionImageForm form;
    const char* source;
  };
  // A null source means that no piece at all is expected. In the last row Standard finds no src,
  // and the alternative source must not be used in its place.
  const Case cases[] = {
      {"<img data-vip-src=\"big.png\" src=\"small.png\">", QuestionImageForm::Richer, "big.png"},
      {"<img data-vip-src=\"big.png\" src=\"small.png\">", QuestionImageForm::Standard, "small.png"},
      {"<img data-vip-src=\"big.png\">", QuestionImageForm::Standard, nullptr},
  };
  for (const Case& c : cases) {
    // The form is fixed when the extensions are built, so every row needs its own set.
    const auto segments = segmentQuestionHtml(QString::fromUtf8(c.html), buildQuestionHtmlExtensions(c.form));
    if (c.source) {
      EXPECT_EQ(segments, (QList<QuestionHtmlSegment>{image(c.source)})) << c.html;
    } else {
      EXPECT_TRUE(segments.isEmpty()) << c.html;
    }
  }
}

// Each piece must be valid HTML alone. A cut inside <p>如图<b>所示 closes b and then p before the
// picture, and opens p and then b again after it, so the bold text goes on. Pieces left with
// nothing visible are dropped, as with the br and &nbsp; between two images. An image without a
// source gives no piece and no cut, so the paragraphs around it stay one text. Entities are
// decoded in attributes, where &amp; becomes &, but are kept in text, where a loose < is escaped.
// The lambda at the end names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, SegmentTest,
    ::testing::Values(
        SegmentCase{"PlainText", "<p>十进制数 5 对应的二进制表示是（　）。</p>",
                    {text("<p>十进制数 5 对应的二进制表示是（　）。</p>")}},
        SegmentCase{"EmptyInput", "", {}},
        SegmentCase{"OpenElementsClosedAndReopenedAtTheCut",
                    "<p>如图<b>所示<img src=\"a.png\">的</b>电路</p>",
                    {text("<p>如图<b>所示</b></p>"), image("a.png"), text("<p><b>的</b>电路</p>")}},
        SegmentCase{"VipSourceWinsOverSrc", "<img data-vip-src=\"big.png\" src=\"small.png\">", {image("big.png")}},
        SegmentCase{"BlankVipSourceFallsBackToSrc", "<img data-vip-src=\"  \" src=\"small.png\">",
                    {image("small.png")}},
        SegmentCase{"SourceTrimmed", "<img src=\"  http://x/a.png  \">", {image("http://x/a.png")}},
        SegmentCase{"NoSourceRendersNothing", "<p>前</p><img alt=\"x\"><p>后</p>", {text("<p>前</p><p>后</p>")}},
        SegmentCase{"DataUriAndAltKeptAsWritten", "<IMG SRC='data:image/png;base64,AAAA' ALT=' 图 1 '>",
                    {image("data:image/png;base64,AAAA", QStringLiteral(" 图 1 "))}},
        SegmentCase{"EntitiesDecodedInAttributesKeptInText",
                    "<p>a &lt; b &amp;&nbsp;c</p><img src=\"p.png?x=1&amp;y=2\" alt=\"&quot;q&quot;\">",
                    {text("<p>a &lt; b &amp;&nbsp;c</p>"), image("p.png?x=1&y=2", QStringLiteral("\"q\""))}},
        SegmentCase{"DeclaredRatioFromAttributes", "<img src=a.png width=300 height=150 />",
                    {image("a.png", std::nullopt, 2.0)}},
        SegmentCase{"QuotedGreaterThanInsideAnAttribute", "<img src=\"a.png\" alt=\"x > y\"><p>t</p>",
                    {image("a.png", QStringLiteral("x > y")), text("<p>t</p>")}},
        SegmentCase{"TagRunningIntoTheNextEndsAtItsBracket", "<p>1 <img src=\"a.png\"</p>",
                    {text("<p>1 </p>"), image("a.png")}},
        SegmentCase{"UnterminatedTagIsText", "<p>a</p><img src=\"a.png",
                    {text("<p>a</p>&lt;img src=\"a.png")}},
        SegmentCase{"LooseLessThanIsText", "<p>x < 3 and y <= 4</p>", {text("<p>x &lt; 3 and y &lt;= 4</p>")}},
        SegmentCase{"StrayEndTagDroppedAndMissingEndTagAdded", "</div><p><span>a</p><img src=b>",
                    {text("<p><span>a</span></p>"), image("b")}},
        SegmentCase{"EmptyParagraphsLeftByACutDropped", "<p>前文</p><p><img src=a></p><p>后文</p>",
                    {text("<p>前文</p>"), image("a"), text("<p>后文</p>")}},
        SegmentCase{"CommentsDropped", "<p>a<!-- <img src=x.png> --></p>", {text("<p>a</p>")}},
        SegmentCase{"EmptyPiecesBetweenImagesDropped", "<p><img src=a><br>&nbsp;<img src=b></p>",
                    {image("a"), image("b")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuestionImageDeclaredAspectRatioTest, ReadsStyleThenWidthAndHeight) {
  struct Case {
    HtmlAttributes attributes;
    std::optional<double> expected;
  };
  // Builds the attribute map from plain literals, so that each row reads like the tag it stands
  // for.
  const auto attrs = [](std::initializer_list<std::pair<const char*, const char*>> list) {
    HtmlAttributes a;
    for (const auto& [k, v] : list) a.insert(QString::fromUtf8(k), QString::fromUtf8(v));
    return a;
  };
  // A ratio counts only within limits: 5/100 = 0.05 and 2000/100 = 20 are taken, 4/100 = 0.04 is
  // not. An aspect-ratio of 100 in the style is refused as well, and the width and height then
  // decide: 200/100 = 2. Sizes in the style work too, and max-width must not be mistaken for
  // width: 300/100 = 3, not 600/100. Percentages, zero and negative sizes give no ratio.
  const std::vector<Case> cases = {
      {attrs({{"style", "aspect-ratio: 16 / 9"}}), 16.0 / 9.0},
      {attrs({{"style", "aspect-ratio:2"}}), 2.0},
      {attrs({{"style", "aspect-ratio: 1/0"}}), std::nullopt},
      {attrs({{"style", "aspect-ratio: 100"}, {"width", "200"}, {"height", "100"}}), 2.0},
      {attrs({{"width", "300px"}, {"height", "150"}}), 2.0},
      {attrs({{"width", "300 PX"}, {"height", "150"}}), 2.0},
      {attrs({{"width", "50%"}, {"height", "150"}}), std::nullopt},
      {attrs({{"width", "4"}, {"height", "100"}}), std::nullopt},
      {attrs({{"width", "5"}, {"height", "100"}}), 0.05},
      {attrs({{"width", "2000"}, {"height", "100"}}), 20.0},
      {attrs({{"style", "max-width: 600px; width: 300px; height: 100px"}}), 3.0},
      {attrs({{"width", "0"}, {"height", "100"}}), std::nullopt},
      {attrs({{"width", "-3"}, {"height", "1"}}), std::nullopt},
      {attrs({}), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto ratio = questionImageDeclaredAspectRatio(c.attributes);
    // Both must agree on having a value before either is read below. The message carries the style
    // and width because the rows have no names.
    ASSERT_EQ(ratio.has_value(), c.expected.has_value()) << c.attributes.value(QStringLiteral("style")).toStdString()
                                                          << " " << c.attributes.value(QStringLiteral("width")).toStdString();
    // The ratios are quotients such as 16/9, so they are compared with a tolerance and not for
    // equality.
    if (ratio) { EXPECT_NEAR(*ratio, *c.expected, 1e-9); }
  }
}

TEST(QuestionHtmlHelpersTest, CssValuesAndDimensions) {
  // The name is matched without regard to case or surrounding spaces, and the value comes back
  // trimmed.
  EXPECT_EQ(cssPropertyValue(QStringLiteral(" Width : 3px ;height:4px"), QStringLiteral("width")), QStringLiteral("3px"));
  // One declaration has no name and the other no colon. Both are skipped, and the answer is
  // nullopt rather than an empty string.
  EXPECT_EQ(cssPropertyValue(QStringLiteral(":x; width"), QStringLiteral("width")), std::nullopt);
  EXPECT_EQ(cssPropertyValue(QStringLiteral("   "), QStringLiteral("width")), std::nullopt);
  EXPECT_EQ(cssPropertyValue(std::nullopt, QStringLiteral("width")), std::nullopt);
  // A fraction and the px unit are accepted. A point without digits after it, or another unit such
  // as em, makes the whole value invalid instead of being read in part.
  EXPECT_EQ(parsePixelDimension(QStringLiteral("12.5px")), 12.5);
  EXPECT_EQ(parsePixelDimension(QStringLiteral("12.")), std::nullopt);
  EXPECT_EQ(parsePixelDimension(QStringLiteral("3em")), std::nullopt);
  // One slash at most makes a ratio, so 4/3/2 is refused whole and not read as 4/3.
  EXPECT_EQ(parseCssAspectRatio(QStringLiteral("4/3/2")), std::nullopt);
  EXPECT_EQ(parseCssAspectRatio(QStringLiteral("auto")), std::nullopt);
}

TEST(QuestionHtmlStyleSheetTest, BuildsRulesPerTagAndTurnsBareLineHeightsIntoPercent) {
  QVariantMap styles;
  // A line height without a unit is a factor and has to come out as a percentage: 1.5 becomes
  // 150%. The 20px of the p rule has a unit and must stay as it is.
  styles.insert(QStringLiteral("body"), QStringLiteral("font-size: 16px; line-height: 1.5; margin: 0"));
  styles.insert(QStringLiteral("p"), QStringLiteral("margin: 0; line-height: 20px"));
  // Pixel values are rounded to whole numbers: 25.6px becomes 26px and 0.4px becomes 0px.
  styles.insert(QStringLiteral("li"), QStringLiteral("font-size: 25.6px; margin-top: 0.4px"));
  // This key is no tag name. Written out as it stands it would close its own rule and open one for
  // body, so the entry must not show up in the result.
  styles.insert(QStringLiteral("x}body{"), QStringLiteral("color: red"));
  const QString css = questionHtmlStyleSheet(styles);
  // Searching for each rule by itself leaves the order of the rules in the sheet open.
  EXPECT_TRUE(css.contains(QStringLiteral("body { font-size: 16px; line-height: 150%; margin: 0 }"))) << css.toStdString();
  EXPECT_TRUE(css.contains(QStringLiteral("p { margin: 0; line-height: 20px }"))) << css.toStdString();
  EXPECT_TRUE(css.contains(QStringLiteral("li { font-size: 26px; margin-top: 0px }"))) << css.toStdString();
  EXPECT_FALSE(css.contains(QStringLiteral("red")));
}

}  // namespace
}  // namespace pellbrook
