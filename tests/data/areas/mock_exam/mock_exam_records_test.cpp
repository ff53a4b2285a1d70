/*
 * Checks what is sent and shown once a mock exam is over. A sample submission is turned into the
 * request body and compared by key order and by value, since the server's format fixes both.
 * Answer matching is tested on key strings, and the result figures and the answer card are worked
 * out from a paper's question ids and the recorded answers. The functions tested take plain
 * values, so no server or storage is needed.
 */
#include "data/areas/mock_exam/mock_exam_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/json.h"

namespace pellbrook {
namespace {

// Three questions with two answers, so q3 stays open. The second answer has null strings for its
// chapter and knowledge point, and the times carry milliseconds to exercise the rounding of the
// duration.
MockExamSubmission submission() {
  MockExamSubmission s;
  s.examId = QStringLiteral("e-1");
  s.subjectId = QStringLiteral("s1");
  s.startTime = QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0, 250));
  s.endTime = QDateTime(QDate(2026, 3, 1), QTime(9, 1, 5, 900));
  s.totalQuestions = 3;
  s.rightCount = 1;
  s.errCount = 1;
  s.questionIds = {QStringLiteral("q1"), QStringLiteral("q2"), QStringLiteral("q3")};
  s.answers = {{QStringLiteral("a1"), QStringLiteral("q1"), QStringLiteral("c1"), QStringLiteral("k1"), 1, QStringLiteral("B")},
               {QStringLiteral("a2"), QStringLiteral("q2"), QString(), QString(), 0, QStringLiteral("AC")}};
  return s;
}

// Lists the keys in the order the object holds them. Comparing two objects directly would not say
// which key is out of place.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

TEST(MockExamSubmissionTest, TheBodyKeepsTheServersKeyOrderWithActionLast) {
  const Json body = mockExamSubmissionBody(submission());
  EXPECT_EQ(keysOf(body), (std::vector<std::string>{"examId", "subjectId", "testpaperId", "objectName", "duration",
                                                     "startTime", "endTime", "totalQuestions", "rightCount", "errCount",
                                                     "questionIds", "examConfig", "answers", "action"}));
  EXPECT_EQ(keysOf(body["answers"][0]),
            (std::vector<std::string>{"id", "questionId", "chapterId", "knowledgePointId", "result", "content"}));
}

TEST(MockExamSubmissionTest, TheBodyCarriesTheExamAsTheServerReadsIt) {
  const Json body = mockExamSubmissionBody(submission());
  struct Case {
    const char* key;
    Json expected;
  };
  // examConfig is a string that contains JSON, so it is compared character by character: its key
  // order, its spacing and the "1.0" all count.
  const Case cases[] = {
      {"examId", "e-1"},
      {"subjectId", "s1"},
      {"testpaperId", ""},
      {"objectName", "模拟考试V2"},
      {"duration", 65},  // 65.65 s, cut to whole seconds
      {"startTime", "2026-03-01T09:00:00.250"},
      {"endTime", "2026-03-01T09:01:05.900"},
      {"totalQuestions", 3},
      {"rightCount", 1},
      {"errCount", 1},
      {"questionIds", Json::array({"q1", "q2", "q3"})},
      {"examConfig", R"({"objectName":"模拟考试V2","action":"mock_exam","doType":0,"isDarkMode":false,"isReciteMode":false,"fontMultiple":1.0})"},
      {"action", "mock_exam"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(body[c.key], c.expected);
  }
  // Json treats 65 and 65.0 as equal, so the comparison above would let a fractional type through.
  EXPECT_TRUE(body["duration"].is_number_integer());
  // The null strings arrive as "" and not as null, and both keys are still sent.
  EXPECT_EQ(body["answers"][1], (Json{{"id", "a2"}, {"questionId", "q2"}, {"chapterId", ""}, {"knowledgePointId", ""},
                                      {"result", 0}, {"content", "AC"}}));
}

// The key stays in the body with an empty array, instead of being left out or set to null.
TEST(MockExamSubmissionTest, AnExamWithoutAnswersSendsAnEmptyList) {
  MockExamSubmission s = submission();
  s.answers.clear();
  const Json body = mockExamSubmissionBody(s);
  EXPECT_TRUE(body["answers"].is_array());
  EXPECT_TRUE(body["answers"].empty());
}

TEST(MockExamGradingTest, AnAnswerIsRightWhenItPicksExactlyTheRightKeys) {
  struct Case {
    const char* right;
    const char* answer;
    bool matches;
  };
  // The order of keys and the comma do not matter, but a missing or an extra key makes the answer
  // wrong. A question without right keys is not matched even by an empty answer.
  const Case cases[] = {
      {"B", "B", true},     {"B", "A", false},    {"ABC", "CBA", true}, {"ABC", "AB", false},
      {"ABD", "ABCD", false}, {"A,C", "AC", true}, {"", "", false},      {"B", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.right) + " / " + c.answer);
    EXPECT_EQ(answerMatches(QString::fromUtf8(c.right), QString::fromUtf8(c.answer)), c.matches);
  }
  EXPECT_EQ(sortedAnswerKeys(QStringLiteral("DB,A")), QStringLiteral("ABD"));
}

