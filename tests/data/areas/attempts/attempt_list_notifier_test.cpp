/*
 * Runs AttemptListNotifier against the fixture's scripted HTTP server, through the real
 * AttemptsService and API client, and checks both the resulting state and the requests that were
 * sent. A test first scripts the history reply, then calls loaded(), which builds a notifier and
 * waits for the load that construction starts. That order matters, since the request goes out
 * without a further call. The cases cover filtering and sorting for chapters, knowledge points and
 * papers, the second request for papers, overlapping loads, and deletion.
 */
#include "data/areas/attempts/attempt_list_notifier.h"

#include <gtest/gtest.h>

#include "support/api_test_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kHistory = QStringLiteral("/v1/exams/exam/history-filtered");

// startTime and createTime get the same value, so the order expected in the tests does not depend
// on which of them the sort reads. The score is text, because the server's form can be "3/20" as
// well as "0".
Json attempt(const char* id, const char* name, const char* start, const char* testpaperid = "",
             const char* score = "0") {
  return Json{{"id", id},         {"objectName", name},       {"startTime", start},
              {"createTime", start}, {"testpaperid", testpaperid}, {"score", score}};
}

Json accepted(Json data) { return Json{{"success", true}, {"msg", "ok"}, {"data", std::move(data)}}; }

QStringList idsOf(const AttemptListState& state) {
  QStringList ids;
  for (const auto& e : state.exams) ids << e.id;
  return ids;
}

class AttemptListNotifierTest : public test::ApiTestFixture {
 protected:
  // The base SetUp has to come first, because the lines after it use the fixture's server and
  // client.
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), true);
    attempts = std::make_shared<AttemptsService>(std::make_shared<ExamApiService>(*client),
                                                 std::make_shared<StatsApiService>(*client));
  }

  // Scripting the path again replaces the earlier reply, which the tests use to change the
  // server's behaviour midway. The function is copied into the handler, but anything it captured
  // by reference must outlive the requests.
  void scriptHistory(std::function<Json(const RecordedRequest&)> reply) {
    server->on("GET", kHistory, [reply](const RecordedRequest& r) { return ScriptedReply::plain(reply(r)); });
  }

  // Returns once isLoading is false, whether the load succeeded or failed, so the caller has to
  // check error itself.
  std::unique_ptr<AttemptListNotifier> loaded(AttemptListKey key) {
    auto notifier = std::make_unique<AttemptListNotifier>(std::move(key), attempts);
    test::waitUntil([&] { return !notifier->state().isLoading; });
    return notifier;
  }

  std::shared_ptr<AttemptsService> attempts;
};

