// The dev server's answer totals and AI practice sets, read from its own state.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/api_service.h"
#include "support/dev_server_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace answer_stats_routes_test {

// Each test runs as the guest of device-stats. The counter numbers the attempts e-1, e-2 and so
// on, in the order practise is called, so a test can name one of them later.
class AnswerStatsRoutesTest : public test::DevServerTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the sign-in and the ApiService work on the fixture's
    // client.
    DevServerTest::SetUp();
    signInGuest("device-stats");
    api = std::make_unique<ApiService>(*client);
  }

  // One attempt on sub-rs with the verdicts given for its first questions.
  void practise(const std::vector<std::pair<std::string, int>>& verdicts) {
    const std::string examId = "e-" + std::to_string(++exams);
    Json exam{{"examId", examId},   {"subjectId", "sub-rs"}, {"objectName", "练习"}, {"totalQuestions", 2},
              {"startTime", "2026-01-01T08:00:00.000"}, {"action", "practice_session"}};
    // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
    // and its own expectations fail too.
    ASSERT_EQ(test::waitFor(api->exam.create(exam)).data["success"], true);
    AnswerApiService answers(*client);
    int n = 0;
    // Answers are sent one at a time, each awaited before the next, so the order of the list is
    // the order in which the server gets them. Their ids join attempt and position, as in e-1-3
    // for the third answer of the first attempt.
    for (const auto& [question, result] : verdicts) {
      Json body{{"id", examId + "-" + std::to_string(++n)}, {"questionId", question}, {"subjectId", "sub-rs"},
                {"examId", examId}, {"result", result}, {"content", "A"}};
      ASSERT_EQ(test::waitFor(answers.create(body)).data["success"], true);
    }
  }

  Json totals(const char* subject) { return test::waitFor(api->stats.getHomeStats(subject)).data; }

  Json ids(Json body) { return post(QStringLiteral("/v1/questions/ai-practice-question-ids"), body); }

  std::set<std::string> idSet(const Json& reply) {
    std::set<std::string> out;
    // A reply without questionIds gives an empty set, and a repeated id is kept once, so sizes
    // taken from the set count distinct questions.
    for (const Json& id : reply.value("questionIds", Json::array())) out.insert(id.get<std::string>());
    return out;
  }

  std::unique_ptr<ApiService> api;
  int exams = 0;
};

TEST_F(AnswerStatsRoutesTest, TotalsFollowTheLatestVerdictPerQuestionAndOutliveDeletion) {
  Json none = totals("sub-rs");
  ASSERT_EQ(none["success"], true) << none.dump();
  EXPECT_EQ(none["totalAnswers"], 0);
  practise({{"q0001", 1}, {"q0002", 0}, {"q0003", 0}});
  practise({{"q0003", 1}, {"q0001", 1}});  // answered again: the latest verdict counts
  // Five answers were sent for three questions. The latest verdicts are q0001 = 1, q0002 = 0 and
  // q0003 = 1, hence 3 done, 2 right and 1 wrong; totalAnswers counts questions too, not the five
  // submissions.
  const Json t = totals("sub-rs");
  EXPECT_EQ(t["doneCount"], 3);
  EXPECT_EQ(t["totalAnswers"], 3);
  EXPECT_EQ(t["rightCount"], 2);
  EXPECT_EQ(t["wrongCount"], 1);
  EXPECT_EQ(totals("sub-wg")["doneCount"], 0) << "per subject";

  // The attempt e-2 holds the right answer to q0003. If its deletion took the answers along, q0003
  // would fall back to the 0 from e-1 and rightCount would drop to 1.
  ASSERT_EQ(test::waitFor(api->exam.deleteExam("e-2")).data["success"], true);
  EXPECT_EQ(totals("sub-rs")["rightCount"], 2);

  // Never more answered than the set holds: three questions in a set of two.
  const Json list = test::waitFor(api->stats.getExamHistoryFiltered("sub-rs", "practice_session")).data;
  ASSERT_EQ(list["data"].size(), 1u);
  // Only e-1 is left, with the verdicts 1, 0, 0. One answer is right, so the first 2 is the number
  // answered, capped at the set's size, and not the number right.
  EXPECT_EQ(list["data"][0]["Score"], "2/2");

  EXPECT_EQ(totals("")["success"], false);
}

TEST_F(AnswerStatsRoutesTest, AiSetsFollowTheFilter) {
  // The quantity is an upper limit: asking for 100 returns the 58 there are.
  const Json all = ids(Json{{"subjectId", "sub-rs"}, {"questionState", 0}, {"questionType", -1}, {"questionQuantity", 100}});
  ASSERT_EQ(all["success"], true) << all.dump();
  EXPECT_EQ(all["questionIds"].size(), 58u) << "every question of the subject";

  const Json five = ids(Json{{"subjectId", "sub-rs"}, {"questionState", 0}, {"questionType", 0}, {"questionQuantity", 5}});
  EXPECT_EQ(five["questionIds"].size(), 5u);

  // With room for 50, the 3 returned are all the questions of type 1.
  const Json cases = ids(Json{{"subjectId", "sub-rs"}, {"questionState", 0}, {"questionType", 1}, {"questionQuantity", 50}});
  EXPECT_EQ(cases["questionIds"].size(), 3u);

  // A keyword matches the decoded question text (q0001's title is stored in Base64).
  const Json keyword = ids(Json{{"subjectId", "sub-rs"}, {"keyWord", " 十进制数 5 对应"}, {"questionState", 0},
                                {"questionType", -1}, {"questionQuantity", 50}});
  EXPECT_EQ(idSet(keyword), std::set<std::string>{"q0001"});

  practise({{"q0001", 1}});
  // State 2 selects what the caller has answered and state 1 the rest, so one answer splits the 58
  // into 1 and 57.
  const auto answered = idSet(ids(Json{{"subjectId", "sub-rs"}, {"questionState", 2}, {"questionType", -1},
                                       {"questionQuantity", 100}}));
  EXPECT_EQ(answered, std::set<std::string>{"q0001"});
  const auto open = idSet(ids(Json{{"subjectId", "sub-rs"}, {"questionState", 1}, {"questionType", -1},
                                   {"questionQuantity", 100}}));
  EXPECT_EQ(open.size(), 57u);
  EXPECT_FALSE(open.count("q0001"));

  // One fault per body: a state beyond the 0 to 2 used above, a quantity of zero, and no subject.
  for (const Json& bad : {Json{{"subjectId", "sub-rs"}, {"questionState", 3}, {"questionType", -1}, {"questionQuantity", 5}},
                          Json{{"subjectId", "sub-rs"}, {"questionState", 0}, {"questionType", 0}, {"questionQuantity", 0}},
                          Json{{"questionState", 0}, {"questionType", 0}, {"questionQuantity", 5}}}) {
    SCOPED_TRACE(bad.dump());
    EXPECT_EQ(ids(bad)["success"], false);
  }
}

}  // namespace answer_stats_routes_test
}  // namespace pellbrook
