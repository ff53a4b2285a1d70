#pragma once

#include <QString>

#include "ui/theme/app_theme.h"

namespace pellbrook {

// `text` with & < > " ' written as entities (the ampersand first).
QString escapePdfPreviewHtml(const QString& text);
// The small page that frames a PDF in the web engine's viewer under a bar with
// its title, in the colours of `theme`.
QString buildPdfPreviewHtml(const QString& title, const QString& url, const ThemeData& theme);

// How the preview shows a material: an image in the zoomable viewer (this
// test wins), a PDF in its framed page, anything else loaded as it is.
enum class PdfPreviewKind { Image, Pdf, Page };
PdfPreviewKind pdfPreviewKindOf(const QString& format, const QString& url);

}  // namespace pellbrook
