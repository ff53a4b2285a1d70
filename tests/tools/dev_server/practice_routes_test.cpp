/*
 * Drives the dev server's exam, answer, history, favourite, daily and statistics routes through
 * the app's API service classes and checks the replies. Most tests follow one path: sign in,
 * create an exam, attach answers to it by examId, then read the records back through other routes.
 * The fixture's api is null until a sign-in builds it over the shared client, so a sign-in comes
 * before any helper. Signing in again mid-test switches the user while the server keeps its
 * records, which is how the tests check that one user's data stays apart from another's.
 */
#include <gtest/gtest.h>

#include "support/api_service.h"
#include "support/dev_server_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

// Helpers return the reply body whole, so a test can check a refusal ("success" false) as easily
// as a success.
class PracticeRoutesTest : public test::DevServerTest {
 protected:
  void signIn(const char* device) {
    signInGuest(device);
    api = std::make_unique<ApiService>(*client);
  }

  // The start time, objectId and stored question list are the same for every exam made here; tests
  // tell exams apart by id, action, name and total only.
  Json createExam(const char* id, const char* action, const char* name, int total) {
    Json body{{"examId", id}, {"subjectId", "s1"}, {"objectName", name}, {"totalQuestions", total},
              {"startTime", "2026-01-01T08:00:00.000"}, {"doSeri", R"({"version":"1.0","questionIds":["q1","q2"],"currentIndex":0})"},
              {"action", action}, {"objectId", "c1"}, {"testpaperId", "c1"}};
    return test::waitFor(api->exam.create(body)).data;
  }

  // A result of 1 counts as right: one such answer in a set of 10 gives the score "1/10" in the
  // history test.
  Json answer(const char* id, const char* examId, const char* questionId, int result) {
    AnswerApiService answers(*client);
    Json body{{"id", id}, {"questionId", questionId}, {"subjectId", "s1"}, {"testpaperId", ""}, {"chapterId", "c1"},
              {"knowledgePointId", nullptr}, {"examId", examId}, {"result", result}, {"content", "A"}};
    // Waiting here finishes the request while the local service still exists.
    return test::waitFor(answers.create(body)).data;
  }

  std::unique_ptr<ApiService> api;
};

TEST_F(PracticeRoutesTest, RecordsAnswersAndProgressAreKeptPerUser) {
  signIn("device-1");
  ASSERT_EQ(createExam("e1", "chapter", "第一章", 2)["success"], true);
  EXPECT_EQ(createExam("e1", "chapter", "第一章", 2)["success"], true);  // a repeated creation is harmless
  ASSERT_EQ(answer("a1", "e1", "q1", 0)["success"], true);
  ASSERT_EQ(answer("a1", "e1", "q1", 0)["success"], true);  // sent again under its id: kept once
  ASSERT_EQ(answer("a2", "e1", "q2", 1)["success"], true);
  // An answer has to belong to an exam the server knows, so this one is refused and must not show
  // up in the count below.
  EXPECT_EQ(answer("a3", "missing", "q2", 1)["success"], false);

  // A JSON string holding JSON text, not an object: the server hands it back unparsed under
  // "questionIds". Its currentIndex is 1 where creation sent 0, so the comparison below proves
  // that the update replaced the first text.
  const Json doSeri = R"({"version":"1.0","questionIds":["q1","q2"],"currentIndex":1})";
  ASSERT_EQ(test::waitFor(api->exam.updateProgress(doSeri, QStringLiteral("e1"))).data["success"], true);
  const Json detail = test::waitFor(api->exam.detailOptimized(QStringLiteral("e1"))).data;
  ASSERT_EQ(detail["success"], true) << detail.dump();
  EXPECT_EQ(detail["exam"]["id"], "e1");
  EXPECT_EQ(detail["exam"]["questionIds"], doSeri);
  // Four sends leave two answers: a1 went twice under one id and a3 was refused. The size is
  // asserted first because the next lines index into the array.
  ASSERT_EQ(detail["answers"].size(), 2u);
  EXPECT_EQ(detail["answers"][0]["id"], "a1");
  // The answer helper sends no useTime, yet the detail must still carry it as a string.
  EXPECT_TRUE(detail["answers"][1]["useTime"].is_string());
  EXPECT_EQ(test::waitFor(api->exam.detailOptimized(QStringLiteral("nope"))).data["success"], false);

  // Another user sees none of it.
  signIn("device-2");
  EXPECT_EQ(test::waitFor(api->exam.detailOptimized(QStringLiteral("e1"))).data["success"], false);
  EXPECT_TRUE(test::waitFor(api->stats.getExamHistoryFiltered("s1", "chapter")).data["data"].empty());

  // State outlives the server process.
  signIn("device-1");
  // After the restart the exam and both answers can only come from what the server had stored.
  startServer();
  signIn("device-1");
  EXPECT_EQ(test::waitFor(api->exam.detailOptimized(QStringLiteral("e1"))).data["answers"].size(), 2u);
}

