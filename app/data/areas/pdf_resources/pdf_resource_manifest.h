#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/json/json_fwd.h"

namespace pellbrook {

enum class PdfResourceCategory { paper, chapter, knowledge, sprint, fillBlank, mindMap, other };

// Trimmed, lower-cased and matched exactly; anything unknown is `other`.
PdfResourceCategory normalizePdfResourceCategory(const QString& text);
// "paper", "chapter", "knowledge", "sprint", "fill_blank", "mind_map", "other".
QString pdfResourceCategoryKey(PdfResourceCategory category);
// "试卷", "章节", ...
QString pdfResourceCategoryLabel(PdfResourceCategory category);
// Where a category stands in the list: papers 10 ... mind maps 60, other 90.
int pdfResourceCategorySortWeight(PdfResourceCategory category);
// Every category, in the order of the chips.
inline constexpr PdfResourceCategory kPdfResourceCategories[] = {
    PdfResourceCategory::paper,  PdfResourceCategory::chapter,   PdfResourceCategory::knowledge,
    PdfResourceCategory::sprint, PdfResourceCategory::fillBlank, PdfResourceCategory::mindMap,
    PdfResourceCategory::other};

// One online study material of a subject's manifest.
struct PdfResourceItem {
  QString id;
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
  std::optional<QString> chapterId;
  std::optional<QString> knowledgePointId;
  std::optional<QString> testPaperId;

  static PdfResourceItem fromJson(const Json& map);
};

struct PdfResourceCategoryInfo {
  QString title;
  static PdfResourceCategoryInfo fromJson(const Json& map);
};

// The online manifest of one subject: items in the server's order, each with an id and a title.
struct PdfResourceManifest {
  std::optional<QDateTime> updatedAt;
  std::vector<PdfResourceItem> items;

  static PdfResourceManifest empty() { return {}; }
  // Throws std::invalid_argument when "categories" or "items" is there and not a list.
  static PdfResourceManifest fromJson(const Json& map);
};

// The manifest's lenient value readers.
namespace manifest_read {
std::optional<QString> text(const Json& value);
std::optional<QDateTime> dateTime(const Json& value);
QStringList textList(const Json& value);
}  // namespace manifest_read

}  // namespace pellbrook
