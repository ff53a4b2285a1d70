#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "core/json/json_fwd.h"

namespace pellbrook {

// One chapter of the flat chapter list, with the user's statistics.
struct FlatChapter {
  QString id;
  QString name;
  qint64 count = 0;
  qint64 doCount = 0;
  double accuracy = 0.0;  // percent
  std::optional<qint64> order;

  // Strict about kinds (only `accuracy` is lenient): throws std::invalid_argument.
  static FlatChapter fromJson(const Json& map);
};

// By order (none counts as 999999), then by question count descending.
void sortFlatChapters(std::vector<FlatChapter>& chapters);
// `data` of the list reply: null is an empty list, anything but a list of maps throws.
std::vector<FlatChapter> readFlatChapters(const Json& data);

// One node of the chapter tree; lenient numbers.
struct ChapterNode {
  QString id;
  QString name;
  qint64 count = 0;
  std::optional<std::vector<ChapterNode>> subCounts;
  qint64 doCount = 0;
  qint64 rightCount = 0;
  qint64 errCount = 0;
  double accuracy = 0.0;

  static ChapterNode fromJson(const Json& map);
};

// Sub-chapters get their wrong count and accuracy from their own numbers;
// a chapter with sub-chapters takes their sums. Two levels only.
void normalizeChapterTree(std::vector<ChapterNode>& chapters);

}  // namespace pellbrook
