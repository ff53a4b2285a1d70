/*
 * Checks the chapter, knowledge point and test paper lists against figures worked out
 * independently from the seed bank with SQL. The first tests compare question counts, ids and
 * years for a caller without answers. The statistics test then sends answers through the API,
 * keeps its own map of the latest verdict per question, and recomputes what each catalogue item
 * must report. Tree replies are walked recursively, and the two trees differ: a chapter node
 * includes its sub-chapters' questions, while a knowledge point node counts its own.
 */
#include "routes/catalogue_routes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "support/api_service.h"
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
    // The names of the table and column are joined into the text because SQL placeholders can
    // stand only for values. The subquery leaves out questions whose column is null or points to a
    // row outside the subject, as no list item could count them.
    const std::string sql = std::string("SELECT COUNT(*) AS n FROM Question q WHERE q.subjectid = ? AND q.") + column +
                            " IN (SELECT id FROM " + table + " WHERE subjectid = ?)";
    return devServer->seedBank().rows(sql.c_str(), {kSubject, kSubject})[0]["n"].get<qint64>();
  }

  // The caller passes the key's spelling, since the chapter routes are asked with SubjectId and
  // the others with subjectId. The checks are EXPECT because a gtest ASSERT can't be used in a
  // function that returns a value.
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
  // Take a node with 2 questions of its own and a child with 3. With own counts the reply says 2
  // and 3, and the descent adds them to 5; with subtree counts the top node already says 5, and
  // descending would count the 3 twice.
  for (const Json& node : nodes) {
    total += node["count"].get<qint64>();
    if (ownCounts) total += treeTotal(node["subCounts"], true);
  }
  return total;
}

// Looks at the given node alone and does not descend into subCounts. An accuracy of 0.0 is the
// agreed value when nothing has been answered and there is nothing to divide by.
void expectNoAnswersYet(const Json& node, const std::string& where) {
  for (const char* key : {"doCount", "rightCount", "errCount"}) EXPECT_EQ(node[key], 0) << where << ' ' << key;
  EXPECT_EQ(node["accuracy"], 0.0) << where;
}

TEST_F(CatalogueRoutesTest, ListsCountTheQuestionsOfTheBank) {
  // The flag ownCounts matters for tree rows only; flat lists are summed without descending
  // whatever it says.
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
    // An empty list would pass the loop below without checking anything, so it ends the test here.
    // The expected count must be above zero for the same reason.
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
          // Leaves are skipped by the condition above, because the sum over no sub-chapters would
          // be 0 and not their own count.
          EXPECT_EQ(item["count"].get<qint64>(), treeTotal(item["subCounts"], false)) << c.path;
        }
      } else {
        EXPECT_TRUE(item["order"].is_number_integer()) << c.path;
      }
    }
  }
}

