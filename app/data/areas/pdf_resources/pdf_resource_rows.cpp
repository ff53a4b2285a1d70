/*
 * Joins the online materials with the local catalogue into one list of rows, then filters, sorts
 * and describes those rows for display. Catalogue rows go in first and are indexed by a
 * "category:id" key; each online item then either merges into the row it links or is appended as
 * its own row. Merging and filtering both end in the same sort, so the order of the list does not
 * depend on which of them produced it. The remaining functions derive labels, the preview target
 * and the available actions from a single row.
 */
#include "data/areas/pdf_resources/pdf_resource_rows.h"

#include <QHash>
#include <QUrl>

#include <algorithm>

#include "core/time/shown_time.h"

namespace pellbrook {
namespace {

bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// The catalogue row an item links: only its first non-empty link counts.
std::optional<QString> catalogKeyOf(const PdfResourceItem& item) {
  // The order of this array is the priority. With testPaperId "7" and chapterId "3" the key is
  // "paper:7", and the chapter is not tried even if paper 7 is not in the catalogue. The key must
  // be built exactly as in fromCatalog or no item would merge.
  const std::pair<const std::optional<QString>&, PdfResourceCategory> links[] = {
      {item.testPaperId, PdfResourceCategory::paper},
      {item.chapterId, PdfResourceCategory::chapter},
      {item.knowledgePointId, PdfResourceCategory::knowledge},
  };
  for (const auto& [id, category] : links) {
    if (hasText(id)) return pdfResourceCategoryKey(category) + QLatin1Char(':') + *id;
  }
  return std::nullopt;
}

// Stores positions, not pointers, in the index. They hold as long as rows are only appended, so
// sorting has to wait until the merge is done. If an id occurs twice in a category, both rows stay
// and the index points to the later one.
void addCatalogItems(std::vector<PdfResourceViewItem>& rows, QHash<QString, qsizetype>& index,
                     PdfResourceCategory category, const std::vector<PdfResourceCatalogItem>& entries) {
  for (const PdfResourceCatalogItem& entry : entries) {
    if (entry.id.isEmpty() || entry.name.isEmpty()) continue;
    PdfResourceViewItem row = PdfResourceViewItem::fromCatalog(category, entry);
    index.insert(row.key, static_cast<qsizetype>(rows.size()));
    rows.push_back(std::move(row));
  }
}

// Lexicographic sort key; papers compare their order and title the other way round.
bool sortsBefore(const PdfResourceViewItem& a, const PdfResourceViewItem& b) {
  // Negative orders come before everything else, whatever the category: a mind map with order -1
  // precedes a paper with order 5.
  const bool aNegative = a.order < 0;
  const bool bNegative = b.order < 0;
  if (aNegative != bNegative) return aNegative;
  // Between two negative orders the smaller comes first, for papers too: -5 before -1. Equal ones
  // go on to the category weight.
  if (aNegative && a.order != b.order) return a.order < b.order;
  const int aWeight = pdfResourceCategorySortWeight(a.category);
  const int bWeight = pdfResourceCategorySortWeight(b.category);
  if (aWeight != bWeight) return aWeight < bWeight;
  // Looking at one side is enough, since each category has its own weight and equal weights mean
  // equal categories. Papers with orders 1, 2, 3 are listed 3, 2, 1, chapters 1, 2, 3.
  const bool descending = a.category == PdfResourceCategory::paper;
  if (a.order != b.order) return descending ? a.order > b.order : a.order < b.order;
  return descending ? b.title < a.title : a.title < b.title;
}

// Joins with spaces so that words of neighbouring fields do not run together into false matches.
// Callers must search it with lower-case text.
QString joinedLower(std::initializer_list<QString> parts, const QStringList& tags) {
  QStringList all(parts);
  all += tags;
  return all.join(QLatin1Char(' ')).toLower();
}

}  // namespace

PdfResourceViewItem PdfResourceViewItem::fromCatalog(PdfResourceCategory category,
                                                     const PdfResourceCatalogItem& entry) {
  PdfResourceViewItem row;
  row.key = pdfResourceCategoryKey(category) + QLatin1Char(':') + entry.id;
  row.catalogId = entry.id;
  row.category = category;
  row.title = entry.name;
  // With 12 questions the subtitle is "12题"; with 0 it is left unset, so no "0题" is shown.
  if (entry.questionCount >= 1) row.subtitle = QString::number(entry.questionCount) + QStringLiteral("题");
  row.order = entry.orderNum;
  row.source = PdfResourceSource::catalog;
  return row;
}

PdfResourceViewItem PdfResourceViewItem::fromResource(const PdfResourceItem& item) {
  PdfResourceViewItem row;
  // The prefix is not a category key, so an online row cannot collide with a catalogue row that
  // has the same id.
  row.key = QStringLiteral("resource:") + item.id;
  row.resourceId = item.id;
  row.category = item.category;
  row.title = item.title;
  row.subtitle = item.subtitle;
  row.thumbnailUrl = item.thumbnailUrl;
  row.previewUrl = item.previewUrl;
  row.hasPreview = item.hasPreview;
  row.hasDownload = item.hasDownload;
  row.format = item.format;
  row.order = item.order;
  row.tags = item.tags;
  row.updatedAt = item.updatedAt;
  row.source = PdfResourceSource::resource;
  return row;
}

// Starts from the online item and puts back what must survive. The key stays the catalogue's, so
// the row keeps its identity; title and subtitle fall back to the catalogue's only when the item
// has none. Category and order are the item's, so a merged row can sort elsewhere than its
// catalogue row did.
PdfResourceViewItem PdfResourceViewItem::mergeResource(const PdfResourceItem& item) const {
  PdfResourceViewItem row = fromResource(item);
  row.key = key;
  row.catalogId = catalogId;
  if (item.title.isEmpty()) row.title = title;
  if (!hasText(item.subtitle)) row.subtitle = subtitle;
  row.source = PdfResourceSource::merged;
  return row;
}

std::vector<PdfResourceViewItem> mergePdfResourceItems(const PdfResourceManifest& manifest,
                                                       const PdfResourceCatalogs& catalogs) {
  std::vector<PdfResourceViewItem> rows;
  rows.reserve(catalogs.papers.size() + catalogs.chapters.size() + catalogs.knowledgePoints.size() +
               manifest.items.size());
  QHash<QString, qsizetype> index;
  addCatalogItems(rows, index, PdfResourceCategory::paper, catalogs.papers);
  addCatalogItems(rows, index, PdfResourceCategory::chapter, catalogs.chapters);
  addCatalogItems(rows, index, PdfResourceCategory::knowledge, catalogs.knowledgePoints);
  for (const PdfResourceItem& item : manifest.items) {
    const std::optional<QString> key = catalogKeyOf(item);
    // An item without a link takes the same path as one whose link is not in the catalogue: both
    // are appended. The index is not changed in this loop, so appended rows are never merge
    // targets.
    const auto found = key ? index.constFind(*key) : index.constEnd();
    if (found != index.constEnd()) {
      rows[static_cast<size_t>(*found)] = rows[static_cast<size_t>(*found)].mergeResource(item);
    } else {
      rows.push_back(PdfResourceViewItem::fromResource(item));
    }
  }
  return sortPdfResourceItems(std::move(rows));
}

// Stable, so rows that compare equal keep the order in which they came in.
std::vector<PdfResourceViewItem> sortPdfResourceItems(std::vector<PdfResourceViewItem> rows) {
  std::stable_sort(rows.begin(), rows.end(), sortsBefore);
  return rows;
}

std::vector<PdfResourceViewItem> filterPdfResourceItems(const std::vector<PdfResourceViewItem>& rows,
                                                        std::optional<PdfResourceCategory> category,
                                                        const QString& keyword) {
  // A blank keyword becomes an empty needle and filters nothing.
  const QString needle = keyword.trimmed().toLower();
  std::vector<PdfResourceViewItem> kept;
  for (const PdfResourceViewItem& row : rows) {
    if (category && row.category != *category) continue;
    if (!needle.isEmpty()) {
      // The category's key and label are searched too, so both "chapter" and "章节" find every
      // chapter row, whatever its title.
      const QString haystack = joinedLower({row.title, row.subtitle.value_or(QString()),
                                            pdfResourceCategoryKey(row.category),
                                            pdfResourceCategoryLabel(row.category)},
                                           row.tags);
      if (!haystack.contains(needle)) continue;
    }
    kept.push_back(row);
  }
  return sortPdfResourceItems(std::move(kept));
}

// Only html rows can be audio. An html row tagged "Audio" qualifies, while a pdf row with the same
// tag does not.
bool isAudioPdfResource(const PdfResourceViewItem& row) {
  if (row.format.trimmed().toLower() != QLatin1String("html")) return false;
  const QString text = joinedLower({row.title, row.subtitle.value_or(QString())}, row.tags);
  return text.contains(QStringLiteral("音频")) || text.contains(QLatin1String("audio"));
}

QString pdfResourceFormatLabel(const PdfResourceViewItem& row) {
  const QString format = row.format.trimmed().toLower();
  if (format == QLatin1String("image")) return QStringLiteral("图片");
  if (format == QLatin1String("html")) return isAudioPdfResource(row) ? QStringLiteral("音频") : QStringLiteral("网页");
  return format.toUpper();
}

bool canPreviewPdfResource(const PdfResourceViewItem& row) {
  // The server's explicit answer wins, so a false here hides the preview even when previewUrl is
  // set. Only without an answer do the address and then the online id decide.
  if (row.hasPreview) return *row.hasPreview;
  if (hasText(row.previewUrl)) return true;
  return row.resourceId.has_value();
}

bool isPdfResourceDownloadable(const PdfResourceViewItem& row) {
  if (row.hasDownload) return *row.hasDownload;
  // Without a flag from the server, a row is downloadable when it has an online id; that id is
  // what a download address is requested with.
  return row.resourceId.has_value();
}

std::optional<PdfResourcePreviewTarget> resolvePdfResourcePreviewTarget(const PdfResourceViewItem& row) {
  const QString url = row.previewUrl.value_or(QString()).trimmed();
  const QString format = row.format.trimmed().toLower();
  // An address that fails strict parsing leaves the path empty, so the format alone decides
  // whether it is a PDF. Looking at the path and not the whole address keeps a query string from
  // hiding the ".pdf" ending.
  const QUrl parsed(url, QUrl::StrictMode);
  const QString path = parsed.isValid() ? parsed.path().toLower() : QString();
  const bool pdfLike = format.contains(QLatin1String("pdf")) || path.endsWith(QLatin1String(".pdf"));
  // The order of preference is a PDF, then the cover image, then whatever else the preview address
  // holds. An html row with a cover therefore shows the cover as "image", and its page is used
  // only when there is no cover.
  if (pdfLike && !url.isEmpty()) return PdfResourcePreviewTarget{row.format, url};
  const QString cover = row.thumbnailUrl.value_or(QString()).trimmed();
  if (!cover.isEmpty()) return PdfResourcePreviewTarget{QStringLiteral("image"), cover};
  if (!url.isEmpty()) return PdfResourcePreviewTarget{row.format, url};
  return std::nullopt;
}

// Joins only the parts that exist, after the category label: a paper with 12 questions, no tags
// and no date reads "试卷 · 12题".
QString buildPdfResourceMetaText(const PdfResourceViewItem& row) {
  QStringList parts{pdfResourceCategoryLabel(row.category)};
  if (hasText(row.subtitle)) parts << *row.subtitle;
  parts += row.tags;
  if (row.updatedAt) parts << formatPdfResourceDate(row.updatedAt);
  return parts.join(QStringLiteral(" · "));
}

QString formatPdfResourceDate(const std::optional<QDateTime>& value) {
  // A missing or invalid time gives an empty string, so callers need no check of their own before
  // formatting.
  if (!value || !value->isValid()) return {};
  return shownTime(*value, QStringLiteral("yyyy-MM-dd"));
}

}  // namespace pellbrook
