/*
 * Checks how practice attempts are read from server JSON and what is worked out from them: shown
 * titles, progress fractions, day counts and accuracy. Each test feeds hand-built Json or
 * PracticeAttempt values to free functions and compares the results; the tests share no state,
 * only the two builders below. History replies pass through readPracticeAttempts, which fills in
 * the current subject and orders the attempts. The statistics tests start from ready attempts and
 * pass in a fixed today, so their results do not depend on the clock.
 */
#include "data/areas/attempts/attempt_records.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/errors/app_error.h"
#include "core/json/json.h"

namespace pellbrook {
namespace attempt_records_test {

// Leaving out the start gives an attempt whose start is unknown, and passing std::nullopt as the
// end as well gives one without any time.
PracticeAttempt endedOn(std::optional<QDateTime> end, std::optional<QDateTime> start = std::nullopt) {
  PracticeAttempt a;
  a.end = std::move(end);
  a.start = std::move(start);
  return a;
}

// The result is in local time. Noon as the default hour keeps a date well away from midnight,
// where a shift could move it to another day.
QDateTime at(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

TEST(PracticeAttempt, ReadsPascalCaseFirstAndKeepsMissingTimesUnknown) {
  // Both spellings of the id are present to show which one wins, while objectName, testpaperId and
  // endTime exist only in camelCase and so cover the fallback. ObjectId is a number and
  // TotalQuestions a text, yet they must come out as the text "42" and the number 10.
  const Json record{{"Id", "e1"},           {"id", "ignored"},   {"objectName", "数据结构V2"},
                    {"Action", "chapter"},  {"Score", "3/10"},   {"ObjectId", 42},
                    {"testpaperId", "p1"},  {"StartTime", "2026-03-07T09:05:00"},
                    {"endTime", "not a time"}, {"TotalQuestions", "10"}};
  const PracticeAttempt a = readPracticeAttempt(record, "s-current");
  EXPECT_EQ(a.id, "e1");
  EXPECT_EQ(a.title, "数据结构V2");
  // The stored title keeps its version ending; it is dropped only when the title is shown.
  EXPECT_EQ(shownAttemptTitle(a.title), "数据结构");
  EXPECT_EQ(a.action, "chapter");
  EXPECT_EQ(a.progress, "3/10");
  EXPECT_EQ(a.objectId, "42");
  EXPECT_EQ(a.paperId, "p1");
  EXPECT_EQ(a.subjectId, "s-current") << "a record without a subject belongs to the current one";
  ASSERT_TRUE(a.start);
  EXPECT_EQ(a.start->toString("MM-dd HH:mm:ss"), "03-07 09:05:00");
  EXPECT_FALSE(a.end) << "an unreadable time is unknown, not now";
  EXPECT_EQ(a.totalQuestions, 10);
  EXPECT_EQ(attemptTimeText(a.end, "MM-dd"), "未知");

  EXPECT_EQ(readPracticeAttempt(Json{{"SubjectId", "s9"}}, "s1").subjectId, "s9");
  // The milliseconds are made from a local time and compared with the same local time, so this
  // holds in whatever time zone the test runs.
  EXPECT_EQ(readAttemptTime(Json(at(2026, 1, 2).toMSecsSinceEpoch())), at(2026, 1, 2));
  EXPECT_FALSE(readAttemptTime(Json(nullptr)));
  // Missing fields are tolerated, but a record that is not an object at all is refused.
  EXPECT_THROW(readPracticeAttempt(Json::array()), std::invalid_argument);
}

TEST(PracticeAttempt, HistoryRepliesAreReadNewestFirstOrRefusedInTheirOwnWords) {
  // Wraps data in a successful reply, so that the cases below differ only in what data holds.
  const auto ok = [](Json data) { return Json{{"success", true}, {"data", std::move(data)}}; };
  // The older attempt comes first in the reply, so the expected order can only come from sorting.
  const std::vector<PracticeAttempt> read = readPracticeAttempts(
      ok(Json::array({Json{{"Id", "old"}, {"StartTime", "2026-01-01T08:00:00"}},
                      Json{{"Id", "new"}, {"StartTime", "2026-01-02T08:00:00"}}})),
      "s1", "练题记录");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].id, "new");
  EXPECT_EQ(read[1].subjectId, "s1");
  EXPECT_TRUE(readPracticeAttempts(ok(nullptr), "s1", "练题记录").empty()) << "no data is no attempts";

