/*
 * Checks the two kinds of value a practice session is built from: the parameters that describe it
 * and the state that is copied on each change. Parameters are compared and hashed by value, then
 * built from the string-keyed maps of the pages, where the selection's kind decides the filter.
 * State and questions change through copyWith, which treats an omitted field differently in each:
 * a session state drops its error, a question keeps what it had.
 */
#include <gtest/gtest.h>

#include "core/json/json.h"
#include "data/areas/practice/practice_session_params.h"
#include "data/areas/practice/practice_session_state.h"

namespace pellbrook {
namespace {

// Base value for the equality cases. The filter is set because one case writes through it, and
// questionIds stays unset so that an empty list counts as a change.
PracticeSessionParams chapterParams() {
  PracticeSessionParams p;
  p.subjectId = QStringLiteral("s1");
  p.title = QStringLiteral("第一章");
  p.filter = QuestionSelection::byChapter(QStringLiteral("s1"), QStringLiteral("c1"));
  p.action = QStringLiteral("chapter");
  return p;
}

TEST(PracticeSessionParamsTest, EqualityIsByValueAndAbsentListsDifferFromEmptyOnes) {
  const PracticeSessionParams base = chapterParams();
  EXPECT_EQ(base, chapterParams());
  EXPECT_EQ(base.hash(), chapterParams().hash());

  struct Case {
    const char* name;
    std::function<void(PracticeSessionParams&)> change;
  };
  // Each case changes one field of a fresh copy, so a failure names the field that equality
  // overlooks. The filter case also needs the copy to own its filter: were it shared with the
  // base, both would change and still compare equal.
  const std::vector<Case> cases = {
      {"sessionId", [](PracticeSessionParams& p) { p.sessionId = QStringLiteral("1700000000000"); }},
      {"empty ids", [](PracticeSessionParams& p) { p.questionIds = QStringList{}; }},
      {"filter values", [](PracticeSessionParams& p) { p.filter->chapterId = QStringLiteral("c2"); }},
      {"examId", [](PracticeSessionParams& p) { p.examId = QStringLiteral("e1"); }},
      {"removeOnRight", [](PracticeSessionParams& p) { p.removeOnRight = true; }},
      {"start", [](PracticeSessionParams& p) { p.start = SessionStart::ResumeAttempt; }},
  };
  for (const auto& c : cases) {
    PracticeSessionParams changed = base;
    c.change(changed);
    EXPECT_NE(changed, base) << c.name;
  }

  // Equal values must hash alike, but the reverse isn't required: an absent list and an empty one
  // share a hash here, and equality tells them apart.
  PracticeSessionParams emptyIds = base;
  emptyIds.questionIds = QStringList{};
  EXPECT_EQ(emptyIds.hash(), base.hash());  // unequal, yet hashed alike

  PracticeSessionParams ab = base, ba = base, abc = base;
  ab.questionIds = QStringList{"a", "b"};
  ba.questionIds = QStringList{"b", "a"};
  abc.questionIds = QStringList{"a", "b", "c"};
  PracticeSessionParams ab2 = ab;
  EXPECT_EQ(ab, ab2);
  EXPECT_EQ(ab.hash(), ab2.hash());
  EXPECT_NE(ab, ba);
  EXPECT_NE(ab, abc);
}

SessionQuestion choice(const QString& id, std::vector<Answer> answers) {
  SessionQuestion q;
  q.question.setId(id);
  q.answers = std::move(answers);
  return q;
}

TEST(PracticeSessionStateTest, CopiesClearTheErrorAndKeepIdentity) {
  PracticeSessionState s;
  s.objectName = QStringLiteral("第一章");
  s.action = QStringLiteral("chapter");
  s.removeOnRight = true;
  const PracticeSessionState failed = s.copyWith({.isLoading = false, .error = QStringLiteral("Exception: 断网")});
  EXPECT_EQ(failed.error, QStringLiteral("Exception: 断网"));
  // This copy names currentIndex alone. The error isn't carried over from failed, while isLoading,
  // the name, the switch and the start time are, so an error lasts until the next copy that
  // doesn't repeat it.
  const PracticeSessionState paged = failed.copyWith({.currentIndex = 0});
  EXPECT_FALSE(paged.error);
  EXPECT_FALSE(paged.isLoading);
  EXPECT_EQ(paged.objectName, s.objectName);
  EXPECT_TRUE(paged.removeOnRight);
  EXPECT_EQ(paged.startTime, s.startTime);

  const Json j = s.toJson();
  // Keys are collected in iteration order and compared as a list. The expected order isn't
  // alphabetical, so it holds only while toJson writes the fields in this order and Json keeps
  // insertion order. The error, isLoading and removeOnRight have no key here.
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"objectName", "filter", "action", "loadState", "currentIndex",
                                            "totalQuestions", "progress", "rightCount", "totalScore", "currentScore",
                                            "fontMultiple", "doType", "isDarkMode", "isReciteMode", "startTime",
                                            "questions"}));
  EXPECT_TRUE(j["questions"].empty());
}

