/*
 * Turns loosely typed practice data into numbers and checks each step of the way. Verdicts come
 * from JSON and counts from "answered/total" texts; both feed a summary per attempt, and summaries
 * add up to totals with an accuracy text. The last two tests cover the exchange with the server:
 * filter choices becoming a request, and question ids read from the reply. The tests are tables of
 * cases and keep no state between them.
 */
#include "data/areas/ai_practice/ai_practice_stats.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/json/json.h"
#include "data/areas/ai_practice/ai_practice_request.h"

namespace pellbrook {
namespace ai_practice_stats_test {

TEST(AiPracticeStats, LooseValuesAndResults) {
  struct Case {
    const char* name;
    Json answer;
    qint64 result;
  };
  const std::vector<Case> cases = {
      {"number 1", Json{{"result", 1}}, 1},      {"text 1", Json{{"result", "1"}}, 1},
      {"real 1.0", Json{{"result", 1.0}}, 1},    {"real 1.9 is cut", Json{{"result", 1.9}}, 1},
      {"2", Json{{"result", 2}}, 2},             {"null", Json{{"result", nullptr}}, 0},
      {"missing", Json::object(), 0},            {"a list", Json::array({1}), 0},
      {"a text", Json("1"), 0},                  {"nothing", Json(), 0},
      {"a text that is no number", Json{{"result", "yes"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseResult(c.answer), c.result);
  }
  // Anything but an object becomes an empty object, so a key lookup on the result needs no type
  // check first.
  EXPECT_EQ(extractMap(Json::array()), Json::object());
  EXPECT_EQ(extractMap(Json{{"a", 1}}), (Json{{"a", 1}}));
  EXPECT_EQ(toInt(Json(" 30 ")), 30);
  // Cutting goes towards zero; rounding down would give -3.
  EXPECT_EQ(toInt(Json(-2.7)), -2);
}

TEST(AiPracticeStats, ScoreTexts) {
  struct Case {
    const char* score;
    qint64 answered;
    qint64 total;
  };
  // The two halves are read separately: "a/5" has no usable answered count but still a total of 5.
  // Three parts, as in "3/4/5", void both numbers.
  for (const Case& c : std::vector<Case>{{"7/50", 7, 50}, {"0", 0, 0}, {"a/5", 0, 5}, {"3/4/5", 0, 0}, {"", 0, 0}}) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(parseAnsweredCount(QString::fromUtf8(c.score)), c.answered);
    EXPECT_EQ(parseTotalQuestions(QString::fromUtf8(c.score)), c.total);
  }
}

// The result is taken as Json so that a case can mix numeric and text verdicts.
Json answerTo(const char* question, Json result) { return Json{{"questionId", question}, {"result", std::move(result)}}; }

TEST(AiPracticeStats, DetailCountsDistinctQuestionsWithinTheSet) {
  struct Case {
    const char* name;
    Json detail;
    const char* score;
    AiPracticeHistorySummary expected;
  };
  // Three answered, two of them right, since the text "1" counts like the number.
  const Json three = Json::array({answerTo("q1", 1), answerTo("q2", 0), answerTo("q3", "1")});
  // Expected values are answered, right, total and whether verdicts were available. In the
  // repeated case q1 goes from wrong to right and q2 from right to wrong, leaving 2 answered and 1
  // right. The score text supplies the total only when the exam has no usable one above 0.
  const std::vector<Case> cases = {
      {"right and wrong", Json{{"answers", three}, {"exam", Json{{"totalQuestions", 10}}}}, "0/10", {3, 2, 10, true}},
      {"a question answered again counts once, by its latest verdict",
       Json{{"answers", Json::array({answerTo("q1", 0), answerTo("q1", 1), answerTo("q2", 1), answerTo("q2", 0)})},
            {"exam", Json{{"totalQuestions", 5}}}},
       "", {2, 1, 5, true}},
      {"never more answered than the set holds",
       Json{{"answers", three}, {"exam", Json{{"totalQuestions", 2}}}}, "", {2, 2, 2, true}},
      {"a total of 0 falls back to the score", Json{{"answers", three}, {"exam", Json{{"totalQuestions", 0}}}}, "3/30",
       {3, 2, 30, true}},
      {"a missing total falls back to the score", Json{{"answers", three}}, "3/30", {3, 2, 30, true}},
      {"a total that is no number falls back", Json{{"answers", three}, {"exam", Json{{"totalQuestions", "many"}}}},
       "3/30", {3, 2, 30, true}},
      {"a total given as text", Json{{"answers", three}, {"exam", Json{{"totalQuestions", "30"}}}}, "", {3, 2, 30, true}},
      {"answers without question ids each count",
       Json{{"answers", Json::array({Json{{"result", 1}}, Json{{"result", 1}}})}, {"exam", Json{{"totalQuestions", 9}}}},
       "", {2, 2, 9, true}},
      {"no answers", Json{{"exam", Json{{"totalQuestions", 4}}}}, "0/4", {0, 0, 4, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(summaryFromDetail(readAttemptDetail(c.detail), QString::fromUtf8(c.score)), c.expected);
  }
  // A score text carries no verdicts, so right stays 0 and the last flag is false.
  EXPECT_EQ(summaryFromScore("7/50"), (AiPracticeHistorySummary{7, 0, 50, false}));
  EXPECT_EQ(summaryFromScore("0"), (AiPracticeHistorySummary{0, 0, 0, false}));
  // Answered is capped at the total here as well.
  EXPECT_EQ(summaryFromScore("60/50").answered, 50);
  EXPECT_EQ(AiPracticeHistorySummary({12, 10, 50}).progressText(), "12/50");
}

TEST(AiPracticeStats, AggregateAndAccuracy) {
  // The sums are 12+7+0=19 answered and 50+50+5=105 in total. The attempt without verdicts adds
  // its 7 to answered but not to judgedAnswered, which stays 12.
  const auto a = buildAiPracticeAggregateStats({{12, 10, 50, true}, {7, 0, 50, false}, {0, 0, 5, true}});
  EXPECT_EQ(a, (AiPracticeAggregateStats{3, 19, 10, 105, 12}));
  // 10 of 12 is 83.3%. Dividing by all 19 answered would count unjudged answers as wrong and give
  // 52.6%.
  EXPECT_EQ(accuracyText(a.right, a.judgedAnswered), "83.3%");
  EXPECT_EQ(accuracyText(0, 0), "0.0%");
  EXPECT_EQ(buildAiPracticeAggregateStats({}), AiPracticeAggregateStats{});
}

TEST(AiPracticeRequest, TheRequestTheFilterStandsFor) {
  struct Case {
    const char* name;
    const char* keyword;
    AiQuestionState state;
    AiQuestionType type;
    double quantity;
    AiPracticeRequest expected;
  };
  // The expected numbers pin the values sent for each choice: state all, unanswered, answered as
  // 0, 1, 2, and type all, choice, caseStudy, essay as -1, 0, 1, 2.
  const std::vector<Case> cases = {
      {"defaults", "", AiQuestionState::all, AiQuestionType::all, 50.0, {"s1", "", 0, -1, 50}},
      {"only spaces send no keyword", "   ", AiQuestionState::unanswered, AiQuestionType::choice, 5.0,
       {"s1", "", 1, 0, 5}},
      {"spaces around are dropped", "  WBS ", AiQuestionState::answered, AiQuestionType::caseStudy, 100.0,
       {"s1", "WBS", 2, 1, 100}},
      {"essay", "论文", AiQuestionState::all, AiQuestionType::essay, 35.0, {"s1", "论文", 0, 2, 35}},
      {"a value between stops goes to the nearest", "", AiQuestionState::all, AiQuestionType::all, 41.0,
       {"s1", "", 0, -1, 40}},
      {"below the range", "", AiQuestionState::all, AiQuestionType::all, 0.0, {"s1", "", 0, -1, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(buildAiPracticeRequest("s1", QString::fromUtf8(c.keyword), c.state, c.type, c.quantity), c.expected);
  }
  // A quantity already on a stop must map to itself.
  for (int stop = kAiQuantityMin; stop <= kAiQuantityMax; stop += kAiQuantityStep) {
    EXPECT_EQ(aiQuantityOf(stop), stop);
  }
}

TEST(AiPracticeRequest, QuestionIdsOfTheReply) {
  // Numeric ids become text, empty and null entries are dropped, and the order is kept.
  EXPECT_EQ(readAiQuestionIds(Json{{"questionIds", Json::array({12, "q2", "", nullptr, "q3"})}}),
            (QStringList{"12", "q2", "q3"}));
  EXPECT_TRUE(readAiQuestionIds(Json{{"questionIds", Json::array({"", ""})}}).isEmpty());
  EXPECT_TRUE(readAiQuestionIds(Json{{"success", true}}).isEmpty());
  // A missing list means no questions, but a list of the wrong type throws, so a malformed reply
  // is not mistaken for an empty one.
  EXPECT_THROW(readAiQuestionIds(Json{{"questionIds", "q1,q2"}}), std::invalid_argument);
}

}  // namespace ai_practice_stats_test
}  // namespace pellbrook
