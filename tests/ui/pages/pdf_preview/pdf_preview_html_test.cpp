/*
 * Checks the two pure helpers behind the document preview: the HTML page that frames a PDF, and
 * the choice of how an address is to be shown. The frame puts a title and an address into markup,
 * so both go through the escaping that has a test of its own. The chosen kind decides whether a
 * file is treated as an image, a PDF or an ordinary web page. Everything is compared as text or as
 * an enum value, without a web engine.
 */
#include "ui/pages/pdf_preview/pdf_preview_html.h"

#include <gtest/gtest.h>

using namespace pellbrook;

namespace {

// The order matters because the other replacements bring in ampersands themselves. If "&" came
// last, "<" would first become "&lt;" and then "&amp;lt;", and the reader would see the entity
// instead of the sign.
TEST(PdfPreviewHtml, EscapingReplacesTheAmpersandFirst) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"plain 资料", "plain 资料"},
      {"a&b", "a&amp;b"},
      {"<b>\"x\"</b>", "&lt;b&gt;&quot;x&quot;&lt;/b&gt;"},
      {"it's", "it&#39;s"},
      {"&lt;", "&amp;lt;"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapePdfPreviewHtml(QString::fromUtf8(c.text)), QString::fromUtf8(c.escaped)) << c.text;
  }
}

TEST(PdfPreviewHtml, ThePageIsLaidOutLineByLine) {
  // The title and the address hold the characters that need escaping, so the page shows that both
  // pass through it, in element text as well as in a quoted attribute.
  const QString html = buildPdfPreviewHtml(QStringLiteral("真题 <A&B> \"x\" 'y'"),
                                           QStringLiteral("https://h/a.pdf?x=1&y=\"2\"#page=3"),
                                           createAppTheme(kDefaultThemeName));
  // The whole page is compared, spaces and line ends included, so a change to the template or to
  // the default theme's colours has to be made here too. The bar's 44px appears twice in the
  // styles: the viewer's height subtracts it so that both fit the window.
  const QString expected = QStringLiteral(
      "<!doctype html>\n"
      "<html>\n"
      "<head>\n"
      "  <meta name=\"viewport\" content=\"width=device-width,initial-scale=1,maximum-scale=1,user-scalable=no\">\n"
      "  <style>\n"
      "    html, body { margin: 0; padding: 0; width: 100%; height: 100%; background: #f5f7fb; color: #1f2937; "
      "font-family: -apple-system, BlinkMacSystemFont, \"Segoe UI\", sans-serif; }\n"
      "    .bar { height: 44px; display: flex; align-items: center; padding: 0 12px; background: #ffffff; "
      "border-bottom: 1px solid #e5e7eb; font-size: 14px; font-weight: 600; box-sizing: border-box; }\n"
      "    .viewer { display: block; width: 100%; height: calc(100% - 44px); border: 0; background: #ffffff; }\n"
      "    .fallback { position: fixed; left: 16px; right: 16px; bottom: 16px; padding: 10px 12px; border-radius: 8px; "
      "background: rgba(17,24,39,.82); color: #fff; font-size: 12px; line-height: 18px; text-align: center; }\n"
      "  </style>\n"
      "</head>\n"
      "<body>\n"
      "  <div class=\"bar\">真题 &lt;A&amp;B&gt; &quot;x&quot; &#39;y&#39;</div>\n"
      "  <iframe class=\"viewer\" src=\"https://h/a.pdf?x=1&amp;y=&quot;2&quot;#page=3#toolbar=1&navpanes=0\"></iframe>\n"
      "  <div class=\"fallback\">如果预览空白，请返回后点击下载，用系统浏览器打开。</div>\n"
      "</body>\n"
      "</html>");
  EXPECT_EQ(html, expected);
}

// At night the frame takes the theme's dark grounds: no white bar over the viewer.
TEST(PdfPreviewHtml, TheNightFrameHasNoWhite) {
  const ThemeData night = createAppTheme(QStringLiteral("夜间"));
  const QString html = buildPdfPreviewHtml(QStringLiteral("真题"), QStringLiteral("https://h/a.pdf"), night);
  // The default page has this white background on both the bar and the viewer, so one search
  // covers the two. The fallback note's white text is a different declaration and is not caught.
  EXPECT_FALSE(html.contains(QStringLiteral("background: #ffffff"))) << html.toStdString();
  // The colours are read from the theme rather than written out, so the test still holds if the
  // night palette changes.
  EXPECT_TRUE(html.contains(QStringLiteral("background: ") + night.cardColor.name())) << "the bar is a card's grey";
  EXPECT_TRUE(html.contains(QStringLiteral("color: ") + night.scheme.onSurface.name()));
}

// Image signs, in the format or in the address, are looked for before PDF signs: the format "pdf"
// with a .JPEG address is an image, and so is the format "image" with a .pdf address. Letter case
// and spaces around the format do not count. Just the end of the path is read as the extension, so
// "cover.JPEG?x=1" is an image, while "download?name=a.png" and "a.pdf.html" are pages.
TEST(PdfPreviewHtml, ImagesAreRecognisedFirstThenPdfs) {
  const struct {
    const char* format;
    const char* url;
    PdfPreviewKind kind;
  } cases[] = {
      {"image", "https://h/a.pdf", PdfPreviewKind::Image},
      {"IMAGE", "https://h/a.pdf", PdfPreviewKind::Image},
      {" image/png ", "https://h/a", PdfPreviewKind::Image},
      {"other", "https://h/a.PNG", PdfPreviewKind::Image},
      {"pdf", "https://h/cover.JPEG?x=1", PdfPreviewKind::Image},
      {"", "https://h/a.jpg", PdfPreviewKind::Image},
      {"", "https://h/a.webp#x", PdfPreviewKind::Image},
      {"other", "https://h/a.PDF", PdfPreviewKind::Pdf},
      {"pdf", "https://h/doc", PdfPreviewKind::Pdf},
      {"application/PDF", "https://h/doc", PdfPreviewKind::Pdf},
      {"html", "https://h/guide.html", PdfPreviewKind::Page},
      {"other", "https://h/a.pdf.html", PdfPreviewKind::Page},
      {"other", "https://h/download?name=a.png", PdfPreviewKind::Page},
      {"other", "", PdfPreviewKind::Page},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pdfPreviewKindOf(QString::fromUtf8(c.format), QString::fromUtf8(c.url)), c.kind)
        << c.format << " " << c.url;
  }
}

}  // namespace
