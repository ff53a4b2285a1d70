#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "core/json/json_fwd.h"
#include "data/areas/catalogue/catalogue_records.h"

namespace pellbrook {

// A knowledge point of the flat list has the shape, reading rules and order of
// a flat chapter.
using FlatKnowledgePoint = FlatChapter;

// One node of the knowledge-point tree: a group of knowledge points or a
// knowledge point, with the user's statistics. The server sends either key
// case and numbers of any kind; nothing in a node makes reading fail.
struct KnowledgePointTreeNode {
  QString id;
  QString name;
  std::optional<QString> qIds;  // the node's own question ids as one text
  std::vector<KnowledgePointTreeNode> subCounts;
  qint64 count = 0;
  qint64 doCount = 0;
  qint64 rightCount = 0;
  qint64 errCount = 0;
  double accuracy = 0.0;  // percent

  // Elements of `subCounts` that are not objects are skipped; any number that
  // cannot be read is 0.
  static KnowledgePointTreeNode fromJson(const Json& map);

  bool hasSubItems() const { return !subCounts.empty(); }
  // Questions of its own: a count, or else question ids.
  bool hasPracticeContent() const;

  bool operator==(const KnowledgePointTreeNode&) const = default;
};

// `data` of the tree reply: null is an empty list, a list's non-object
// elements are skipped; any other kind throws std::invalid_argument.
std::vector<KnowledgePointTreeNode> readKnowledgePointTree(const Json& data);

// Bottom-up: nodes without questions anywhere below them are dropped; a
// group's question count adds its members' to its own, its answered, right
// and wrong counts are the greater of its own and its members' sums; every
// kept node's accuracy is recomputed from its counts. A group keeps the place
// of its members whenever one of them has questions.
std::vector<KnowledgePointTreeNode> normalizeKnowledgePointTree(const std::vector<KnowledgePointTreeNode>& nodes);

}  // namespace pellbrook
