#pragma once

// What the hosted study-journey page may ask for: the trusted page addresses,
// the request paths, and the check that rebuilds a request's body from the
// page's course (the page's own object never travels on).
#include <QString>

#include "core/json/json.h"
#include "data/areas/study_journey/journey_courses.h"

namespace pellbrook {

// https, the file server's host, port 443 (given or by default), no user
// information, and one of the four course paths (lower-cased, trailing "/"
// removed). Query and fragment are not looked at.
bool isStudyJourneyUrl(const QString& url);
// "home", "review", "favorites", "search", "knowledge-points" and the named
// lessons, articles, cases, labs and practice labs.
bool isStudyJourneyPageRoute(const QString& path);
// A page route, "bootstrap", "content" or "events/batch".
bool isStudyJourneyRoute(const QString& path);

// The first `maxLength` UTF-16 units of a value's text form; "" when absent.
QString journeyText(const Json* value, qsizetype maxLength);

struct JourneyRequest {
  QString requestId;
  QString path;
  QString expectedOwner;
  Json body;  // an object, rebuilt for the path

  // The `data` of a "studyJourneyRequest" checked against the page's course;
  // throws JourneyFormatError with the reason's words.
  static JourneyRequest parse(const Json& data, const JourneyCourse& course);
};

namespace journey_limits {
inline constexpr qsizetype kSearchText = 200;
inline constexpr qsizetype kKnowledgePointId = 64;
inline constexpr qsizetype kKnowledgePointName = 160;
inline constexpr std::size_t kMaxEvents = 100;
}  // namespace journey_limits

}  // namespace pellbrook
