/*
 * Reads the record of a finished daily set from the server's JSON and writes it out again for the
 * trip to the result page. Both readers go through Fields, so a value of the wrong kind throws
 * before a half-filled record can be returned. The writers use the keys the readers look for,
 * which is what lets a record come back equal after the round trip.
 */
#include "data/areas/daily_practice/daily_practice_completion.h"

#include "core/json/json_variant.h"
#include "data/areas/daily_practice/daily_practice_fields.h"

namespace pellbrook {

using daily_fields::Fields;

DailyPracticeBadge DailyPracticeBadge::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeBadge");
  // Filled by position: the order must follow the struct's declaration, and two texts swapped here
  // would still compile.
  return DailyPracticeBadge{f.text("key"), f.text("title"), f.text("category"), f.integer("threshold"),
                            f.flag("unlocked")};
}

DailyPracticeCompletion DailyPracticeCompletion::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeCompletion");
  // The two ids are checked and then dropped: a number in either fails the read, though the record
  // has no field for them.
  f.checkText("dailyPracticeId");
  f.checkText("examId");
  DailyPracticeCompletion c;
  c.subjectId = f.text("subjectId");
  c.completed = f.flag("completed");
  c.firstCompletion = f.flag("firstCompletion");
  c.objectiveAccuracy = f.fraction("objectiveAccuracy");
  c.objectiveRightCount = f.integer("objectiveRightCount");
  c.objectiveAnsweredCount = f.integer("objectiveAnsweredCount");
  c.objectiveTotalCount = f.integer("objectiveTotalCount");
  c.subjectiveCompletedCount = f.integer("subjectiveCompletedCount");
  c.subjectiveTotalCount = f.integer("subjectiveTotalCount");
  c.streak = f.integer("streak");
  c.completedDays = f.integer("completedDays");
  c.badges = f.records<DailyPracticeBadge>("badges");
  return c;
}

Json DailyPracticeBadge::toMap() const {
  return Json{{"key", toStd(key)},
              {"title", toStd(title)},
              {"category", toStd(category)},
              {"threshold", threshold},
              {"unlocked", unlocked}};
}

// Goes through Json first so that the badges can use their own toMap. The ids checked in fromMap
// are not written; reading back accepts their absence.
QVariantMap DailyPracticeCompletion::toMap() const {
  const Json map{{"subjectId", toStd(subjectId)},
                 {"completed", completed},
                 {"firstCompletion", firstCompletion},
                 {"objectiveAccuracy", objectiveAccuracy},
                 {"objectiveRightCount", objectiveRightCount},
                 {"objectiveAnsweredCount", objectiveAnsweredCount},
                 {"objectiveTotalCount", objectiveTotalCount},
                 {"subjectiveCompletedCount", subjectiveCompletedCount},
                 {"subjectiveTotalCount", subjectiveTotalCount},
                 {"streak", streak},
                 {"completedDays", completedDays},
                 {"badges", daily_fields::recordsJson(badges)}};
  return variantFromJson(map).toMap();
}

}  // namespace pellbrook