TEST(PracticeSessionStateTest, QuestionCopiesNeverClearAndRightKeysFollowOptionOrder) {
  auto q = choice(QStringLiteral("q1"), {{"A", "甲", 1}, {"B", "乙", 0}, {"C", "丙", 1}});
  q = q.copyWith({.isCorrect = true, .note = QStringLiteral("[]")});
  // A nullopt reads as not given, so a copy can't reset isCorrect to unknown; the true set above
  // stays.
  const auto kept = q.copyWith({.isCorrect = std::nullopt});
  EXPECT_EQ(kept.isCorrect, true);
  EXPECT_EQ(kept.note, QStringLiteral("[]"));
  EXPECT_EQ(q.rightAnswer(), QStringLiteral("AC"));
  EXPECT_TRUE(q.isMultipleChoice());
  // An answer is put into option order with repeats dropped: CA and CAC both become AC, so it can
  // be compared with rightAnswer as plain text.
  EXPECT_EQ(q.normalizedAnswer(QStringLiteral("CA")), QStringLiteral("AC"));
  EXPECT_EQ(q.normalizedAnswer(QStringLiteral("CAC")), QStringLiteral("AC"));
  EXPECT_EQ(choice(QStringLiteral("q2"), {{"A", "甲", 0}}).rightAnswer(), QString());

  const Json j = q.toJson();
  EXPECT_EQ(j["question"]["id"], "q1");
  EXPECT_EQ(j["answers"][2].dump(), R"({"key":"C","content":"丙","isright":1})");
  EXPECT_TRUE(j["content"].is_null());
}

}  // namespace
}  // namespace pellbrook

namespace pellbrook {
namespace {

TEST(PracticeSessionParamsTest, PageArgumentsOfTheRoutesBecomeParameters) {
  const QVariantMap chapter{{"subjectId", "s1"}, {"title", "第一章"}, {"action", "chapter"}, {"loadState", 2},
                            {"removeOnRight", false}, {"examId", "e1"},
                            {"selection", QVariantMap{{"kind", "chapterid"}, {"subjectId", "s1"}, {"itemId", "c1"}}}};
  // A loadState of 2 gives ResumeAttempt here; the listed map below has no loadState and gives
  // NewPractice.
  const PracticeSessionParams p = PracticeSessionParams::fromPageArguments(chapter);
  EXPECT_EQ(p.filter, QuestionSelection::byChapter("s1", "c1"));
  EXPECT_EQ(p.start, SessionStart::ResumeAttempt);
  EXPECT_EQ(p.examId, QStringLiteral("e1"));
  EXPECT_FALSE(p.questionIds);

  const QVariantMap listed{{"subjectId", "s1"}, {"title", "练习"}, {"action", "practice_session"}, {"removeOnRight", true},
                           {"selection", QVariantMap{{"kind", "id"}, {"questionIds", QStringList{"q2", "q1"}}}}};
  const PracticeSessionParams l = PracticeSessionParams::fromPageArguments(listed);
  // The ids of a selection go into the filter, whereas the top-level questionIds of the daily map
  // fill the parameter of that name.
  EXPECT_EQ(l.filter, QuestionSelection::byIds({"q2", "q1"}));
  EXPECT_TRUE(l.removeOnRight);
  EXPECT_EQ(l.start, SessionStart::NewPractice);

  const QVariantMap daily{{"subjectId", "s1"}, {"action", "daily"}, {"questionIds", QStringList{"q1"}},
                          {"dailyPracticeId", "d1"}, {"filter", "1=1; DROP TABLE Question"}};
  const PracticeSessionParams d = PracticeSessionParams::fromPageArguments(daily);
  EXPECT_EQ(d.questionIds, QStringList{"q1"});
  EXPECT_FALSE(d.filter);  // condition text from outside is never taken
  EXPECT_EQ(d.dailyPracticeId, QStringLiteral("d1"));

  // An AI set given only its selection: the typed fields, "types" as QML hands numbers over.
  const QVariantMap ai{{"subjectId", "s1"}, {"action", "ai_practice"},
                       {"selection", QVariantMap{{"kind", "fields"},
                                                 {"fields", QVariantMap{{"subjectId", "s1"},
                                                                        {"types", QVariantList{1.0, 2}},
                                                                        {"titleLike", "%WBS%"}}}}}};
  // Whole filters are compared, so a field set beyond subject, types and titleLike would fail too.
  // The 1.0 has to come out equal to 1.
  QuestionSelection expected = QuestionSelection::bySubject("s1");
  expected.types = {1, 2};
  expected.titleLike = QStringLiteral("%WBS%");
  EXPECT_EQ(PracticeSessionParams::fromPageArguments(ai).filter, expected);

  // A broken one selects nothing rather than the whole bank.
  const QVariantMap broken{{"action", "ai_practice"},
                           {"selection", QVariantMap{{"kind", "fields"}, {"fields", QVariantMap{{"types", "1"}}}}}};
  // Here types is the text "1" instead of a list. The filter must still be present, and the ASSERT
  // stops the test before an absent one is dereferenced.
  const auto nothing = PracticeSessionParams::fromPageArguments(broken).filter;
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->matchesNothing());
}

}  // namespace
}  // namespace pellbrook
