/*
 * Tests the book of wrong answers that the server keeps for each user. Answers are posted under an
 * exam created beforehand, and the book is then read back page by page or as a total. The first
 * test covers order, paging, clearing and the separation of subjects and users. The second
 * restarts the server with earlier mistakes switched on and checks what the first answer in a
 * subject adds to the book.
 */
#include "routes/wrong_answer_routes.h"

#include <gtest/gtest.h>

#include "support/api_service.h"
#include "support/dev_server_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

class WrongAnswerRoutesTest : public test::DevServerTest {
 protected:
  void SetUp() override {
    // The base SetUp comes first, since the sign-in and both services need the running server and
    // its client. The exam follows the sign-in and gives the answers below their examId.
    DevServerTest::SetUp();
    signInGuest("device-1");
    api = std::make_unique<ApiService>(*client);
    answers = std::make_unique<AnswerApiService>(*client);
    const Json exam{{"examId", "e1"}, {"subjectId", "sub-rs"}, {"objectName", "练习"}, {"totalQuestions", 30},
                    {"startTime", "2026-01-01T08:00:00.000"}, {"action", "practice_session"}};
    ASSERT_EQ(test::waitFor(api->exam.create(exam)).data["success"], true);
  }

  // A result of 0 is a wrong answer and 1 a right one. The counter makes every record id
  // different, such as "a-q0003-3" and later "a-q0003-27", so a question can be answered twice. A
  // failed ASSERT leaves only this helper; the test itself goes on.
  void answer(const QString& questionId, int result) {
    const Json body{{"id", ("a-" + questionId + "-" + QString::number(++answers_)).toStdString()},
                    {"questionId", questionId.toStdString()}, {"subjectId", "sub-rs"}, {"examId", "e1"},
                    {"result", result}, {"content", "A"}};
    ASSERT_EQ(test::waitFor(answers->create(body)).data["success"], true);
  }

  // One page of the book, as ids.
  QStringList page(int index, const QString& subject = QStringLiteral("sub-rs")) {
    // Pages count from 0. The reply is for whichever user the client is signed in as at the time
    // of the call.
    const Json reply = test::waitFor(answers->wrongQuestions(subject, index)).data;
    EXPECT_EQ(reply["success"], true) << reply.dump();
    QStringList ids;
    for (const Json& e : reply["data"]["wrongQuestions"]) ids << QString::fromStdString(e["questionId"].get<std::string>());
    return ids;
  }

  std::unique_ptr<ApiService> api;
  std::unique_ptr<AnswerApiService> answers;
  int answers_ = 0;
};

TEST_F(WrongAnswerRoutesTest, WrongAnswersStayInTheBookUntilClearedAndArePagedLatestFirst) {
  // The number is padded to four digits: 7 becomes q0007.
  for (int i = 1; i <= 25; ++i) answer(QStringLiteral("q%1").arg(i, 4, 10, QLatin1Char('0')), 0);
  // The answer is posted with subject sub-rs, yet it is expected in the book of sub-wg below: the
  // question's own subject decides.
  answer(QStringLiteral("q0059"), 0);  // another subject's question
  answer(QStringLiteral("q0003"), 1);  // right later: still in the book
  ASSERT_EQ(test::waitFor(api->user.clearState(QStringLiteral("q0004"))).data["success"], true);

  const QStringList first = page(0);
  // 25 wrong answers less the cleared q0004 leave 24, so the first page is full with 20 and the
  // second holds 4.
  ASSERT_EQ(first.size(), 20);
  // q0003 was answered again after q0025, but rightly, and a right answer does not move a question
  // to the front.
  EXPECT_EQ(first.front(), QStringLiteral("q0025"));
  EXPECT_TRUE(first.contains(QStringLiteral("q0003")) || page(1).contains(QStringLiteral("q0003")));
  const QStringList second = page(1);
  EXPECT_EQ(second.size(), 4);
  EXPECT_EQ(second.back(), QStringLiteral("q0001"));
  EXPECT_FALSE(first.contains(QStringLiteral("q0004")) || second.contains(QStringLiteral("q0004")));
  EXPECT_TRUE(page(2).isEmpty());
  // The total counts the subject's whole book, not the page it comes with.
  EXPECT_EQ(test::waitFor(answers->wrongQuestions(QStringLiteral("sub-rs"))).data["data"]["total"], 24);
  EXPECT_EQ(page(0, QStringLiteral("sub-wg")), QStringList{"q0059"});

  // Another user's book is their own; a reset empties the caller's.
  signInGuest("device-2");
  EXPECT_TRUE(page(0).isEmpty());
  signInGuest("device-1");
  ASSERT_EQ(test::waitFor(api->user.resetData()).data["success"], true);
  EXPECT_TRUE(page(0).isEmpty());
}

