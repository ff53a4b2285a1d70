#include <gtest/gtest.h>

#include "data/api/reply_reading.h"
#include "support/api_service.h"
#include "data/areas/home_stats/home_stats_service.h"
#include "support/dev_server_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

class HomeRoutesTest : public test::DevServerTest {
 protected:
  int doneCount(const char* subjectId) {
    StatsApiService stats(*client);
    return readDoneCount(test::waitFor(stats.getHomeStats(QString::fromLatin1(subjectId))).data);
  }
  void answer(const char* id, const char* questionId, int result) {
    AnswerApiService answers(*client);
    Json body{{"id", id}, {"questionId", questionId}, {"subjectId", "sub-rs"}, {"examId", "home-e1"},
              {"result", result}, {"content", "A"}};
    ASSERT_EQ(test::waitFor(answers.create(body)).data["success"], true);
  }
};

TEST_F(HomeRoutesTest, TheDoneCountFollowsTheAnswersOfTheSubject) {
  signInGuest("device-home");
  ExamApiService exams(*client);
  Json exam{{"examId", "home-e1"}, {"subjectId", "sub-rs"}, {"objectName", "第一章"}, {"totalQuestions", 3},
            {"action", "chapter"}};
  ASSERT_EQ(test::waitFor(exams.create(exam)).data["success"], true);
  EXPECT_EQ(doneCount("sub-rs"), 0);
  answer("a1", "q0001", 1);
  answer("a2", "q0002", 0);
  answer("a3", "q0002", 1);  // the same question again counts once
  EXPECT_EQ(doneCount("sub-rs"), 2);
  EXPECT_EQ(doneCount("sub-wg"), 0);
  // Without a subject the server refuses.
  StatsApiService stats(*client);
  EXPECT_EQ(test::waitFor(stats.getHomeStats(QString())).data["success"], false);
}

// Messages come from what the account did (see the message routes' tests):
// a new account has none, so its badge shows nothing.
TEST_F(HomeRoutesTest, ANewAccountStartsWithoutMessages) {
  signInGuest("device-home");
  MessageApiService messages(*client);
  EXPECT_EQ(countOrZero(test::waitFor(messages.getUnreadMessageCount()).data, "count"), 0);
}

}  // namespace
}  // namespace pellbrook
