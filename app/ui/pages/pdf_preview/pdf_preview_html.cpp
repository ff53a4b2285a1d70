/*
 * Decides how a material is previewed and writes the page that frames a PDF. The decision rests on
 * the stated format and the address's path alone; nothing is fetched. The title and address enter
 * the page through the escaping function, and the colours come from the theme passed in.
 */
#include "ui/pages/pdf_preview/pdf_preview_html.h"

#include <QStringList>
#include <QUrl>

#include "ui/theme/type_scale.h"

namespace pellbrook {

QString escapePdfPreviewHtml(const QString& text) {
  QString out = text;
  // Later replacements bring in ampersands of their own: done last, this step would turn "&lt;"
  // into "&amp;lt;".
  out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
  out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
  out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
  // The address sits inside a double-quoted attribute, which a bare quote would end early.
  out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
  out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
  return out;
}

QString buildPdfPreviewHtml(const QString& title, const QString& url, const ThemeData& theme) {
  // HexRgb writes #rrggbb and drops the alpha, so a translucent theme colour comes out opaque.
  const auto css = [](const QColor& c) { return c.name(QColor::HexRgb); };
  // The bar's 44px includes its padding and border, and the viewer takes the remaining height:
  // 756px of an 800px page. Change both numbers together. In the lines that go through arg(), a
  // percent sign followed by a digit is a placeholder, so "100%;" is left alone. The browser
  // decodes the escaped address again, and the part after # is for the PDF viewer and is not sent
  // to the server.
  const QStringList lines{
      QStringLiteral("<!doctype html>"),
      QStringLiteral("<html>"),
      QStringLiteral("<head>"),
      QStringLiteral(R"(  <meta name="viewport" content="width=device-width,initial-scale=1,maximum-scale=1,user-scalable=no">)"),
      QStringLiteral("  <style>"),
      QStringLiteral(R"(    html, body { margin: 0; padding: 0; width: 100%; height: 100%; background: %1; color: %2; font-family: -apple-system, BlinkMacSystemFont, "Segoe UI", sans-serif; })")
          .arg(css(theme.pdfFramePage), css(theme.pdfFrameText)),
      QStringLiteral("    .bar { height: 44px; display: flex; align-items: center; padding: 0 12px; background: %1; border-bottom: 1px solid %2; font-size: %3px; font-weight: 600; box-sizing: border-box; }")
          .arg(css(theme.pdfFrameBar), css(theme.pdfFrameEdge), QString::number(type_scale::kBody)),
      // A block, not inline: an inline frame's line box would overflow the page by a few pixels and give it a scroll bar.
      QStringLiteral("    .viewer { display: block; width: 100%; height: calc(100% - 44px); border: 0; background: %1; }")
          .arg(css(theme.pdfFrameBar)),
      QStringLiteral("    .fallback { position: fixed; left: 16px; right: 16px; bottom: 16px; padding: 10px 12px; border-radius: 8px; background: rgba(17,24,39,.82); color: #fff; font-size: %1px; line-height: 18px; text-align: center; }")
          .arg(type_scale::kCaption),
      QStringLiteral("  </style>"),
      QStringLiteral("</head>"),
      QStringLiteral("<body>"),
      QStringLiteral(R"(  <div class="bar">)") + escapePdfPreviewHtml(title) + QStringLiteral("</div>"),
      QStringLiteral(R"(  <iframe class="viewer" src=")") + escapePdfPreviewHtml(url) +
          QStringLiteral(R"(#toolbar=1&navpanes=0"></iframe>)"),
      QStringLiteral(R"(  <div class="fallback">如果预览空白，请返回后点击下载，用系统浏览器打开。</div>)"),
      QStringLiteral("</body>"),
      QStringLiteral("</html>"),
  };
  return lines.join(QLatin1Char('\n'));
}

PdfPreviewKind pdfPreviewKindOf(const QString& format, const QString& url) {
  const QString f = format.trimmed().toLower();
  const QUrl parsed(url.trimmed());
  // Only the path is examined, so a query does not hide the extension: "/a.PDF?v=2" yields
  // "/a.pdf". An invalid address yields an empty path and leaves the decision to the format.
  const QString path = parsed.isValid() ? parsed.path().toLower() : QString();
  const bool image = f == QLatin1String("image") || f.startsWith(QLatin1String("image/")) ||
                     path.endsWith(QLatin1String(".png")) || path.endsWith(QLatin1String(".jpg")) ||
                     path.endsWith(QLatin1String(".jpeg")) || path.endsWith(QLatin1String(".webp"));
  // Tested before PDF, so the format "application/pdf" with a path ending in ".png" counts as an
  // image.
  if (image) return PdfPreviewKind::Image;
  if (f.contains(QLatin1String("pdf")) || path.endsWith(QLatin1String(".pdf"))) return PdfPreviewKind::Pdf;
  return PdfPreviewKind::Page;
}

}  // namespace pellbrook
