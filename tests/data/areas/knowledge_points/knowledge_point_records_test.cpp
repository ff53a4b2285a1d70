/*
 * Checks how the knowledge point tree is read from server JSON and then normalised for display.
 * Reading is lenient inside a node, where an odd value falls back to a default, but strict about
 * the outermost value, which must be a list or null. Normalising works from the leaves up: it
 * drops branches without content, rolls counts into their groups and recomputes accuracy. The node
 * and shown helpers build input trees and flatten results to one line of text, so a whole tree is
 * compared as a string.
 */
#include "data/areas/knowledge_points/knowledge_point_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/json.h"

namespace pellbrook {
namespace {

KnowledgePointTreeNode readNode(const char* json) { return KnowledgePointTreeNode::fromJson(Json::parse(json)); }

TEST(KnowledgePointTreeReading, KeysNumbersAndMembersAreReadLeniently) {
  struct Case {
    const char* name;
    const char* json;
    // The values are listed as id, name, qIds, subCounts, count, doCount, rightCount, errCount,
    // accuracy. A missing qIds is nullopt, which differs from an empty text.
    KnowledgePointTreeNode expected;
  };
  // The key that is present decides, even when it holds null, so the other spelling is not
  // consulted after it. Counts given as numbers are cut towards zero (3.9 gives 3, -1.7 gives -1),
  // while a text must be a whole number: "12" gives 12 but "2.5" gives 0. Accuracy does accept a
  // fractional text such as "66.6".
  const std::vector<Case> cases = {
      {"camelCase keys", R"({"id":"k1","name":"进制","qIds":"q1,q2","count":2,"doCount":1,"rightCount":1,"errCount":0,"accuracy":100})",
       {"k1", "进制", QStringLiteral("q1,q2"), {}, 2, 1, 1, 0, 100.0}},
      {"PascalCase keys", R"({"Id":"k1","Name":"进制","QIds":"q1","Count":3,"DoCount":2,"RightCount":1,"ErrCount":1,"Accuracy":50.5})",
       {"k1", "进制", QStringLiteral("q1"), {}, 3, 2, 1, 1, 50.5}},
      {"a present null decides over the other key case", R"({"name":null,"Name":"x","count":null,"Count":4})",
       {"", "", std::nullopt, {}, 0, 0, 0, 0, 0.0}},
      {"only the PascalCase key", R"({"Name":"x"})", {"", "x", std::nullopt, {}, 0, 0, 0, 0, 0.0}},
      {"wrong counts from wrong or Wrong", R"({"wrong":3})", {"", "", std::nullopt, {}, 0, 0, 0, 3, 0.0}},
      {"Wrong after wrong", R"({"Wrong":2})", {"", "", std::nullopt, {}, 0, 0, 0, 2, 0.0}},
      {"errCount before wrong", R"({"errCount":1,"wrong":5})", {"", "", std::nullopt, {}, 0, 0, 0, 1, 0.0}},
      {"numbers as texts and fractions", R"({"count":"12","doCount":"2.5","rightCount":3.9,"errCount":-1.7,"accuracy":"66.6"})",
       {"", "", std::nullopt, {}, 12, 0, 3, -1, 66.6}},
      {"unreadable numbers are 0", R"({"count":true,"doCount":"abc","rightCount":[1],"accuracy":"x"})",
       {"", "", std::nullopt, {}, 0, 0, 0, 0, 0.0}},
      {"ids and names in their text form", R"({"id":42,"name":1.5,"qIds":7})",
       {"42", "1.5", QStringLiteral("7"), {}, 0, 0, 0, 0, 0.0}},
      {"members that are not objects are skipped",
       R"({"id":"g","subCounts":[1,"x",null,{"id":"m","subCounts":[{"id":"d","count":1}]}]})",
       {"g", "", std::nullopt, {{"m", "", std::nullopt, {{"d", "", std::nullopt, {}, 1, 0, 0, 0, 0.0}}, 0, 0, 0, 0, 0.0}},
        0, 0, 0, 0, 0.0}},
      {"subCounts that is not a list", R"({"id":"g","subCounts":{"id":"m"}})", {"g", "", std::nullopt, {}, 0, 0, 0, 0, 0.0}},
  };
  for (const Case& c : cases) EXPECT_EQ(readNode(c.json), c.expected) << c.name;
}

TEST(KnowledgePointTreeReading, TheListSkipsNonObjectsAndRefusesOtherKinds) {
  // A null list is taken as no data and gives an empty tree, unlike the object and the text below,
  // which throw.
  EXPECT_TRUE(readKnowledgePointTree(Json(nullptr)).empty());
  const auto nodes = readKnowledgePointTree(Json::parse(R"([{"id":"a"}, 3, "b", {"id":"c"}])"));
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[1].id, "c");
  // At the top an object is an error, whereas the same kind of value under a node's subCounts just
  // reads as no members.
  EXPECT_THROW(readKnowledgePointTree(Json::parse(R"({"id":"a"})")), std::invalid_argument);
  EXPECT_THROW(readKnowledgePointTree(Json("list")), std::invalid_argument);
}

// One node: id, own count, doCount, rightCount, errCount, qIds, members.
KnowledgePointTreeNode node(const char* id, qint64 count, qint64 done = 0, qint64 right = 0, qint64 wrong = 0,
                      std::optional<QString> qIds = std::nullopt, std::vector<KnowledgePointTreeNode> members = {}) {
  KnowledgePointTreeNode n;
  n.id = QString::fromUtf8(id);
  // The name copies the id because the expected texts identify nodes by id alone.
  n.name = n.id;
  n.count = count;
  n.doCount = done;
  n.rightCount = right;
  n.errCount = wrong;
  n.qIds = std::move(qIds);
  n.subCounts = std::move(members);
  n.accuracy = 12.5;  // whatever the server said; recomputed for every kept node
  return n;
}

// What a kept node shows: "id count/done/right/wrong accuracy [members]".
std::string shown(const std::vector<KnowledgePointTreeNode>& nodes) {
  // Members are rendered by recursion inside the brackets, in the order they are stored. Names and
  // question ids are not part of the text, so a change to those would not show up here.
  std::string out;
  for (const auto& n : nodes) {
    if (!out.empty()) out += "; ";
    out += n.id.toStdString() + " " + std::to_string(n.count) + "/" + std::to_string(n.doCount) + "/" +
           std::to_string(n.rightCount) + "/" + std::to_string(n.errCount) + " " +
           QString::number(n.accuracy, 'f', 1).toStdString();
    if (!n.subCounts.empty()) out += " [" + shown(n.subCounts) + "]";
  }
  return out;
}

TEST(KnowledgePointTreeNormalisation, DropsEmptyBranchesRollsUpCountsAndRecomputesAccuracy) {
  struct Case {
    const char* name;
    std::vector<KnowledgePointTreeNode> input;
    std::string expected;
  };
  // Take the group g with own numbers 5/40/0/0 and members 10/10/5 and 20/20/10. Count is
  // 5+10+20=35, answered is the greater of 40 and 30, right the greater of 0 and 15, and wrong the
  // greater of 0 and 5+10=15. Accuracy is then 15/40, or 37.5. A leaf whose wrong count is 0 gets
  // answered minus right, not below 0, so 5/4/3 gives 1, while a given 2 stays. Accuracy has no
  // upper limit: 3 right of 1 answered shows 300.0.
  const std::vector<Case> cases = {
      {"a leaf without questions, ids or members is dropped", {node("a", 0), node("b", 2)}, "b 2/0/0/0 0.0"},
      {"blank question ids are no content", {node("a", 0, 0, 0, 0, QStringLiteral("  "))}, ""},
      {"question ids keep a leaf with count 0", {node("a", 0, 0, 0, 0, QStringLiteral("q1"))}, "a 0/0/0/0 0.0"},
      {"a leaf's wrong count and accuracy come from its own numbers", {node("a", 5, 4, 3)}, "a 5/4/3/1 75.0"},
      {"a given wrong count is kept", {node("a", 5, 4, 3, 2)}, "a 5/4/3/2 75.0"},
      {"more right than answered gives no negative wrong count", {node("a", 5, 1, 3)}, "a 5/1/3/0 300.0"},
      {"a group adds its members' counts to its own; answered and wrong take the greater of its own and the sums",
       {node("g", 5, 40, 0, 0, std::nullopt, {node("m1", 10, 10, 5), node("m2", 20, 20, 10)})},
       "g 35/40/15/40 37.5 [m1 10/10/5/5 50.0; m2 20/20/10/10 50.0]"},
      {"a group's own right and wrong counts win when greater",
       {node("g", 0, 8, 7, 1, std::nullopt, {node("m1", 4, 4, 2)})}, "g 4/8/7/2 87.5 [m1 4/4/2/2 50.0]"},
      {"a group whose members are all dropped becomes a leaf", {node("g", 3, 2, 1, 0, std::nullopt, {node("m", 0)})},
       "g 3/2/1/1 50.0"},
      {"... and is dropped without content of its own", {node("g", 0, 0, 0, 0, std::nullopt, {node("m", 0)})}, ""},
      {"a group whose only member carries question ids is kept",
       {node("g", 0, 0, 0, 0, std::nullopt, {node("m", 0, 0, 0, 0, QStringLiteral("q1,q2"))})},
       "g 0/0/0/0 0.0 [m 0/0/0/0 0.0]"},
      {"three levels roll up from the bottom",
       {node("g", 0, 0, 0, 0, std::nullopt, {node("m", 1, 0, 0, 0, std::nullopt, {node("d", 2, 2, 1), node("e", 0)})})},
       "g 3/2/1/1 50.0 [m 3/2/1/1 50.0 [d 2/2/1/1 50.0]]"},
      {"the server's order is kept", {node("z", 1), node("a", 1)}, "z 1/0/0/0 0.0; a 1/0/0/0 0.0"},
  };
  for (const Case& c : cases) {
    // The copy covers the nested members too, so the comparison after the call also notices a node
    // changed deep in the input tree.
    const std::vector<KnowledgePointTreeNode> before = c.input;
    EXPECT_EQ(shown(normalizeKnowledgePointTree(c.input)), c.expected) << c.name;
    EXPECT_EQ(c.input, before) << c.name << ": the input is left alone";
  }
}

}  // namespace
}  // namespace pellbrook
