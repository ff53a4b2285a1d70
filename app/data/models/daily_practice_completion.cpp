/*
 * Converts the result of a daily practice and its badges from JSON and back into variant maps.
 * Both fromMap() methods read their values through a Fields reader made for the record, and both
 * toMap() methods write the kept fields under the same key names. A renamed key therefore has to
 * change in both directions.
 */
#include "data/models/daily_practice_completion.h"

#include "data/models/daily_practice_fields.h"

namespace pellbrook {

using daily_fields::Fields;

DailyPracticeBadge DailyPracticeBadge::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeBadge");
  // Filled by position, so the order of these reads must follow the order of the members in
  // DailyPracticeBadge; two swapped texts would still compile.
  return DailyPracticeBadge{f.text("key"), f.text("title"), f.text("category"), f.integer("threshold"),
                            f.flag("unlocked")};
}

DailyPracticeCompletion DailyPracticeCompletion::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeCompletion");
  // These two keys are checked but their values are not kept: neither is stored in `c`, and
  // toMap() does not write them. A map made by toMap() therefore lacks both when it is read by
  // fromMap() again.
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
  // The badges are read as a list of nested records, the counterpart of the list that toMap()
  // builds.
  c.badges = f.records<DailyPracticeBadge>("badges");
  return c;
}

// Writes the five keys that fromMap() reads, with threshold and unlocked kept as number and flag,
// not as text.
QVariantMap DailyPracticeBadge::toMap() const {
  return {{QStringLiteral("key"), key},
          {QStringLiteral("title"), title},
          {QStringLiteral("category"), category},
          {QStringLiteral("threshold"), threshold},
          {QStringLiteral("unlocked"), unlocked}};
}

QVariantMap DailyPracticeCompletion::toMap() const {
  // Each badge is turned into a map of its own first, so that the result holds plain variant
  // values at every level and no DailyPracticeBadge objects. Without badges the key is still
  // written, with an empty list.
  QVariantList badgeMaps;
  for (const auto& b : badges) badgeMaps << b.toMap();
  return {{QStringLiteral("subjectId"), subjectId},
          {QStringLiteral("completed"), completed},
          {QStringLiteral("firstCompletion"), firstCompletion},
          {QStringLiteral("objectiveAccuracy"), objectiveAccuracy},
          {QStringLiteral("objectiveRightCount"), objectiveRightCount},
          {QStringLiteral("objectiveAnsweredCount"), objectiveAnsweredCount},
          {QStringLiteral("objectiveTotalCount"), objectiveTotalCount},
          {QStringLiteral("subjectiveCompletedCount"), subjectiveCompletedCount},
          {QStringLiteral("subjectiveTotalCount"), subjectiveTotalCount},
          {QStringLiteral("streak"), streak},
          {QStringLiteral("completedDays"), completedDays},
          {QStringLiteral("badges"), badgeMaps}};
}

}  // namespace pellbrook