// A route keeps only as much as the app ever sends it; a larger body is
// refused before it is read (the client sees 413), and nothing is stored.
TEST_F(PracticeRoutesTest, StoredBodiesAreLimitedToWhatTheRouteNeeds) {
  signIn("device-1");
  // Turns either outcome into a number, since the client throws ApiError for a refused request. An
  // error without an HTTP status becomes -1, which matches neither 200 nor 413, so a failed
  // connection cannot pass for a refusal.
  const auto status = [](auto task) {
    try {
      return test::waitFor(std::move(task)).statusCode;
    } catch (const ApiError& error) {
      return error.statusCode().value_or(-1);
    }
  };
  const auto record = [](const std::string& doSeri) {
    return Json{{"examId", "big"}, {"subjectId", "s1"}, {"objectName", "n"}, {"totalQuestions", 1},
                {"doSeri", doSeri}, {"action", "chapter"}};
  };
  // 20,000 question ids in the order a set keeps them fit; 31 MB do not.
  std::string ids;
  // Each entry is 11 characters long, such as "q-100000" with its quotes and comma, so the text
  // comes to 132,000 bytes.
  for (int i = 0; i < 12000; ++i) ids += "\"q-" + std::to_string(100000 + i) + "\",";
  EXPECT_EQ(status(api->exam.create(record(ids))), 200);
  // 1500 * 1024 is 1,536,000 bytes, over the limit for creating an exam and, on the next line, for
  // updating its progress.
  EXPECT_EQ(status(api->exam.create(record(std::string(1500 * 1024, 'x')))), 413);
  EXPECT_EQ(status(api->exam.updateProgress(std::string(1500 * 1024, 'x'), QStringLiteral("big"))), 413);

  AnswerApiService answers(*client);
  const auto essay = [](std::size_t bytes) {
    return Json{{"id", "a-big"}, {"questionId", "q1"}, {"examId", "big"}, {"result", 0},
                {"content", std::string(bytes, 'x')}};
  };
  // The answer route's limit lies between the two sizes tried: 307,200 bytes are refused and
  // 20,480 are taken. Both use the id a-big, so the refused attempt must not stand in the way of
  // the later one.
  EXPECT_EQ(status(answers.create(essay(300 * 1024))), 413);
  EXPECT_EQ(status(answers.create(essay(20 * 1024))), 200);
  // A form-sized route refuses what only a record could need.
  EXPECT_EQ(status(api->exam.deleteExam(QString(64 * 1024, QLatin1Char('x')))), 413);
}

