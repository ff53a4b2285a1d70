#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "data/areas/pdf_resources/pdf_resource_manifest.h"

namespace pellbrook {

// Where a row of the study-material list comes from: a local catalogue entry
// alone, an online material alone, or the entry with the material that links it.
enum class PdfResourceSource { catalog, resource, merged };

// One entry of the subject's local catalogue (a paper, chapter or knowledge point).
struct PdfResourceCatalogItem {
  QString id;
  QString name;
  qint64 orderNum = 0;
  qint64 questionCount = 0;
};

// The subject's local catalogue, each list in the question bank's order.
struct PdfResourceCatalogs {
  std::vector<PdfResourceCatalogItem> chapters;
  std::vector<PdfResourceCatalogItem> knowledgePoints;
  std::vector<PdfResourceCatalogItem> papers;
};

// One row of the study-material list.
struct PdfResourceViewItem {
  // "<category key>:<catalogue id>" for a row that began as a catalogue entry
  // (kept when a material merges in), "resource:<id>" for a material alone.
  QString key;
  std::optional<QString> resourceId;  // on resource and merged rows
  std::optional<QString> catalogId;   // on catalog and merged rows
  PdfResourceCategory category = PdfResourceCategory::other;
  QString title;
  std::optional<QString> subtitle;
  std::optional<QString> thumbnailUrl;
  std::optional<QString> previewUrl;
  std::optional<bool> hasPreview;
  std::optional<bool> hasDownload;
  QString format = QStringLiteral("pdf");
  qint64 order = 0;
  QStringList tags;
  std::optional<QDateTime> updatedAt;
  PdfResourceSource source = PdfResourceSource::catalog;

  static PdfResourceViewItem fromCatalog(PdfResourceCategory category, const PdfResourceCatalogItem& entry);
  static PdfResourceViewItem fromResource(const PdfResourceItem& item);
  // This row with `item` merged in: key and catalogue id stay, the category
  // and every material field are the item's (also where it has none), the
  // title and subtitle only where the item has a non-empty one.
  PdfResourceViewItem mergeResource(const PdfResourceItem& item) const;
};

// The catalogue rows (papers, chapters, knowledge points) with the manifest's
// materials merged into the entries they link, the rest appended; sorted.
std::vector<PdfResourceViewItem> mergePdfResourceItems(const PdfResourceManifest& manifest,
                                                       const PdfResourceCatalogs& catalogs);
// Negative orders first, then by category, then by order (papers newest
// first), then by title.
std::vector<PdfResourceViewItem> sortPdfResourceItems(std::vector<PdfResourceViewItem> rows);
// The rows of `category` (all when none) whose title, subtitle, category or
// tags hold the keyword (trimmed, any letter case); sorted.
std::vector<PdfResourceViewItem> filterPdfResourceItems(const std::vector<PdfResourceViewItem>& rows,
                                                        std::optional<PdfResourceCategory> category,
                                                        const QString& keyword);

// An "html" material that speaks of 音频 or audio: played, not read.
bool isAudioPdfResource(const PdfResourceViewItem& row);
// The format badge: "PDF", "图片", "网页" (or "音频" for an audio page); another
// format by its file-type name in capitals; "" for none.
QString pdfResourceFormatLabel(const PdfResourceViewItem& row);
bool canPreviewPdfResource(const PdfResourceViewItem& row);
// Whether the row's download button is on: the server's word when it gave
// one, else whether there is an online material at all.
bool isPdfResourceDownloadable(const PdfResourceViewItem& row);

struct PdfResourcePreviewTarget {
  QString format;
  QString url;
  bool operator==(const PdfResourcePreviewTarget&) const = default;
};
// What a preview opens: a PDF's own address, else the cover image, else the
// preview address; none when the row has neither (its download address is
// asked for then).
std::optional<PdfResourcePreviewTarget> resolvePdfResourcePreviewTarget(const PdfResourceViewItem& row);

// "试卷 · 12题 · tag · 2024-03-05".
QString buildPdfResourceMetaText(const PdfResourceViewItem& row);
// yyyy-MM-dd in the value's own zone; "" for none.
QString formatPdfResourceDate(const std::optional<QDateTime>& value);

}  // namespace pellbrook
