/*
 * Turns the server's knowledge-point tree into nodes, then prunes it and totals it afresh. Reading
 * comes first: readKnowledgePointTree walks the outer list and fromJson recurses into the members,
 * taking the numbers as they were sent. normalizeKnowledgePointTree then builds a new tree from
 * the leaves up through normalizeNode and leaves its input as it is. The two steps are separate
 * calls, so a tree that was only read still carries the server's own accuracy and its empty
 * groups.
 */
#include "data/areas/knowledge_points/knowledge_point_records.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <stdexcept>

#include "core/json/json.h"
#include "core/json/json_fields.h"

namespace pellbrook {
namespace {

// The value under the first of `keys` the object has, even a null one: the
// later keys are not consulted then.
const Json* firstKey(const Json& map, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const auto found = map.find(key);
    // The pointer refers into `map` itself, so it holds only while the caller's map is alive and
    // unchanged.
    if (found != map.end()) return &*found;
  }
  return nullptr;
}

QString readText(const Json& map, std::initializer_list<const char*> keys) {
  const Json* value = firstKey(map, keys);
  return value ? textForm(*value) : QString();
}

// A real number loses its fraction toward zero (3.9 gives 3, -3.9 gives -3). A value that is no
// number is tried through its text form: " 12 " gives 12, but "3.5" is not an integer text and
// gives 0.
qint64 readInteger(const Json& map, std::initializer_list<const char*> keys) {
  const Json* value = firstKey(map, keys);
  if (!value) return 0;
  if (value->is_number_integer()) return value->get<qint64>();
  if (value->is_number()) {
    const double real = std::trunc(value->get<double>());
    // Out of range counts as unreadable rather than wrapping round.
    if (!std::isfinite(real) || std::fabs(real) > static_cast<double>(std::numeric_limits<qint64>::max())) return 0;
    return static_cast<qint64>(real);
  }
  bool ok = false;
  const qint64 parsed = textForm(*value).trimmed().toLongLong(&ok);
  return ok ? parsed : 0;
}

double readReal(const Json& map, std::initializer_list<const char*> keys) {
  const Json* value = firstKey(map, keys);
  if (!value) return 0.0;
  if (value->is_number()) return value->get<double>();
  bool ok = false;
  const double parsed = textForm(*value).trimmed().toDouble(&ok);
  return ok ? parsed : 0.0;
}

// Blanks alone count as no question ids.
bool hasText(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

// Nothing answered gives 0 instead of a division by zero. The cast keeps the fraction: 3 right of
// 4 is 75, where integer division would give 0.
double percent(qint64 right, qint64 done) { return done > 0 ? static_cast<double>(right) / done * 100.0 : 0.0; }

// The members are settled before the node, because what is left of them decides how it is treated:
// a group whose members were all dropped is handled as a leaf and stays only with questions of its
// own.
std::optional<KnowledgePointTreeNode> normalizeNode(const KnowledgePointTreeNode& node) {
  std::vector<KnowledgePointTreeNode> members;
  for (const KnowledgePointTreeNode& member : node.subCounts) {
    if (auto kept = normalizeNode(member)) members.push_back(std::move(*kept));
  }
  // A reported wrong count of 1 or more is taken as it is; otherwise it is derived, so 10 answered
  // with 7 right gives 3. The floor of 0 covers a node with more right than answered.
  const qint64 ownWrong = node.errCount >= 1 ? node.errCount : std::max<qint64>(0, node.doCount - node.rightCount);

  KnowledgePointTreeNode result;
  result.id = node.id;
  result.name = node.name;
  result.qIds = node.qIds;
  if (members.empty()) {
    if (!node.hasPracticeContent()) return std::nullopt;
    result.count = node.count;
    result.doCount = node.doCount;
    result.rightCount = node.rightCount;
    result.errCount = ownWrong;
    result.accuracy = percent(result.rightCount, result.doCount);
    return result;
  }

  // Only the question count starts from the group's own value; the other sums are compared with it
  // below. A group with count 2 and doCount 4 over members with counts 3 and 5 and doCounts 1 and
  // 6 ends with count 10 and doCount 7.
  qint64 count = node.count;
  qint64 done = 0;
  qint64 right = 0;
  qint64 wrong = 0;
  for (const KnowledgePointTreeNode& member : members) {
    count += member.count;
    done += member.doCount;
    right += member.rightCount;
    wrong += member.errCount;
  }
  // Every member left has questions of its own, so the group is kept even when
  // its counts are all 0 (members known only by their question ids).
  result.count = count;
  result.doCount = std::max(node.doCount, done);
  result.rightCount = std::max(node.rightCount, right);
  // Compares with `ownWrong`, not the raw errCount, so a group that reports no wrong count still
  // brings in its derived one.
  result.errCount = std::max(ownWrong, wrong);
  result.accuracy = percent(result.rightCount, result.doCount);
  result.subCounts = std::move(members);
  return result;
}

}  // namespace

KnowledgePointTreeNode KnowledgePointTreeNode::fromJson(const Json& map) {
  // Only a direct call can fail here: the recursion below and readKnowledgePointTree test for an
  // object first.
  if (!map.is_object()) throw std::invalid_argument("a knowledge point is not a map");
  KnowledgePointTreeNode node;
  node.id = readText(map, {"id", "Id"});
  node.name = readText(map, {"name", "Name"});
  if (const Json* qIds = firstKey(map, {"qIds", "QIds"}); qIds && !qIds->is_null()) node.qIds = textForm(*qIds);
  if (const Json* subCounts = firstKey(map, {"subCounts", "SubCounts"}); subCounts && subCounts->is_array()) {
    for (const Json& member : *subCounts) {
      if (member.is_object()) node.subCounts.push_back(fromJson(member));
    }
  }
  node.count = readInteger(map, {"count", "Count"});
  node.doCount = readInteger(map, {"doCount", "DoCount"});
  node.rightCount = readInteger(map, {"rightCount", "RightCount"});
  // "wrong" is consulted only when errCount is absent in both cases; a null errCount already
  // settles the count at 0.
  node.errCount = readInteger(map, {"errCount", "ErrCount", "wrong", "Wrong"});
  node.accuracy = readReal(map, {"accuracy", "Accuracy"});
  return node;
}

bool KnowledgePointTreeNode::hasPracticeContent() const { return count >= 1 || hasText(qIds); }

std::vector<KnowledgePointTreeNode> readKnowledgePointTree(const Json& data) {
  std::vector<KnowledgePointTreeNode> nodes;
  if (data.is_null()) return nodes;
  if (!data.is_array()) throw std::invalid_argument("the knowledge-point tree is not a list");
  for (const Json& element : data) {
    if (element.is_object()) nodes.push_back(KnowledgePointTreeNode::fromJson(element));
  }
  return nodes;
}

std::vector<KnowledgePointTreeNode> normalizeKnowledgePointTree(const std::vector<KnowledgePointTreeNode>& nodes) {
  std::vector<KnowledgePointTreeNode> kept;
  for (const KnowledgePointTreeNode& node : nodes) {
    if (auto normalized = normalizeNode(node)) kept.push_back(std::move(*normalized));
  }
  return kept;
}

}  // namespace pellbrook