// With earlier mistakes on (as the dev server runs for people): a short
// practice leaves enough in the book for a review session, the earlier ones
// choice questions of the subject never answered, added once per subject.
TEST_F(WrongAnswerRoutesTest, AFirstAnswerInASubjectBringsItsEarlierMistakes) {
  // Set before startServer(), so that the server starts with it. The services are then rebuilt on
  // the client as it is after the restart and sign-in.
  earlierMistakes = true;
  startServer();
  signInGuest("device-3");
  api = std::make_unique<ApiService>(*client);
  answers = std::make_unique<AnswerApiService>(*client);
  const Json exam{{"examId", "e2"}, {"subjectId", "sub-rs"}, {"objectName", "练习"}, {"totalQuestions", 30},
                  {"startTime", "2026-01-01T08:00:00.000"}, {"action", "practice_session"}};
  ASSERT_EQ(test::waitFor(api->exam.create(exam)).data["success"], true);
  const auto answerIn = [&](const char* questionId, int result) {
    const Json body{{"id", "b-" + std::to_string(++answers_)}, {"questionId", questionId}, {"subjectId", "sub-rs"},
                    {"examId", "e2"}, {"result", result}, {"content", "A"}};
    ASSERT_EQ(test::waitFor(answers->create(body)).data["success"], true);
  };
  const auto total = [&] {
    return test::waitFor(answers->wrongQuestions(QStringLiteral("sub-rs"))).data["data"]["total"].get<int>();
  };
  answerIn("q0001", 1);
  answerIn("q0002", 0);
  answerIn("q0003", 0);
  const int kept = total();
  // Three answers were given but only two were wrong, so the user's own share is 2.
  EXPECT_EQ(kept, devserver::DevServer::kEarlierMistakes + 2) << "a review session's worth, and the user's own two";
  QStringList book = page(0);
  // One page may not hold the whole book, so further pages are added until the list is as long as
  // the total.
  for (int index = 1; book.size() < kept; ++index) book += page(index);
  for (const QString& id : book) {
    SCOPED_TRACE(id.toStdString());
    // The type and subject are read from the bank itself, not from the server's reply, so the
    // check does not lean on the route under test.
    const Json row = devServer->seedBank().rows("SELECT subjectid, type FROM Question WHERE id = ?", {id.toStdString()});
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0]["subjectid"], "sub-rs");
    EXPECT_LE(row[0]["type"].get<int>(), 1) << "a choice question";
  }
  EXPECT_FALSE(book.contains(QStringLiteral("q0001"))) << "answered right: no mistake of the user's";
  EXPECT_EQ(book.mid(0, 2), (QStringList{"q0003", "q0002"})) << "the user's own mistakes, latest first";

  // Once per subject: a cleared earlier mistake stays cleared; another subject gets its own.
  ASSERT_EQ(test::waitFor(api->user.clearState(book.last())).data["success"], true);
  answerIn("q0004", 0);
  // One entry cleared and one new mistake cancel out; a second round of earlier mistakes would
  // push the total above kept.
  EXPECT_EQ(total(), kept);
  EXPECT_TRUE(page(0, QStringLiteral("sub-wg")).isEmpty());
  // A right answer is enough to bring a subject's earlier mistakes. It adds none of its own, so
  // the total is exactly kEarlierMistakes.
  answerIn("q0059", 1);
  EXPECT_EQ(test::waitFor(answers->wrongQuestions(QStringLiteral("sub-wg"))).data["data"]["total"].get<int>(),
            devserver::DevServer::kEarlierMistakes);
}

}  // namespace
}  // namespace pellbrook