TEST_F(PracticeRoutesTest, HistoryIsFilteredNewestFirstAndDeletable) {
  signIn("device-1");
  // All four share one start time, so the order expected below cannot come from that field.
  createExam("c-old", "chapter", "第一章", 10);
  createExam("k1", "knowledgepoint", "知识点", 5);
  createExam("c-new", "chapter", "第一章", 10);
  createExam("c-other", "chapter", "第二章", 10);
  answer("x1", "c-new", "q1", 1);

  // The name narrows the chapter history to two sets: c-other has another name and k1 another
  // action.
  const StatsApiService::HistoryFilter firstChapter{.limit = std::nullopt, .name = QStringLiteral("第一章")};
  const Json chapter = test::waitFor(api->stats.getExamHistoryFiltered("s1", "chapter", firstChapter)).data;
  ASSERT_EQ(chapter["success"], true) << chapter.dump();
  ASSERT_EQ(chapter["data"].size(), 2u);
  EXPECT_EQ(chapter["data"][0]["Id"], "c-new");
  EXPECT_EQ(chapter["data"][0]["Score"], "1/10");
  EXPECT_EQ(chapter["data"][1]["Id"], "c-old");
  // The history is asked for "kp" although the exam was created with the action "knowledgepoint";
  // the server has to match the two.
  EXPECT_EQ(test::waitFor(api->stats.getExamHistoryFiltered("s1", "kp")).data["data"][0]["Id"], "k1");
  EXPECT_EQ(test::waitFor(api->stats.getExamHistoryFiltered("s1", "chapter", {.limit = 1, .name = std::nullopt})).data["data"].size(), 1u);
  // The history by subject ignores the action, so k1 is counted with the three chapter sets.
  EXPECT_EQ(test::waitFor(api->exam.getExamHistoryBySubject("s1")).data["data"].size(), 4u);

  ASSERT_EQ(test::waitFor(api->exam.deleteExam("c-new")).data["success"], true);
  // Deleting twice is reported as a failure, and the filtered history then holds c-old alone.
  EXPECT_EQ(test::waitFor(api->exam.deleteExam("c-new")).data["success"], false);
  EXPECT_EQ(test::waitFor(api->stats.getExamHistoryFiltered("s1", "chapter", firstChapter)).data["data"].size(), 1u);
}

TEST_F(PracticeRoutesTest, FavouritesWrongMarksAndDailyCompletion) {
  signIn("device-1");
  // Each toggle flips the state and reports the new one: q1 goes on and off again, q2 stays on, so
  // the list holds q2 alone.
  EXPECT_EQ(test::waitFor(api->favorite.toggle("c1", "", "q1", "s1")).data["isFavorited"], true);
  EXPECT_EQ(test::waitFor(api->favorite.toggle("c1", "", "q2", "s1")).data["isFavorited"], true);
  EXPECT_EQ(test::waitFor(api->favorite.toggle("c1", "", "q1", "s1")).data["isFavorited"], false);
  EXPECT_EQ(test::waitFor(api->favorite.list("s1")).data["questionIds"], Json({"q2"}));
  // Clearing succeeds even though q1 has no answer yet in this test.
  EXPECT_EQ(test::waitFor(api->user.clearState("q1")).data["success"], true);

  DailyPracticeApiService daily(*client);
  createExam("d-exam", "daily", "每日打卡", 2);
  answer("d1", "d-exam", "q1", 1);
  // One of two questions is answered, so the call succeeds without completing the day. It must not
  // use up the first completion either, which is still expected below.
  const Json early = test::waitFor(daily.complete("day-1", "d-exam")).data;
  ASSERT_EQ(early["success"], true) << early.dump();
  EXPECT_EQ(early["data"]["completed"], false);
  answer("d2", "d-exam", "q2", 2);
  const Json done = test::waitFor(daily.complete("day-1", "d-exam")).data;
  EXPECT_EQ(done["data"]["completed"], true);
  EXPECT_EQ(done["data"]["firstCompletion"], true);
  // Both answers count towards completion, but only the one with result 1 counts as right; result
  // 2 does not.
  EXPECT_EQ(done["data"]["objectiveRightCount"], 1);
  EXPECT_EQ(test::waitFor(daily.complete("day-1", "d-exam")).data["data"]["firstCompletion"], false);
  EXPECT_EQ(test::waitFor(daily.complete("day-1", "unknown")).data["success"], false);
}