// Sets just the two fields the figures depend on: the question and its result.
AnswerResultRecord answer(const QString& questionId, qint64 result) {
  AnswerResultRecord a;
  a.questionid = questionId;
  a.result = result;
  return a;
}

TEST(MockExamSubmissionTest, AContinuedExamSendsTheTimeSpentAsItsDuration) {
  MockExamSubmission s = submission();
  // The start and end are still 65 seconds apart, so 30 can only come from this field.
  s.durationSeconds = 30;
  EXPECT_EQ(mockExamSubmissionBody(s)["duration"], 30) << "not the hours between its start and its end";
}

TEST(MockExamStatisticsTest, TheFiguresCountThePapersQuestionsAndAnUnansweredOneIsNotRight) {
  struct Case {
    const char* what;
    QStringList paper;
    int totalQuestions;
    std::vector<std::pair<QString, qint64>> answers;
    MockExamStatistics expected;
  };
  // Wrong is the total minus the right ones, so it includes the unanswered: one right of four
  // gives 3 wrong and 3 unanswered, 25 percent. Result 2 counts as answered but not as right. An
  // answer off the paper adds to the total, so q1 open and x right make 1 of 2. An empty exam
  // gives 0.0 instead of a division by zero.
  const Case cases[] = {
      {"no paper, no answers", {}, 0, {}, {0, 0, 0, 0, 0.0}},
      {"a paper of four, none answered", {"q1", "q2", "q3", "q4"}, 4, {}, {4, 0, 4, 4, 0.0}},
      {"one of four answered, right", {"q1", "q2", "q3", "q4"}, 4, {{"q3", 1}}, {4, 1, 3, 3, 25.0}},
      {"three right of four", {"q1", "q2", "q3", "q4"}, 4, {{"q1", 1}, {"q2", 1}, {"q3", 0}, {"q4", 1}}, {4, 3, 1, 0, 75.0}},
      {"a later answer to a question replaces the earlier", {"q1", "q2"}, 2, {{"q1", 0}, {"q1", 1}}, {2, 1, 1, 1, 50.0}},
      {"an essay answer is not right", {"q1", "q2", "q3"}, 3, {{"q1", 1}, {"q2", 2}, {"q3", 0}}, {3, 1, 2, 0, 100.0 / 3}},
      {"no paper named: the answers, and the count the record gives", {}, 29, {{"a", 1}, {"b", 1}, {"c", 1}},
       {29, 3, 26, 26, 300.0 / 29}},
      {"no paper and no count: one item per answer", {}, 0, {{"a", 1}, {"b", 0}}, {2, 1, 1, 0, 50.0}},
      {"an answer off the paper follows it", {"q1"}, 1, {{"x", 1}}, {2, 1, 1, 1, 50.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MockExamResult result;
    result.paper = c.paper;
    result.totalQuestions = c.totalQuestions;
    for (const auto& [id, r] : c.answers) result.answers.push_back(answer(id, r));
    const MockExamStatistics s = mockExamStatistics(result);
    EXPECT_EQ(s.total, c.expected.total);
    EXPECT_EQ(s.correct, c.expected.correct);
    EXPECT_EQ(s.wrong, c.expected.wrong);
    EXPECT_EQ(s.unanswered, c.expected.unanswered);
    EXPECT_DOUBLE_EQ(s.accuracy, c.expected.accuracy);
  }
}

TEST(MockExamStatisticsTest, TheAnswerCardNumbersThePapersQuestionsInPaperOrder) {
  MockExamResult result;
  result.paper = {"q1", "q2", "q3", "q53"};
  // The answers are out of paper order and include one the paper does not list, so the order shown
  // has to come from the paper.
  result.answers = {answer("q53", 1), answer("q2", 0), answer("x", 1)};
  QStringList shown;
  for (const MockExamResultItem& item : mockExamResultItems(result)) {
    // The answer is tested before right() is asked, because an open question has no answer to
    // judge.
    shown << QStringLiteral("%1:%2:%3")
                 .arg(item.number)
                 .arg(item.questionId, item.answer ? (item.right() ? QStringLiteral("right") : QStringLiteral("wrong"))
                                                   : QStringLiteral("none"));
  }
  // Numbers follow the position, not the id: q53 is fourth on the paper and shows 4. The answer
  // off the paper comes after it as number 5.
  EXPECT_EQ(shown, (QStringList{"1:q1:none", "2:q2:wrong", "3:q3:none", "4:q53:right", "5:x:right"}));
}

}  // namespace
}  // namespace pellbrook
