#pragma once

// The built-in study-journey courses: which examination subject has one, and
// where its hosted course starts.
#include <QString>

#include <vector>

namespace pellbrook {

struct JourneyCourse {
  QString key;        // names the course in entry addresses; sent as `contentId`
  QString name;       // the subject title; matched inside subject names
  QString contentId;  // 32 hex digits, only looked up
  QString subjectId;  // the question bank's subject id
  int version = 0;
  QString contentChecksum;  // 64 lower-case hex digits ("" for the route's own course)

  // The course's start page: no query for "software", else `course=<key>`.
  QString entry() const;
  // The course opened at a knowledge point; the values form-encoded.
  QString knowledgePointEntry(const QString& knowledgePointId, const QString& knowledgePointName) const;

  bool operator==(const JourneyCourse&) const = default;
};

// The registry, in the order the name match tries it.
const std::vector<JourneyCourse>& journeyCourses();
// "/study-journey"'s own course: the registry's software course at version 0,
// without a checksum.
const JourneyCourse& studyJourneyRouteCourse();

// The registry course whose key, content id or subject id is `text`; null otherwise.
const JourneyCourse* findJourneyCourse(const QString& text);
// A subject's course: a non-empty id is only looked up (never matched by name);
// an empty one falls back to the first course whose name occurs in `subjectName`.
const JourneyCourse* journeyCourseForSubject(const QString& subjectId, const QString& subjectName);

// https, the file server's host, "/web-unified/study-journey/index.html".
QString studyJourneyBaseAddress();

}  // namespace pellbrook