// The notes a data reset counts are the comments "我的笔记" lists: the
// user's own, of every subject, not another user's.
TEST_F(PracticeRoutesTest, DataStatsCountTheCommentsMyCommentsLists) {
  const auto signInMember = [&](const char* phone) {
    registerAccount(QString::fromLatin1(phone), QStringLiteral("secret123"));
    keepTokens(login(QString::fromLatin1(phone), QStringLiteral("secret123")), false);
    api = std::make_unique<ApiService>(*client);
  };
  // A failed assertion in here leaves the lambda, not the test, so the counts below would then
  // fail as well.
  const auto comment = [&](const char* text, const char* questionId, const char* subjectId) {
    const Json reply = test::waitFor(api->comment.create(QString::fromUtf8(text), QString::fromLatin1(questionId),
                                                         QString::fromLatin1(subjectId), QString())).data;
    ASSERT_EQ(reply["success"], true) << reply.dump();
  };
  // This member's comment makes three on the server, so a count over all users would give 3
  // instead of the expected 2.
  signInMember("13800000001");
  comment("别人写下的一条笔记", "q1", "s1");
  signInMember("13800000002");
  comment("第一条自己的笔记", "q1", "s1");
  comment("第二条自己的笔记", "q2", "s2");

  const Json mine = test::waitFor(api->comment.getMyComments(QString())).data;
  ASSERT_EQ(mine["success"], true) << mine.dump();
  ASSERT_EQ(mine["data"].size(), 2u);
  const Json stats = test::waitFor(api->user.getDataStats()).data;
  ASSERT_EQ(stats["success"], true) << stats.dump();
  EXPECT_EQ(stats["data"]["commentCount"], 2);
}

TEST_F(PracticeRoutesTest, DataStatsCountTheUsersRecordsAndAResetClearsOnlyThem) {
  // This user's single answer is there to survive the reset made by the other user at the end.
  signIn("device-2");
  createExam("other", "chapter", "第一章", 2);
  answer("o1", "other", "q1", 1);

  signIn("device-1");
  createExam("e1", "chapter", "第一章", 2);
  createExam("e2", "chapter", "第二章", 2);
  answer("a1", "e1", "q1", 0);
  answer("a2", "e1", "q2", 1);
  answer("a3", "e2", "q1", 1);
  test::waitFor(api->favorite.toggle("c1", "", "q1", "s1"));
  test::waitFor(api->favorite.toggle("c1", "", "q9", "s2"));

  const Json stats = test::waitFor(api->user.getDataStats()).data;
  ASSERT_EQ(stats["success"], true) << stats.dump();
  // The whole object is compared, so a missing or additional counter fails too. The three answers
  // span two exams, with q1 answered in both and counted twice, and the two favourites span two
  // subjects.
  EXPECT_EQ(stats["data"], (Json{{"answerCount", 3}, {"examCount", 2}, {"commentCount", 0}, {"favoriteCount", 2}}));

  ASSERT_EQ(test::waitFor(api->user.resetData()).data["success"], true);
  const Json after = test::waitFor(api->user.getDataStats()).data["data"];
  EXPECT_EQ(after, (Json{{"answerCount", 0}, {"examCount", 0}, {"commentCount", 0}, {"favoriteCount", 0}}));
  // The exam itself must be gone, not just its count.
  EXPECT_EQ(test::waitFor(api->exam.detailOptimized(QStringLiteral("e1"))).data["success"], false);

  // The other user's records stay.
  signIn("device-2");
  EXPECT_EQ(test::waitFor(api->user.getDataStats()).data["data"]["answerCount"], 1);
}

}  // namespace
}  // namespace pellbrook
