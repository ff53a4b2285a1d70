/*
 * Turns chapter JSON into records and readies them for use. The flat list is parsed element by
 * element and then sorted; the tree is parsed recursively and its figures are worked out
 * afterwards, in a separate pass. Flat records read their counts strictly, tree nodes leniently,
 * and a missing field takes its default.
 */
#include "data/areas/catalogue/catalogue_records.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/json/json_fields.h"

namespace pellbrook {
namespace {

QString text(const Json& map, const char* key) { return strictText(map, key).value_or(QString()); }
qint64 integer(const Json& map, const char* key) { return strictInteger(map, key).value_or(0); }
// Both a missing field and a value that cannot be read as a whole number give 0.
qint64 wholeNumber(const Json& map, const char* key) {
  const Json* value = presentField(map, key);
  return value ? lenientInteger(*value).value_or(0) : 0;
}

// The check avoids dividing by zero, and the cast comes before the division so that 3 of 4 gives
// 75.0 rather than 0.
double percent(qint64 right, qint64 done) { return done >= 1 ? static_cast<double>(right) / done * 100.0 : 0.0; }

}  // namespace

FlatChapter FlatChapter::fromJson(const Json& map) {
  if (!map.is_object()) throw std::invalid_argument("a chapter is not a map");
  FlatChapter chapter;
  chapter.id = text(map, "id");
  chapter.name = text(map, "name");
  chapter.count = integer(map, "count");
  chapter.doCount = integer(map, "doCount");
  // Checked for their kind, not kept.
  strictInteger(map, "rightCount");
  strictInteger(map, "errCount");
  strictText(map, "qIds");
  const Json* accuracy = presentField(map, "accuracy");
  // A number is taken as it stands; accuracy of another kind, such as text, gives 0.0 instead of
  // an error.
  chapter.accuracy = accuracy && accuracy->is_number() ? accuracy->get<double>() : 0.0;
  chapter.order = strictInteger(map, "order");
  return chapter;
}

void sortFlatChapters(std::vector<FlatChapter>& chapters) {
  // Stable, so chapters equal in both order and count stay as the server sent them. Orders 2,
  // none, 1 come out as 1, 2, none.
  std::stable_sort(chapters.begin(), chapters.end(), [](const FlatChapter& a, const FlatChapter& b) {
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
  // One unreadable chapter throws and so fails the whole list.
  for (const Json& element : data) chapters.push_back(FlatChapter::fromJson(element));
  sortFlatChapters(chapters);
  return chapters;
}

ChapterNode ChapterNode::fromJson(const Json& map) {
  if (!map.is_object()) throw std::invalid_argument("a chapter node is not a map");
  ChapterNode node;
  node.id = text(map, "id");
  node.name = text(map, "name");
  node.count = wholeNumber(map, "count");
  // A missing field leaves subCounts unset and an empty list leaves it set but empty;
  // normalizeChapterTree treats both as a chapter without sub-chapters.
  if (const Json* subCounts = presentField(map, "subCounts")) {
    if (!subCounts->is_array()) throw JsonFieldError("chapter field \"subCounts\" is not a list");
    node.subCounts.emplace();
    for (const Json& child : *subCounts) node.subCounts->push_back(ChapterNode::fromJson(child));
  }
  node.doCount = wholeNumber(map, "doCount");
  node.rightCount = wholeNumber(map, "rightCount");
  node.errCount = wholeNumber(map, "errCount");
  const Json* accuracy = presentField(map, "accuracy");
  node.accuracy = accuracy ? lenientReal(*accuracy).value_or(0.0) : 0.0;
  strictText(map, "qIds");
  return node;
}

void normalizeChapterTree(std::vector<ChapterNode>& chapters) {
  for (ChapterNode& chapter : chapters) {
    // Such a chapter keeps the numbers it was read with, accuracy included.
    if (!chapter.subCounts || chapter.subCounts->empty()) continue;
    qint64 count = 0, done = 0, right = 0, wrong = 0;
    for (ChapterNode& sub : *chapter.subCounts) {
      // A wrong count of 1 or more is kept. Otherwise it is derived before being summed: 10 done
      // and 7 right give 3, and 8 done with 10 right gives 0, not -2.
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
    // Taken from the sums, not averaged: sub-chapters with 1 of 1 and 0 of 3 right give 25, where
    // the mean of their percentages would be 50.
    chapter.accuracy = percent(right, done);
  }
}

}  // namespace pellbrook
