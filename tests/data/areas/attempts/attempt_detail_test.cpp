/*
 * Turns small JSON literals into AttemptAnswer, AttemptRecordHeader and AttemptDetail values and
 * checks the fields that come out, with no server involved. The cases fix how keys in different
 * spellings are matched, which key wins when two are present, and what a missing, null or wrongly
 * typed value becomes. Answers and record headers are read through their own fromMap functions,
 * while readAttemptDetail is tested for the reply around them. The table loops use EXPECT with the
 * case label as message, so one failing case does not hide the ones after it.
 */
#include "data/areas/attempts/attempt_detail.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/json/json.h"

namespace pellbrook {
namespace {

// Parses and judges in one step, so a failing row can come from the key lookup in fromMap as well
// as from verdict().
AttemptAnswer::Verdict verdictFor(const Json& map) { return AttemptAnswer::fromMap(map).verdict(); }

TEST(AttemptAnswerReading, TheVerdictAndFieldsAreReadLeniently) {
  using Verdict = AttemptAnswer::Verdict;
  struct Case {
    const char* what;
    Json map;
    Verdict verdict;
  };
  // A result that is missing or unreadable ("yes") counts as Wrong, not as Unmarked; in this table
  // Unmarked comes from the number 2. A null result is treated as absent, so {"result": null,
  // "IsRight": true} moves on to the second key and gives Right.
  const std::vector<Case> cases{
      {"result 1", Json{{"result", 1}}, Verdict::Right},
      {"result true", Json{{"result", true}}, Verdict::Right},
      {"the text True in any case", Json{{"result", "True"}}, Verdict::Right},
      {"the text 1", Json{{"result", "1"}}, Verdict::Right},
      {"result 0", Json{{"result", 0}}, Verdict::Wrong},
      {"the text false", Json{{"result", "false"}}, Verdict::Wrong},
      {"an essay answer is not marked", Json{{"result", 2}}, Verdict::Unmarked},
      {"no result: isright", Json{{"isright", 1}}, Verdict::Right},
      {"a null result gives way to IsRight", Json{{"result", nullptr}, {"IsRight", true}}, Verdict::Right},
      {"a text that is no number", Json{{"result", "yes"}}, Verdict::Wrong},
      {"nothing", Json::object(), Verdict::Wrong},
  };
  for (const Case& c : cases) EXPECT_EQ(verdictFor(c.map), c.verdict) << c.what;

  const auto answer = AttemptAnswer::fromMap(Json{{"QuestionId", "q9"}, {"MyAnswer", "B"}});
  EXPECT_EQ(answer.questionId, QStringLiteral("q9"));
  EXPECT_EQ(answer.content, QStringLiteral("B"));
  // The numeric id 12 has to come out as the text "12", because questionId is compared as a string
  // whatever type the JSON held.
  const auto numeric = AttemptAnswer::fromMap(Json{{"questionid", 12}, {"myanswer", "AC"}});
  EXPECT_EQ(numeric.questionId, QStringLiteral("12"));
  EXPECT_EQ(numeric.content, QStringLiteral("AC"));
}

TEST(AttemptAnswerReading, EverySpellingOfTheAnswerAndItsTime) {
  struct Case {
    const char* what;
    Json map;
    QString content;
    bool timed;
  };
  // With both keys filled, content wins over userAnswer and gives "A"; a null content does not
  // block the fallback and gives "B". Rows that carry just a useTime expect an empty content. The
  // number 5 must leave useTime unset rather than be taken as a timestamp.
  const std::vector<Case> cases{
      {"content", Json{{"content", "A"}, {"userAnswer", "B"}}, "A", false},
      {"a null content gives way to userAnswer", Json{{"content", nullptr}, {"userAnswer", "B"}}, "B", false},
      {"userAnswer alone", Json{{"userAnswer", "C"}}, "C", false},
      {"a time with milliseconds", Json{{"useTime", "2026-01-01T08:02:00.123"}}, "", true},
      {"a time without", Json{{"useTime", "2026-01-01T08:02:00"}}, "", true},
      {"a text that is no time", Json{{"useTime", "yesterday"}}, "", false},
      {"a number is no time", Json{{"useTime", 5}}, "", false},
  };
  for (const Case& c : cases) {
    const AttemptAnswer a = AttemptAnswer::fromMap(c.map);
    EXPECT_EQ(a.content, c.content) << c.what;
    EXPECT_EQ(a.useTime.has_value(), c.timed) << c.what;
  }
  const AttemptAnswer timed = AttemptAnswer::fromMap(Json{{"useTime", "2026-01-01T08:02:00.123"}, {"id", "a3"}});
  // Converting to local time can move the hour but not the milliseconds, so this check holds in
  // whatever time zone the test runs.
  EXPECT_EQ(timed.useTime->toLocalTime().time().msec(), 123);
  EXPECT_EQ(timed.id, QStringLiteral("a3"));
}

TEST(AttemptDetailReading, TheListAndWhatIsNotAnAnswer) {
  // A missing list and a null list both read as no answers with the flag clear. answersNotAList is
  // raised for a value of another shape, such as the object below, so callers can tell the two
  // situations apart.
  const AttemptDetail none = readAttemptDetail(Json{{"success", true}});
  EXPECT_FALSE(none.exam.has_value());
  EXPECT_TRUE(none.answers.empty());
  EXPECT_FALSE(none.answersNotAList);
  EXPECT_FALSE(readAttemptDetail(Json{{"answers", nullptr}}).answersNotAList) << "null is no answers";

  const AttemptDetail notAList = readAttemptDetail(Json{{"answers", Json{{"a", 1}}}});
  EXPECT_TRUE(notAList.answersNotAList);
  EXPECT_TRUE(notAList.answers.empty());

  // Every element counts as an answer; the ones that are not objects are marked.
  const AttemptDetail mixed = readAttemptDetail(Json{{"answers", Json::array({Json{{"questionId", "q1"}}, 5, "x"})}});
  // ASSERT rather than EXPECT, because the lines below index into the vector and must not run if
  // it is shorter.
  ASSERT_EQ(mixed.answers.size(), 3u);
  EXPECT_TRUE(mixed.hasNonRecordAnswers());
  EXPECT_TRUE(mixed.answers[0].isRecord);
  EXPECT_FALSE(mixed.answers[1].isRecord);
  EXPECT_TRUE(mixed.answers[1].questionId.isEmpty());
  // An empty object still counts as a record: the check is about the element's type, not about
  // which fields it holds.
  EXPECT_FALSE(readAttemptDetail(Json{{"answers", Json::array({Json::object()})}}).hasNonRecordAnswers());
  EXPECT_FALSE(readAttemptDetail(Json{{"exam", "e1"}}).exam.has_value()) << "an exam that is no object";
}

TEST(AttemptDetailReading, TheRecordInEachSpelling) {
  // The questionIds text here is a JSON object, and it must arrive in savedProgress character for
  // character. Under the same key, a list or a comma-separated text is read as the paper instead,
  // as the table further down shows. The blanks around objectName are trimmed.
  const AttemptRecordHeader camel = AttemptRecordHeader::fromMap(
      Json{{"id", "e1"},
           {"subjectId", "s1"},
           {"objectName", " 第一章 "},
           {"totalQuestions", 20},
           {"questionIds", R"({"version":"1.0","questionIds":["q1"],"currentIndex":0})"}});
  EXPECT_EQ(camel.id, QStringLiteral("e1"));
  EXPECT_EQ(camel.subjectId, QStringLiteral("s1"));
  EXPECT_EQ(camel.objectName, QStringLiteral("第一章"));
  EXPECT_EQ(camel.totalQuestions, 20);
  EXPECT_EQ(camel.savedProgress, QStringLiteral(R"({"version":"1.0","questionIds":["q1"],"currentIndex":0})"));

  // The total arrives as the text "30" and is still read as a number. Splitting "q1,,q2" drops the
  // empty piece between the commas, which leaves two ids.
  const AttemptRecordHeader pascal = AttemptRecordHeader::fromMap(Json{{"Id", "e2"},
                                                                       {"subjectId", "  "},
                                                                       {"SubjectId", "s2"},
                                                                       {"ObjectName", "卷二"},
                                                                       {"TotalQuestions", "30"},
                                                                       {"TestpaperId", "p2023"},
                                                                       {"DoSeri", "q1,,q2"}});
  EXPECT_EQ(pascal.id, QStringLiteral("e2"));
  EXPECT_EQ(pascal.subjectId, QStringLiteral("s2")) << "a blank spelling gives way to the next";
  EXPECT_EQ(pascal.objectName, QStringLiteral("卷二"));
  EXPECT_EQ(pascal.totalQuestions, 30);
  EXPECT_EQ(pascal.testpaperId, QStringLiteral("p2023"));
  EXPECT_EQ(pascal.paper, (QStringList{"q1", "q2"}));

  struct Case {
    const char* what;
    Json exam;
    std::optional<qint64> total;
    QStringList paper;
  };
  // An unreadable total stays nullopt, which keeps it distinct from a real 0. The value 7.9
  // becomes 7, not 8. Empty ids are dropped from a JSON list just as they are from comma-separated
  // text.
  const std::vector<Case> cases{
      {"no total, no paper", Json::object(), std::nullopt, {}},
      {"a total that is no number", Json{{"totalQuestions", "many"}}, std::nullopt, {}},
      {"a fraction is cut", Json{{"totalQuestions", 7.9}}, 7, {}},
      {"the paper as a list", Json{{"questionIds", Json::array({"a", "", "b"})}}, std::nullopt, {"a", "b"}},
      {"an empty doSeri gives way to questionIds", Json{{"doSeri", ""}, {"QuestionIds", "c,d"}}, std::nullopt,
       {"c", "d"}},
  };
  for (const Case& c : cases) {
    const AttemptRecordHeader exam = AttemptRecordHeader::fromMap(c.exam);
    EXPECT_EQ(exam.totalQuestions, c.total) << c.what;
    EXPECT_EQ(exam.paper, c.paper) << c.what;
  }
}

}  // namespace
}  // namespace pellbrook