TEST_F(AttemptListNotifierTest, ChapterListOutcomes) {
  struct Case {
    const char* name;
    Json reply;
    QStringList ids;
    bool failed;
  };
  const AttemptListKey key{AttemptItemKind::chapter, "s1", "c1", "数据结构"};
  // The first reply lists the older attempt first, so {"new", "old"} can only come from sorting.
  // In the last case the key's id is c1: the attempt tagged c2 is dropped although its name
  // matches, while the one with an empty id is kept. A single non-map element fails the whole
  // list, including the valid attempt beside it.
  const std::vector<Case> cases = {
      {"newest first",
       accepted(Json::array({attempt("old", "数据结构", "2024-01-01T08:00:00"),
                             attempt("new", "数据结构", "2024-03-01T08:00:00")})),
       {"new", "old"}, false},
      {"null data is an empty list", accepted(nullptr), {}, false},
      {"a refused request is an error, not an empty list", Json{{"success", false}, {"msg", "服务繁忙"}}, {}, true},
      {"an element that is not a map fails the list", accepted(Json::array({attempt("a", "数据结构", "2024-01-01"), 5})),
       {}, true},
      {"another chapter of the same name is not listed",
       accepted(Json::array({attempt("mine", "数据结构", "2024-01-01", "c1"),
                             attempt("other", "数据结构", "2024-02-01", "c2"),
                             attempt("legacy", "数据结构", "2024-01-02", "")})),
       {"legacy", "mine"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scriptHistory([reply = c.reply](const RecordedRequest&) { return reply; });
    auto notifier = loaded(key);
    EXPECT_EQ(idsOf(notifier->state()), c.ids);
    EXPECT_EQ(notifier->state().error.has_value(), c.failed);
  }
  // Requests pile up over the loop, and back() is the last one; the cases share one key, so it
  // stands for them. Reading the name fully decoded keeps the check independent of its
  // percent-encoding.
  const auto request = server->requests(kHistory).back();
  EXPECT_EQ(request.query.queryItemValue("type"), QStringLiteral("chapter"));
  EXPECT_EQ(request.query.queryItemValue("name", QUrl::FullyDecoded), QStringLiteral("数据结构"));
}

TEST_F(AttemptListNotifierTest, KnowledgePointScoresAreRecountedFromTheirAnswers) {
  // The detail replies below hold five answers, and that count replaces the part before the slash:
  // "3/20" becomes "5/20". Where no total can be read, as in "0" and "3/x", it becomes "5/0".
  scriptHistory([](const RecordedRequest&) {
    return accepted(Json::array({attempt("a", "二叉树", "2024-01-03", "", "3/20"),
                                 attempt("b", "二叉树", "2024-01-02", "", "0"),
                                 attempt("c", "二叉树", "2024-01-01", "", "3/x"),
                                 attempt("broken", "二叉树", "2023-12-01", "", "2/9")}));
  });
  const Json fiveAnswers = Json::array({1, 2, 3, 4, 5});
  for (const char* id : {"a", "b", "c"}) {
    server->on("GET", QStringLiteral("/v1/exams/detail-optimized/") + id, [fiveAnswers](const RecordedRequest&) {
      return ScriptedReply::plain(Json{{"success", true}, {"answers", fiveAnswers}});
    });
  }
  // With its detail refused there is nothing to count, so this attempt stays in the list with the
  // score it came with, "2/9".
  server->on("GET", "/v1/exams/detail-optimized/broken",
             [](const RecordedRequest&) { return ScriptedReply::plain(Json{{"success", false}}); });
  auto notifier = loaded({AttemptItemKind::knowledgePoint, "s1", "k1", "二叉树"});
  QStringList scores;
  for (const auto& e : notifier->state().exams) scores << e.score;
  EXPECT_EQ(scores, (QStringList{"5/20", "5/0", "5/0", "2/9"}));
  EXPECT_EQ(server->requests(kHistory).front().query.queryItemValue("type"), QStringLiteral("kp"));
}

TEST_F(AttemptListNotifierTest, PaperFallsBackToTheWideListOnlyWhenNothingMatches) {
  const AttemptListKey key{AttemptItemKind::paper, "s1", "p1", "2023年上半年 综合知识"};
  // The named request finds attempts, but of another paper; the wide one holds ours under a spaced name.
  scriptHistory([](const RecordedRequest& r) {
    // The presence of a name parameter tells the two requests apart. Paper p9 does not match the
    // key, so this reply leads to the second, wide request.
    if (r.query.hasQueryItem("name")) return accepted(Json::array({attempt("x", "2022年 案例", "2024-01-01", "p9")}));
    // Here "z" matches by paper id despite its other name, and "y" matches by name although the
    // space is missing and a bracketed note follows. "w" matches neither way. The "junk" element
    // is skipped, whereas a non-map element in a chapter list is an error. Sorting then puts "z"
    // (March) before "y" (February).
    return accepted(Json::array({attempt("y", "2023年上半年综合知识（数据源2不一定准）", "2024-02-01"), "junk",
                                 attempt("z", "renamed", "2024-03-01", "p1"), attempt("w", "other", "2024-04-01")}));
  });
  auto notifier = loaded(key);
  EXPECT_EQ(idsOf(notifier->state()), (QStringList{"z", "y"}));
  const auto requests = server->requests(kHistory);
  // Must stop the test on a wrong count, since requests[1] is read next.
  ASSERT_EQ(requests.size(), 2);
  EXPECT_FALSE(requests[1].query.hasQueryItem("name"));
  EXPECT_EQ(requests[1].query.queryItemValue("limit"), QStringLiteral("200"));

  server->clearRequests();
  scriptHistory([](const RecordedRequest&) { return accepted(Json::array({attempt("z", "renamed", "2024-03-01", "p1")})); });
  auto direct = loaded(key);
  EXPECT_EQ(idsOf(direct->state()), QStringList{"z"});
  EXPECT_EQ(server->requests(kHistory).size(), 1) << "a match in the first reply needs no second request";

  server->clearRequests();
  scriptHistory([](const RecordedRequest&) { return Json{{"success", false}}; });
  auto refused = loaded(key);
  EXPECT_TRUE(refused->state().error.has_value()) << "a refused list is shown as an error";
}

TEST_F(AttemptListNotifierTest, PaperLoadsShareOneRun) {
  // The attempt carries the key's paper id, so a load is satisfied by its first reply. Without
  // that match the wide request would follow, and the count of 1 below would fail even for a
  // shared run.
  scriptHistory([](const RecordedRequest&) { return accepted(Json::array({attempt("z", "p", "2024-03-01", "p1")})); });
  auto notifier = loaded({AttemptItemKind::paper, "s1", "p1", "p"});
  server->clearRequests();
  // Both loads are started before either is waited for, so the second finds the first still
  // running. Waiting in between would exercise two separate loads instead.
  auto first = notifier->loadExams();
  auto second = notifier->loadExams();
  test::waitFor(std::move(first));
  test::waitFor(std::move(second));
  EXPECT_EQ(server->requests(kHistory).size(), 1);
}

TEST_F(AttemptListNotifierTest, DeletionRefusedKeepsTheListAndAcceptedReloadsIt) {
  // Captured by reference, so changing it later alters what the next history request returns
  // without scripting the path again.
  int listed = 2;
  scriptHistory([&listed](const RecordedRequest&) {
    Json list = Json::array();
    for (int i = 0; i < listed; ++i) list.push_back(attempt(std::to_string(i).c_str(), "章", "2024-01-01"));
    return accepted(list);
  });
  auto notifier = loaded({AttemptItemKind::chapter, "s1", "", "章"});
  ASSERT_EQ(notifier->state().exams.size(), 2u);

  server->on("POST", "/v1/exams/exam/delete",
             [](const RecordedRequest&) { return ScriptedReply::plain(Json{{"success", false}}); });
  test::waitFor(notifier->deleteExam("0"));
  EXPECT_EQ(notifier->state().error, QStringLiteral("删除失败"));
  EXPECT_EQ(notifier->state().exams.size(), 2u);

  // Lowered before the accepted deletion, because a reload reads this value and would bring both
  // rows back if it were still 2. The row left over has id "0" again, as the loop counts from
  // zero, so the check compares the number of rows and not their ids.
  listed = 1;
  server->on("POST", "/v1/exams/exam/delete",
             [](const RecordedRequest&) { return ScriptedReply::plain(Json{{"success", true}}); });
  test::waitFor(notifier->deleteExam("0"));
  // The error left by the refused attempt has to be gone after the successful one.
  EXPECT_FALSE(notifier->state().error.has_value());
  EXPECT_EQ(notifier->state().exams.size(), 1u);
}

}  // namespace
}  // namespace pellbrook