  struct Case {
    const char* name;
    Json reply;
    const char* message;
  };
  // The last argument names the kind of record and becomes part of the fallback messages. The
  // server's own msg wins when there is one; without it the text is built around that name, as in
  // 获取AI练习记录失败. One element that is not an object refuses the whole list, even though the element
  // before it is readable.
  const std::vector<Case> cases = {
      {"refused in its words", Json{{"success", false}, {"msg", "服务繁忙"}}, "服务繁忙"},
      {"refused without words", Json{{"success", false}}, "获取AI练习记录失败"},
      {"data not a list", ok(Json{{"Id", "e1"}}), "AI练习记录格式错误"},
      {"a record not an object", ok(Json::array({Json{{"Id", "e1"}}, "e2"})), "AI练习记录格式错误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // EXPECT_THROW would check only the type of the error; catching it here lets the message be
    // compared too.
    try {
      (void)readPracticeAttempts(c.reply, "s1", "AI练习记录");
      ADD_FAILURE() << "read without an error";
    } catch (const ServiceError& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
  }
}

TEST(PracticeAttempt, ProgressBarsAndTexts) {
  struct Case {
    const char* text;
    double fraction;
    const char* shown;
  };
  // Only two whole numbers around a single slash count as progress: "1/2/3" and "-1/4" give 0.0
  // and are shown unchanged. A done count above the total is capped in both results, so "30/20"
  // gives 1.0 rather than 1.5 and is shown as "20/20". Spaces are ignored for the fraction but
  // kept in the shown text, and a total of zero gives 0.0 instead of a division by zero.
  const std::vector<Case> cases = {
      {"0/0", 0.0, "0/0"},   {"5", 0.0, "5"},         {"a/b", 0.0, "a/b"},
      {"30/20", 1.0, "20/20"}, {"3/4", 0.75, "3/4"},  {" 1 / 2 ", 0.5, " 1 / 2 "},
      {"1/2/3", 0.0, "1/2/3"}, {"-1/4", 0.0, "-1/4"}, {"", 0.0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(progressFraction(QString::fromUtf8(c.text)), c.fraction);
    EXPECT_EQ(shownProgress(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown));
  }
}

TEST(PracticeAttempt, LegacyMockExamsCannotBeContinued) {
  // Either sign is enough: the action "moni" with no title, or the exact title with another
  // action. A title that merely begins with those words does not count.
  PracticeAttempt a;
  a.action = "moni";
  EXPECT_TRUE(isLegacyMockExam(a));
  a.action = "chapter";
  a.title = "模拟考试";
  EXPECT_TRUE(isLegacyMockExam(a));
  a.title = "模拟考试 第二套";
  EXPECT_FALSE(isLegacyMockExam(a));
}

TEST(PracticeHistoryStats, PracticeDaysCountTheSevenDaysEndingToday) {
  // With this today the window runs from 9 to 15 December, both included. In the case across a
  // month, 9 December therefore counts and 8 December does not. There is no upper limit, which is
  // why a later day still counts.
  const QDate today(2026, 12, 15);
  struct Case {
    const char* name;
    std::vector<QDate> days;
    int recent;
  };
  const std::vector<Case> cases = {
      {"none", {}, 0},
      {"today", {today}, 1},
      {"six days ago counts", {today.addDays(-6)}, 1},
      {"seven days ago does not", {today.addDays(-7)}, 0},
      {"a later day counts", {today.addDays(1)}, 1},
      {"across a month", {QDate(2026, 12, 9), QDate(2026, 12, 8), QDate(2026, 11, 30)}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The set holds each day once, so the function counts days and not attempts.
    EXPECT_EQ(recentDayCount(std::set<QDate>(c.days.begin(), c.days.end()), today), c.recent);
  }
  // Across the change of year and a leap day.
  EXPECT_EQ(recentDayCount({QDate(2027, 12, 26), QDate(2027, 12, 25)}, QDate(2028, 1, 1)), 1);
  // 2028 has a 29 February, so six days before 1 March is 24 February, the first day of the
  // window.
  EXPECT_EQ(recentDayCount({QDate(2028, 2, 24)}, QDate(2028, 3, 1)), 1);
}

TEST(PracticeHistoryStats, SummaryOfAttemptsAndAnswerTotals) {
  const QDate today(2026, 12, 15);
  struct Case {
    const char* name;
    std::vector<PracticeAttempt> attempts;
    std::optional<Json> totals;
    PracticeHistoryStats expected;
  };
  // These two are the only attempts with a question count; the other cases leave it unset and
  // expect a sum of 0.
  PracticeAttempt counted = endedOn(at(2026, 12, 15, 8));
  counted.totalQuestions = 20;
  PracticeAttempt sameDay = endedOn(at(2026, 12, 15, 23));
  sameDay.totalQuestions = 5;
  // The expected values are total questions, accuracy in percent, days in all and recent days. Two
  // attempts on 15 December give 20 + 5 = 25 questions, 6 / 8 = 75 % and a single day. Of 1 and 14
  // December only the latter lies in the seven days ending on the 15th, hence 2 and 1. A
  // rightCount of 1.9 is cut to 1, so with "3" answers the accuracy is 100 / 3. Unusable totals
  // give 0.0, but totals that are absent altogether leave the accuracy without a value.
  const std::vector<Case> cases = {
      {"nothing", {}, Json::object(), {0, 0.0, 0, 0}},
      {"two attempts on one day count one day", {counted, sameDay}, Json{{"totalAnswers", 8}, {"rightCount", 6}},
       {25, 75.0, 1, 1}},
      {"an attempt without an end counts on the day it started",
       {endedOn(std::nullopt, at(2026, 12, 1)), endedOn(at(2026, 12, 14))}, Json::object(), {0, 0.0, 2, 1}},
      {"an attempt without any time counts no day", {endedOn(std::nullopt)}, Json::object(), {0, 0.0, 0, 0}},
      {"totals given as texts and fractions", {}, Json{{"totalAnswers", "3"}, {"rightCount", 1.9}},
       {0, 100.0 / 3.0, 0, 0}},
      {"no answers: 0.0", {}, Json{{"totalAnswers", 0}, {"rightCount", 5}}, {0, 0.0, 0, 0}},
      {"unusable totals: 0.0", {}, Json{{"totalAnswers", "many"}}, {0, 0.0, 0, 0}},
      {"totals that could not be fetched leave the accuracy unknown", {counted}, std::nullopt,
       {20, std::nullopt, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PracticeHistoryStats s = summarizeAttempts(c.attempts, c.totals, today);
    EXPECT_EQ(s.totalQuestions, c.expected.totalQuestions);
    EXPECT_EQ(s.totalDays, c.expected.totalDays);
    EXPECT_EQ(s.recentDays, c.expected.recentDays);
    // This has to be an ASSERT: the next line dereferences the expected accuracy, which is empty
    // in the last case.
    ASSERT_EQ(s.accuracy.has_value(), c.expected.accuracy.has_value());
    if (s.accuracy) EXPECT_DOUBLE_EQ(*s.accuracy, *c.expected.accuracy);
  }
}

TEST(PracticeHistoryStats, NewestFirstWithUnknownStartsLast) {
  // The two attempts without a start stand at both ends of the list, so the expected result also
  // shows that they keep their order among themselves.
  std::vector<PracticeAttempt> list(4);
  list[0].id = "unknown";
  list[1].id = "old";
  list[1].start = at(2026, 1, 1);
  list[2].id = "new";
  list[2].start = at(2026, 6, 1);
  list[3].id = "unknown too";
  sortNewestFirst(list);
  QStringList order;
  for (const auto& a : list) order << a.id;
  EXPECT_EQ(order, (QStringList{"new", "old", "unknown", "unknown too"}));
}

// A list of attempt records read strictly refuses what is not a record; read
// skipping, it keeps the records it finds.
TEST(AttemptRecords, RecordListsAreReadStrictlyOrSkippingWhatIsNoRecord) {
  struct Case {
    const char* name;
    Json list;
    QStringList strict;  // ids; {"!"} for the format error
    QStringList skipping;
  };
  const QStringList refused{"!"};
  // A null list means no records under both readings. An object instead of a list is an error when
  // read strictly and an empty result when skipping.
  const std::vector<Case> cases = {
      {"records", Json::array({Json{{"Id", "e1"}}, Json{{"id", "e2"}}}), {"e1", "e2"}, {"e1", "e2"}},
      {"none", Json(), {}, {}},
      {"not a list", Json{{"Id", "e1"}}, refused, {}},
      {"an element that is no record", Json::array({Json{{"Id", "e1"}}, "e2", 3}), refused, {"e1"}},
  };
  // Turns a refusal into {"!"}, so that ids and errors can be compared in the same table. The
  // message is checked on the way, which means a refusal with another text fails as well.
  const auto ids = [](const Json& list, RecordListReading reading) {
    QStringList read;
    try {
      for (const ExamRecord& r : readExamRecords(list, reading)) read << r.id;
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), "练习记录格式错误");
      return QStringList{"!"};
    }
    return read;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ids(c.list, RecordListReading::Strict), c.strict);
    EXPECT_EQ(ids(c.list, RecordListReading::SkipMalformed), c.skipping);
  }
}

}  // namespace attempt_records_test
}  // namespace pellbrook