TEST_F(CatalogueRoutesTest, KnowledgePointLeavesCarryTheirQuestionIds) {
  // A std::function, not auto, because the lambda calls itself through the captured reference.
  std::function<void(const Json&)> check = [&check](const Json& nodes) {
    for (const Json& node : nodes) {
      const qint64 count = node["count"].get<qint64>();
      if (count > 0) {
        ASSERT_TRUE(node["qIds"].is_string());
        // Splitting at commas gives one part more than there are commas, so "a,b,c" matches a
        // count of 3. An empty string would still give one part, which is why a point without
        // questions carries null and is checked separately.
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
  // The rows are compared by position, so this ordering has to match the endpoint's; the id
  // settles papers with equal orderNum. The sizes are asserted equal first, which keeps both
  // indexes in range.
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

// The statistics a catalogue item must report over `questions` for the
// latest verdict per question in `results`.
void expectStats(const Json& item, const std::vector<std::string>& questions, const std::map<std::string, int>& results,
                 const std::string& where) {
  // A verdict of 2 raises done but neither right nor wrong, so right and wrong may add up to less
  // than done.
  int done = 0, right = 0, wrong = 0;
  for (const std::string& question : questions) {
    const auto found = results.find(question);
    if (found == results.end()) continue;
    ++done;
    right += found->second == 1;
    wrong += found->second == 0;
  }
  EXPECT_EQ(item["doCount"], done) << where;
  EXPECT_EQ(item["rightCount"], right) << where;
  EXPECT_EQ(item["errCount"], wrong) << where;
  // Accuracy is a percentage of all answered questions, self-marked ones included: 4 right of 8
  // done gives 50.0. Multiplying by 100.0 first keeps the division in floating point.
  EXPECT_DOUBLE_EQ(item["accuracy"].get<double>(), done > 0 ? 100.0 * right / done : 0.0) << where;
}

TEST_F(CatalogueRoutesTest, StatisticsFollowTheCallersLatestAnswers) {
  signInGuest("stats-1");
  ApiService api(*client);
  const Json exam{{"examId", "e-stats"}, {"subjectId", kSubject}, {"objectName", "数据表示"}, {"totalQuestions", 8},
                  {"startTime", "2026-01-01T08:00:00.000"}, {"doSeri", "{}"}, {"action", "chapter"},
                  {"objectId", "rs-c1-1"}, {"testpaperId", "rs-c1-1"}};
  // The attempt is created before the answers that name it in examId.
  ASSERT_EQ(test::waitFor(api.exam.create(exam)).data["success"], true);

  // Right, wrong and self-marked (2) answers over questions of several
  // chapters, points and papers; the first question is answered again, wrong.
  const Json bank = devServer->seedBank().rows(
      "SELECT id, chapterid, knowledgepointid, testpaperid FROM Question WHERE subjectid = ? ORDER BY id", {kSubject});
  // Each verdict below is given to the bank row of the same index, so eight rows are needed.
  ASSERT_GE(bank.size(), 8u);
  // With the first question answered again as wrong, the final state over these eight is 4 right,
  // 3 wrong and 1 self-marked.
  const std::vector<int> verdicts = {1, 0, 2, 1, 1, 0, 1, 1};
  std::map<std::string, int> results;
  AnswerApiService answers(*client);
  int sent = 0;
  // Every submission gets a fresh id, a1 to a9, so the second answer to the first question is a
  // new record and not a repeat of a1. The map is updated only after the server has accepted the
  // answer, and it overwrites the earlier verdict.
  const auto send = [&](const std::string& question, int verdict) {
    const Json body{{"id", "a" + std::to_string(++sent)}, {"questionId", question}, {"subjectId", kSubject},
                    {"examId", "e-stats"}, {"result", verdict}, {"content", "A"}};
    ASSERT_EQ(test::waitFor(answers.create(body)).data["success"], true);
    results[question] = verdict;
  };
  for (size_t i = 0; i < verdicts.size(); ++i) send(bank[i]["id"].get<std::string>(), verdicts[i]);
  send(bank[0]["id"].get<std::string>(), 0);
  // Deleting the attempt keeps what the user has answered.
  ASSERT_EQ(test::waitFor(api.exam.deleteExam(QStringLiteral("e-stats"))).data["success"], true);

  const auto questionsOf = [&bank](const char* column, const std::string& id) {
    std::vector<std::string> ids;
    for (const Json& q : bank) {
      // The column may be null for a question that belongs to no such row; those are passed over.
      if (q[column].is_string() && q[column] == id) ids.push_back(q["id"].get<std::string>());
    }
    return ids;
  };
  struct Case {
    const char* path;
    const char* subjectKey;
    const char* column;
    bool subtree;  // a node counts its sub-nodes' questions too
  };
  const std::vector<Case> cases = {
      {"/v1/chapters/list-flat", "SubjectId", "chapterid", false},
      {"/v1/chapters/list-tree", "SubjectId", "chapterid", true},
      {"/v1/knowledgePoints/list-flat", "subjectId", "knowledgepointid", false},
      {"/v1/knowledgePoints/list-tree", "subjectId", "knowledgepointid", false},
      {"/v1/testpapers/list-flat", "subjectId", "testpaperid", false},
  };
  for (const Case& c : cases) {
    // Counts top and nested items with at least one answer. Without it a path could pass by
    // reporting zeros for items that none of the eight questions belong to.
    int answeredItems = 0;
    // Returns the questions a node stands for.
    std::function<std::vector<std::string>(const Json&)> check = [&](const Json& item) {
      const std::string where = std::string(c.path) + " " + item["id"].get<std::string>();
      std::vector<std::string> questions = questionsOf(c.column, item["id"].get<std::string>());
      // Flat items have no subCounts and fall back to an empty array, so one function serves both
      // shapes of list.
      for (const Json& child : item.value("subCounts", Json::array())) {
        const auto childQuestions = check(child);
        // Children are checked in either case, but their questions join the parent's only where a
        // node stands for its subtree. This has to happen before the parent's own statistics are
        // compared.
        if (c.subtree) questions.insert(questions.end(), childQuestions.begin(), childQuestions.end());
      }
      expectStats(item, questions, results, where);
      answeredItems += item["doCount"].get<int>() > 0;
      return questions;
    };
    for (const Json& item : list(c.path, c.subjectKey)) check(item);
    EXPECT_GT(answeredItems, 0) << c.path;
  }

  // Another user has answered nothing.
  signInGuest("stats-2");
  // The same lists are read again with the second guest's sign-in, so any figure above zero would
  // have come from the first guest's answers.
  for (const Case& c : cases) {
    for (const Json& item : list(c.path, c.subjectKey)) expectNoAnswersYet(item, c.path);
  }
}

TEST_F(CatalogueRoutesTest, SubjectIsRequiredAndUnknownOnesAreEmpty) {
  const std::vector<std::pair<const char*, const char*>> endpoints = {
      {"/v1/chapters/list-flat", "SubjectId"},         {"/v1/chapters/list-tree", "SubjectId"},
      {"/v1/knowledgePoints/list-flat", "subjectId"},  {"/v1/knowledgePoints/list-tree", "subjectId"},
      {"/v1/testpapers/list-flat", "subjectId"},
  };
  for (const auto& [path, key] : endpoints) {
    // The key "subject" matches neither spelling the routes read, so it counts as a missing
    // subject. An unknown subject is no error: it succeeds with an empty array.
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
