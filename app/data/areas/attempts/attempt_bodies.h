#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/json/json_fwd.h"

namespace pellbrook {

// What a practice sends of its record and its answers. Each record knows its
// wire form (`toJson`); nothing outside this area builds these bodies.

// The set a practice keeps on its record and the question it stands on, as the
// record's progress text: exactly `version`, `questionIds` and `currentIndex`
// (the server and the account's other clients read it).
QString practiceProgressText(const QStringList& questionIds, int currentIndex);

// A practice record's progress text read back: the versioned text, or an
// older comma-separated list of ids (also what a text that does not read as
// the versioned one is taken for).
struct StoredPracticeProgress {
  QStringList ids;  // empty when the record keeps none
  int savedIndex = 0;
  // The time an earlier build of this app put into the text; this machine's
  // own record of the time (practice_time) comes first.
  qint64 elapsedSeconds = 0;
};
StoredPracticeProgress readPracticeProgress(const QString& stored);

// A new practice record (POST /v1/exams).
struct AttemptStart {
  QString examId;
  std::optional<QString> subjectId;  // null when the set has no subject
  QString objectName;
  qint64 totalQuestions = 0;
  QDateTime startTime;  // sent as local time without a zone
  QString progress;     // practiceProgressText, sent as `doSeri`
  QString action;
  // The chapter, knowledge point, paper or daily set the record is about;
  // sent as `objectId` and as `testpaperId`.
  QString objectId;

  Json toJson() const;
};

// One answer (POST /v1/answers).
struct AnswerUpload {
  QString id;
  QString questionId;
  std::optional<QString> subjectId;
  QString testpaperId;
  std::optional<QString> chapterId;
  std::optional<QString> knowledgePointId;
  std::optional<QString> examId;
  qint64 result = 0;  // 1 right, 0 wrong or unmarked, 2 an essay of a daily set
  QString content;

  Json toJson() const;
};

// What the answer outbox keeps to clear a question's wrong-answer mark.
Json wrongMarkClearBody(const QString& questionId);

}  // namespace pellbrook
