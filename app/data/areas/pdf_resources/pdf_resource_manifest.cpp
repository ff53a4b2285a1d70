/*
 * Reads the server's manifest leniently and maps its category words to the enum. One table ties
 * each category to its key, label and sort weight, and both directions of the mapping use it.
 * Field readers turn blank or absent values into nullopt, and the item parser then picks a default
 * or keeps the gap. A single bad item is dropped, while a list field of the wrong type fails the
 * whole manifest.
 */
#include "data/areas/pdf_resources/pdf_resource_manifest.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "core/json/json_fields.h"
#include "core/time/shown_time.h"

namespace pellbrook {
namespace {

struct CategoryRow {
  PdfResourceCategory category;
  const char* key;
  const char* label;
  int sortWeight;
};

// Holds one row per enum value. `other` must stay last, since rowOf falls back to the final row.
// The labels are UTF-8, which is why they are read with fromUtf8 and not as Latin-1.
constexpr std::array<CategoryRow, 7> kCategories{{
    {PdfResourceCategory::paper, "paper", "试卷", 10},
    {PdfResourceCategory::chapter, "chapter", "章节", 20},
    {PdfResourceCategory::knowledge, "knowledge", "知识点", 30},
    {PdfResourceCategory::sprint, "sprint", "冲刺", 40},
    {PdfResourceCategory::fillBlank, "fill_blank", "填空", 50},
    {PdfResourceCategory::mindMap, "mind_map", "思维导图", 60},
    {PdfResourceCategory::other, "other", "其他", 90},
}};

const CategoryRow& rowOf(PdfResourceCategory category) {
  for (const auto& row : kCategories) {
    if (row.category == category) return row;
  }
  return kCategories.back();
}

}  // namespace

// Aliases are tried before the table because they are not keys themselves. " KnowledgePoint "
// becomes "knowledgepoint" and gives `knowledge`; "mindmap" matches neither an alias nor the key
// "mind_map" and gives `other`.
PdfResourceCategory normalizePdfResourceCategory(const QString& text) {
  const QString t = text.trimmed().toLower();
  if (t == QLatin1String("testpaper")) return PdfResourceCategory::paper;
  if (t == QLatin1String("knowledge_point") || t == QLatin1String("knowledgepoint")) {
    return PdfResourceCategory::knowledge;
  }
  for (const auto& row : kCategories) {
    if (t == QLatin1String(row.key)) return row.category;
  }
  return PdfResourceCategory::other;
}

QString pdfResourceCategoryKey(PdfResourceCategory category) { return QString::fromUtf8(rowOf(category).key); }

QString pdfResourceCategoryLabel(PdfResourceCategory category) { return QString::fromUtf8(rowOf(category).label); }

int pdfResourceCategorySortWeight(PdfResourceCategory category) { return rowOf(category).sortWeight; }

namespace manifest_read {

// Blank text and the word "null" in any letter case count as absent, so " NULL " gives nullopt and
// callers need only one test for a missing value.
std::optional<QString> text(const Json& value) {
  if (value.is_null()) return std::nullopt;
  const QString t = textForm(value).trimmed();
  if (t.isEmpty() || t.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) return std::nullopt;
  return t;
}

std::optional<QDateTime> dateTime(const Json& value) {
  if (value.is_null()) return std::nullopt;
  return readServerTime(textForm(value), UnzonedTime::kServiceZone);
}

// Anything but a list gives no tags. Blank and null elements are dropped and the rest keep their
// order: ["a", "", null, " b "] gives "a", "b".
QStringList textList(const Json& value) {
  QStringList list;
  if (!value.is_array()) return list;
  for (const Json& element : value) {
    if (auto t = text(element)) list.append(*t);
  }
  return list;
}

}  // namespace manifest_read

PdfResourceItem PdfResourceItem::fromJson(const Json& map) {
  using namespace manifest_read;
  PdfResourceItem item;
  // A missing id or title becomes empty text here, which PdfResourceManifest::fromJson takes as
  // the sign to drop the item.
  item.id = text(fieldOrNull(map, "id")).value_or(QString());
  item.category = normalizePdfResourceCategory(text(fieldOrNull(map, "category")).value_or(QString()));
  item.title = text(fieldOrNull(map, "title")).value_or(QString());
  item.subtitle = text(fieldOrNull(map, "subtitle"));
  item.thumbnailUrl = text(fieldOrNull(map, "thumbnailUrl"));
  item.previewUrl = text(fieldOrNull(map, "previewUrl"));
  // Both flags stay optional: nullopt means the server gave no usable answer, and the preview and
  // download checks then decide by other fields. Defaulting to false would switch those checks
  // off.
  item.hasPreview = lenientBool(fieldOrNull(map, "hasPreview"));
  item.hasDownload = lenientBool(fieldOrNull(map, "hasDownload"));
  // Lower-cased after the default is applied, so "PDF" and a missing format both end as "pdf".
  item.format = text(fieldOrNull(map, "format")).value_or(QStringLiteral("pdf")).toLower();
  item.order = lenientInteger(fieldOrNull(map, "order")).value_or(0);
  item.tags = textList(fieldOrNull(map, "tags"));
  item.updatedAt = dateTime(fieldOrNull(map, "updatedAt"));
  item.chapterId = text(fieldOrNull(map, "chapterId"));
  item.knowledgePointId = text(fieldOrNull(map, "knowledgePointId"));
  item.testPaperId = text(fieldOrNull(map, "testPaperId"));
  return item;
}

PdfResourceCategoryInfo PdfResourceCategoryInfo::fromJson(const Json& map) {
  const auto category = normalizePdfResourceCategory(manifest_read::text(fieldOrNull(map, "key")).value_or(QString()));
  return {manifest_read::text(fieldOrNull(map, "title")).value_or(pdfResourceCategoryLabel(category))};
}

PdfResourceManifest PdfResourceManifest::fromJson(const Json& map) {
  // A missing or null field passes, and the loops below then run zero times. Any other type
  // throws, so a malformed manifest is not mistaken for an empty one.
  const auto listOf = [&map](const char* key) -> const Json& {
    const Json& value = fieldOrNull(map, key);
    if (!value.is_null() && !value.is_array()) {
      throw std::invalid_argument(std::string("manifest field \"") + key + "\" is not a list");
    }
    return value;
  };
  for (const Json& entry : listOf("categories")) {
    if (entry.is_object()) PdfResourceCategoryInfo::fromJson(entry);
  }
  PdfResourceManifest manifest;
  for (const Json& entry : listOf("items")) {
    // Skips stray entries such as strings or numbers, so one of them does not cost the other
    // items.
    if (!entry.is_object()) continue;
    PdfResourceItem item = PdfResourceItem::fromJson(entry);
    if (item.id.isEmpty() || item.title.isEmpty()) continue;
    manifest.items.push_back(std::move(item));
  }
  manifest.updatedAt = manifest_read::dateTime(fieldOrNull(map, "updatedAt"));
  return manifest;
}

}  // namespace pellbrook
