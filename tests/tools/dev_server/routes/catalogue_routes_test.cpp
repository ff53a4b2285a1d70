#include "routes/catalogue_routes.h"

#include <gtest/gtest.h>

#include "support/dev_server_fixture.h"

namespace pellbrook {
namespace {

using test::DevServerTest;

const std::string kSubject = "sub-rs";

class CatalogueRoutesTest : public DevServerTest {
 protected:
  // The subject's questions that belong to a row of `table` through `column`,
  // counted straight from the bank.
  qint64 bankCount(const char* table, const char* column) {
    const std::string sql = std::string("SELECT COUNT(*) AS n FROM Question q WHERE q.subjectid = ? AND q.") + column +
                            " IN (SELECT id FROM " + table + " WHERE subjectid = ?)";
    return devServer->seedBank().rows(sql.c_str(), {kSubject, kSubject})[0]["n"].get<qint64>();
  }

  Json list(const char* path, const char* subjectKey) {
    const Json reply = post(QString::fromLatin1(path), Json{{subjectKey, kSubject}});
    EXPECT_EQ(reply["success"], true) << path << reply.dump();
    EXPECT_TRUE(reply["data"].is_array()) << path;
    return reply["data"];
  }
};

// Sums a tree's counts: with `ownCounts` every node counts its own questions,
// otherwise a top node already holds its whole subtree.
qint64 treeTotal(const Json& nodes, bool ownCounts) {
  qint64 total = 0;
  for (const Json& node : nodes) {
    total += node["count"].get<qint64>();
    if (ownCounts) total += treeTotal(node["subCounts"], true);
  }
  return total;
}

void expectNoAnswersYet(const Json& node, const std::string& where) {
  for (const char* key : {"doCount", "rightCount", "errCount"}) EXPECT_EQ(node[key], 0) << where << ' ' << key;
  EXPECT_EQ(node["accuracy"], 0.0) << where;
}

TEST_F(CatalogueRoutesTest, ListsCountTheQuestionsOfTheBank) {
  struct Case {
    const char* path;
    const char* subjectKey;
    const char* table;
    const char* column;
    bool tree;
    bool ownCounts;
  };
  const std::vector<Case> cases = {
      {"/v1/chapters/list-flat", "SubjectId", "Chapter", "chapterid", false, true},
      {"/v1/chapters/list-tree", "SubjectId", "Chapter", "chapterid", true, false},
      {"/v1/knowledgePoints/list-flat", "subjectId", "KnowledgePoint", "knowledgepointid", false, true},
      {"/v1/knowledgePoints/list-tree", "subjectId", "KnowledgePoint", "knowledgepointid", true, true},
  };
  for (const Case& c : cases) {
    const Json data = list(c.path, c.subjectKey);
    ASSERT_FALSE(data.empty()) << c.path;
    const qint64 expected = bankCount(c.table, c.column);
    EXPECT_GT(expected, 0) << c.path;
    EXPECT_EQ(c.tree ? treeTotal(data, c.ownCounts) : treeTotal(data, false), expected) << c.path;
    for (const Json& item : data) {
      EXPECT_TRUE(item["id"].is_string() && item["name"].is_string()) << c.path;
      expectNoAnswersYet(item, c.path);
      if (c.tree) {
        ASSERT_TRUE(item["subCounts"].is_array()) << c.path;
        // A chapter's count is its sub-chapters' sum.
        if (!c.ownCounts && !item["subCounts"].empty()) {
          EXPECT_EQ(item["count"].get<qint64>(), treeTotal(item["subCounts"], false)) << c.path;
        }
      } else {
        EXPECT_TRUE(item["order"].is_number_integer()) << c.path;
      }
    }
  }
}

TEST_F(CatalogueRoutesTest, KnowledgePointLeavesCarryTheirQuestionIds) {
  std::function<void(const Json&)> check = [&check](const Json& nodes) {
    for (const Json& node : nodes) {
      const qint64 count = node["count"].get<qint64>();
      if (count > 0) {
        ASSERT_TRUE(node["qIds"].is_string());
        EXPECT_EQ(QString::fromStdString(node["qIds"].get<std::string>()).split(QLatin1Char(',')).size(), count);
      } else {
        EXPECT_TRUE(node["qIds"].is_null());
      }
      check(node["subCounts"]);
    }
  };
  check(list("/v1/knowledgePoints/list-tree", "subjectId"));
}

TEST_F(CatalogueRoutesTest, PapersCarryYearAndQuestionCount) {
  const Json papers = list("/v1/testpapers/list-flat", "subjectId");
  const Json bank = devServer->seedBank().rows("SELECT id, year FROM TestPaper WHERE subjectid = ? ORDER BY orderNum, id",
                                               {kSubject});
  ASSERT_EQ(papers.size(), bank.size());
  for (size_t i = 0; i < papers.size(); ++i) {
    EXPECT_EQ(papers[i]["id"], bank[i]["id"]);
    EXPECT_EQ(papers[i]["year"], bank[i]["year"]);
    const Json count = devServer->seedBank().rows("SELECT COUNT(*) AS n FROM Question WHERE testpaperid = ?",
                                                  {bank[i]["id"]});
    EXPECT_EQ(papers[i]["count"], count[0]["n"]);
    expectNoAnswersYet(papers[i], papers[i]["id"].get<std::string>());
  }
}

TEST_F(CatalogueRoutesTest, SubjectIsRequiredAndUnknownOnesAreEmpty) {
  const std::vector<std::pair<const char*, const char*>> endpoints = {
      {"/v1/chapters/list-flat", "SubjectId"},         {"/v1/chapters/list-tree", "SubjectId"},
      {"/v1/knowledgePoints/list-flat", "subjectId"},  {"/v1/knowledgePoints/list-tree", "subjectId"},
      {"/v1/testpapers/list-flat", "subjectId"},
  };
  for (const auto& [path, key] : endpoints) {
    const Json missing = post(QString::fromLatin1(path), Json{{"subject", kSubject}});
    EXPECT_EQ(missing["success"], false) << path;
    EXPECT_EQ(missing["msg"], "缺少科目参数") << path;
    const Json unknown = post(QString::fromLatin1(path), Json{{key, "no-such-subject"}});
    EXPECT_EQ(unknown["success"], true) << path;
    EXPECT_EQ(unknown["data"], Json::array()) << path;
  }
}

}  // namespace
}  // namespace pellbrook
