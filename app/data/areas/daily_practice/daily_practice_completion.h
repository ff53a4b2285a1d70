#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include "core/json/json_fwd.h"

namespace pellbrook {

struct DailyPracticeBadge {
  QString key;
  QString title;
  QString category;
  int threshold = 0;
  bool unlocked = false;

  // Absent values take their defaults; a value of another type throws
  // JsonFieldError.
  static DailyPracticeBadge fromMap(const Json& map);
  // The map fromMap reads.
  Json toMap() const;
  bool operator==(const DailyPracticeBadge&) const = default;
};

// The server's record of a completed daily practice set.
struct DailyPracticeCompletion {
  QString subjectId;
  bool completed = false;
  bool firstCompletion = false;
  double objectiveAccuracy = 0;
  int objectiveRightCount = 0;
  int objectiveAnsweredCount = 0;
  int objectiveTotalCount = 0;
  int subjectiveCompletedCount = 0;
  int subjectiveTotalCount = 0;
  int streak = 0;
  int completedDays = 0;
  QList<DailyPracticeBadge> badges;

  // Absent values take their defaults; a value of another type throws
  // JsonFieldError (3.0 is no count). `dailyPracticeId` and `examId` must be
  // text or absent.
  static DailyPracticeCompletion fromMap(const Json& map);
  // The same keys, counts as integers: the route extra that takes the record
  // to the result page (read back with fromMap(jsonFromVariant(...))).
  QVariantMap toMap() const;
  bool operator==(const DailyPracticeCompletion&) const = default;
};

}  // namespace pellbrook
