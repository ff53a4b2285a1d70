/*
 * Turns chapter JSON into a flat list or a tree and prepares both for display: the flat list is
 * sorted, and a parent's totals are recomputed from its children. Strict readers throw
 * std::invalid_argument on a wrong type, while lenient ones also accept numbers written as text
 * and fall back to 0. Both treat an absent or null field as empty or 0.
 */
#include "ui/pages/chapter_list/chapter_list_models.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/config/build_settings.h"

namespace pellbrook {
namespace {

[[noreturn]] void wrongKind(const char* key) {
  throw std::invalid_argument(std::string("chapter field \"") + key + "\" has the wrong type");
}

bool present(const Json& map, const char* key) { return map.contains(key) && !map[key].is_null(); }

QString strictText(const Json& map, const char* key) {
  if (!present(map, key)) return {};
  if (!map[key].is_string()) wrongKind(key);
  return toQString(map[key].get<std::string>());
}

qint64 strictInteger(const Json& map, const char* key) {
  if (!present(map, key)) return 0;
  // A JSON 3.0 is held as a float, so it is refused here, although lenientInteger takes it as 3.
  if (!map[key].is_number_integer()) wrongKind(key);
  return map[key].get<qint64>();
}

// Strings come without their quotes, anything else as JSON text; null becomes "null", which the
// number parsers then read as 0.
QString textForm(const Json& value) {
  return value.is_string() ? toQString(value.get<std::string>()) : toQString(value.dump());
}

qint64 lenientInteger(const Json& value) {
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number_float()) {
    const double d = std::trunc(value.get<double>());
    return std::isfinite(d) ? static_cast<qint64>(d) : 0;
  }
  // Only whole numbers parse: " 12 " gives 12, but the text "12.9" gives 0, unlike the number
  // 12.9, which is cut to 12.
  return textForm(value).trimmed().toLongLong();
}

double lenientReal(const Json& value) {
  if (value.is_number()) return value.get<double>();
  return textForm(value).trimmed().toDouble();
}

const Json& at(const Json& map, const char* key) {
  static const Json kNull;
  return map.contains(key) ? map[key] : kNull;
}

// A done count below 1 gives 0, which avoids dividing by zero; 3 right of 4 done gives 75.
double percent(qint64 right, qint64 done) { return done >= 1 ? static_cast<double>(right) / done * 100.0 : 0.0; }

}  // namespace

FlatChapter FlatChapter::fromJson(const Json& map) {
  if (!map.is_object()) throw std::invalid_argument("a chapter is not a map");
  FlatChapter chapter;
  chapter.id = strictText(map, "id");
  chapter.name = strictText(map, "name");
  chapter.count = strictInteger(map, "count");
  chapter.doCount = strictInteger(map, "doCount");
  // These three reads are type checks alone: the values are dropped, but a wrong type still
  // rejects the chapter.
  strictInteger(map, "rightCount");
  strictInteger(map, "errCount");
  strictText(map, "qIds");
  chapter.accuracy = at(map, "accuracy").is_number() ? map["accuracy"].get<double>() : 0.0;
  if (present(map, "order")) chapter.order = strictInteger(map, "order");
  return chapter;
}

void sortFlatChapters(std::vector<FlatChapter>& chapters) {
  std::stable_sort(chapters.begin(), chapters.end(), [](const FlatChapter& a, const FlatChapter& b) {
    // A chapter without an order ranks as 999999, behind the usual small orders. Equal orders put
    // the larger count first, and the stable sort keeps the incoming sequence for full ties.
    const qint64 orderA = a.order.value_or(999999);
    const qint64 orderB = b.order.value_or(999999);
    if (orderA != orderB) return orderA < orderB;
    return a.count > b.count;
  });
}

std::vector<FlatChapter> readFlatChapters(const Json& data) {
  std::vector<FlatChapter> chapters;
  if (data.is_null()) return chapters;
  if (!data.is_array()) throw std::invalid_argument("the chapter list is not a list");
  // One malformed element throws and so fails the whole list.
  for (const Json& element : data) chapters.push_back(FlatChapter::fromJson(element));
  sortFlatChapters(chapters);
  return chapters;
}

ChapterNode ChapterNode::fromJson(const Json& map) {
  if (!map.is_object()) throw std::invalid_argument("a chapter node is not a map");
  ChapterNode node;
  node.id = strictText(map, "id");
  node.name = strictText(map, "name");
  node.count = lenientInteger(at(map, "count"));
  if (present(map, "subCounts")) {
    if (!map["subCounts"].is_array()) wrongKind("subCounts");
    // Created before the loop, so an empty array stays distinct from an absent one.
    node.subCounts.emplace();
    for (const Json& child : map["subCounts"]) node.subCounts->push_back(ChapterNode::fromJson(child));
  }
  node.doCount = lenientInteger(at(map, "doCount"));
  node.rightCount = lenientInteger(at(map, "rightCount"));
  node.errCount = lenientInteger(at(map, "errCount"));
  node.accuracy = lenientReal(at(map, "accuracy"));
  strictText(map, "qIds");
  return node;
}

void normalizeChapterTree(std::vector<ChapterNode>& chapters) {
  for (ChapterNode& chapter : chapters) {
    // A chapter without children keeps the figures it came with; otherwise the sums below replace
    // them.
    if (!chapter.subCounts || chapter.subCounts->empty()) continue;
    qint64 count = 0, done = 0, right = 0, wrong = 0;
    for (ChapterNode& sub : *chapter.subCounts) {
      // A missing wrong count is derived: 10 done with 7 right gives 3, and more right than done
      // gives 0.
      if (sub.errCount < 1) sub.errCount = std::max<qint64>(0, sub.doCount - sub.rightCount);
      sub.accuracy = percent(sub.rightCount, sub.doCount);
      count += sub.count;
      done += sub.doCount;
      right += sub.rightCount;
      wrong += sub.errCount;
    }
    chapter.count = count;
    chapter.doCount = done;
    chapter.rightCount = right;
    chapter.errCount = wrong;
    // Taken from the totals, not averaged over the children: 1 of 1 and 1 of 3 give 50, not 66.7.
    chapter.accuracy = percent(right, done);
  }
}

QString encodeUriComponent(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

QString chapterTutorialUrl(const QString& subChapterName) {
  // With Unicode properties on, \s also matches the full-width space common in Chinese text.
  static const QRegularExpression kSpaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
  QString name = subChapterName;
  name.replace(kSpaces, QStringLiteral("_"));
  QString base = QString::fromUtf8(build::kTutorialBaseUrl);
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  return base + encodeUriComponent(name) + QStringLiteral(".html");
}

}  // namespace pellbrook
