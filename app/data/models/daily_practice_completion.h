#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace pellbrook {

struct DailyPracticeBadge {
  QString key;
  QString title;
  QString category;
  int threshold = 0;
  bool unlocked = false;

  // Absent values take their defaults; a value of another type throws.
  static DailyPracticeBadge fromMap(const QVariantMap& map);
  QVariantMap toMap() const;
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
  // std::invalid_argument. `dailyPracticeId` and `examId` must be text or absent.
  static DailyPracticeCompletion fromMap(const QVariantMap& map);
  // The same keys; fromMap(toMap()) gives the same record.
  QVariantMap toMap() const;
};

}  // namespace pellbrook
