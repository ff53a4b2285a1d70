#pragma once

// The study-journey page's messages, read in one synchronous step, and the
// app's answers as the script that hands them to the page.
#include <QString>

#include "core/json/json.h"
#include "data/areas/study_journey/journey_courses.h"
#include "data/areas/study_journey/journey_request.h"

namespace pellbrook {

// A longer page message is dropped unread (UTF-16 units).
inline constexpr qsizetype kJourneyMessageMax = 2'000'000;
inline constexpr int kJourneyProtocol = 1;
// How much of the page's boot state one log line keeps.
inline constexpr qsizetype kJourneyBootStateLogMax = 200;

struct JourneyPageMessage {
  enum class Kind { Ignore, Ready, ContentReady, PreviewReady, GoBack, Login, Request };
  Kind kind = Kind::Ignore;
  Json data;  // null when the message has none
};

// Never throws: too long, not JSON, not an object or an unknown action is Ignore.
JourneyPageMessage readJourneyPageMessage(const QString& text) noexcept;

// "window.onMessage&&window.onMessage(<the message's JSON text as a string
// literal>);true;": the page's onMessage receives the JSON text.
QString journeyMessageScript(const Json& message);
// {action, data}; without `data` when there is none.
Json journeyAppMessage(const QString& action, const Json& data = Json());

// The log lines of the page's timing reports. The boot state is cut and kept
// on one line: a page message may hold two million characters.
QString journeyContentReadyLine(const Json& data);
QString journeyPreviewReadyLine(const Json& data);

// What a versioned course with a checksum starts from when the server has
// no journey open for it.
Json journeyPublicBootstrap(const JourneyRequest& request, const JourneyCourse& course);

}  // namespace pellbrook
