// A message of the hosted study-journey page, read as its host reads it, and
// a request it carries checked against every course: whatever the page
// sends, a request that passes names the course's own subject, one of the
// known paths and only the keys its path takes, within their limits.
#include "fuzz_target.h"

#include <set>

#include "core/platform/web_view/page_bridge_text.h"
#include "data/areas/study_journey/journey_courses.h"
#include "data/areas/study_journey/journey_errors.h"
#include "data/areas/study_journey/journey_messages.h"
#include "data/areas/study_journey/journey_request.h"

using namespace pellbrook;

namespace {

// Gathers the member names into a set, so a comparison with the expected keys does not depend on
// their order. checkRequest calls it after it has established that the body is an object.
std::set<std::string> keysOf(const Json& object) {
  std::set<std::string> keys;
  for (const auto& item : object.items()) keys.insert(item.key());
  return keys;
}

// Checks what holds for all paths first, then lets the path choose the expected keys and the
// checks of their values. A known path without a branch here keeps the initial set, so its body
// may carry subjectId alone.
void checkRequest(const JourneyRequest& request, const JourneyCourse& course) {
  PELLBROOK_FUZZ_CHECK(isStudyJourneyRoute(request.path));
  PELLBROOK_FUZZ_CHECK(!request.requestId.isEmpty() && request.requestId.size() <= 100);
  const Json& body = request.body;
  PELLBROOK_FUZZ_CHECK(body.is_object() && body["subjectId"] == Json(toStd(course.subjectId)));
  std::set<std::string> expected{"subjectId"};
  if (request.path == QLatin1String("content")) {
    expected = {"subjectId", "version", "contentId"};
    PELLBROOK_FUZZ_CHECK(body["version"].is_number_integer() && body["contentId"] == Json(toStd(course.key)));
  } else if (request.path == QLatin1String("events/batch")) {
    expected = {"subjectId", "deviceId", "events"};
    PELLBROOK_FUZZ_CHECK(body["events"].is_array() && !body["events"].empty() && body["events"].size() <= 100);
  } else if (request.path == QLatin1String("search")) {
    expected = {"subjectId", "q", "limit"};
    // The limit is compared after conversion to QString, so it counts UTF-16 units and not bytes:
    // a Chinese character of three UTF-8 bytes counts as one.
    PELLBROOK_FUZZ_CHECK(toQString(body["q"].get<std::string>()).size() <= journey_limits::kSearchText);
    PELLBROOK_FUZZ_CHECK(body["limit"].is_number_integer());
  } else if (request.path == QLatin1String("knowledge-points")) {
    expected = {"subjectId", "id", "name"};
  }
  // The sets must be equal, so a missing key fails as surely as an extra one. A search body with
  // subjectId, q, limit and id has four keys against three and fails.
  PELLBROOK_FUZZ_CHECK(keysOf(body) == expected);
}

// Data may end in two ways: a request that passes checkRequest, or a JourneyFormatError with a
// message. Another kind of exception is not caught here and ends the run.
void parseFor(const Json& data, const JourneyCourse& course) {
  try {
    checkRequest(JourneyRequest::parse(data, course), course);
  } catch (const JourneyFormatError& error) {
    PELLBROOK_FUZZ_CHECK(!error.message().isEmpty());
  }
}

}  // namespace

PELLBROOK_FUZZ_TARGET(study_journey_message)(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString text = QString::fromUtf8(bytes);
  isStudyJourneyUrl(text);

  const QString script = journeyMessageScript(journeyAppMessage(QStringLiteral("studyJourneyResponse"), Json(text.toStdString())));
  // The input travels inside the script as a string, so a '<' in it must come out in another form,
  // while the call around it stays the same for every input.
  PELLBROOK_FUZZ_CHECK(!script.contains(QLatin1Char('<')));
  PELLBROOK_FUZZ_CHECK(script.startsWith(QLatin1String("window.onMessage&&window.onMessage(\"")) &&
                       script.endsWith(QLatin1String("\");true;")));

  const JourneyPageMessage message = readJourneyPageMessage(text);
  if (message.kind == JourneyPageMessage::Kind::ContentReady) {
    const QString line = journeyContentReadyLine(message.data);
    PELLBROOK_FUZZ_CHECK(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')));
  }
  // The request's data on its own too, for inputs that skip the envelope.
  const Json requestData = message.kind == JourneyPageMessage::Kind::Request
                               ? message.data
                               : readBoundedPageMessage(text, kJourneyMessageMax).value_or(Json());
  // The expected subject and content key come from the course, so the same data is tried against
  // each one. If no data could be read, requestData is a null Json, which must also end in one of
  // parseFor's two ways.
  for (const JourneyCourse& course : journeyCourses()) parseFor(requestData, course);
  parseFor(requestData, studyJourneyRouteCourse());
  return 0;
}
