/*
 * Turns the page's message text into a typed kind with its data, and the app's messages into
 * script text. Reading checks length, shape and action in turn, and any failure gives the same
 * empty Ignore message. In the other direction an action and its data are wrapped in an object,
 * dumped to JSON and quoted as a string literal. The remaining functions build two log lines and a
 * locally made starting state; none of them keeps state between calls that could change a result.
 */
#include "data/areas/study_journey/journey_messages.h"

#include <QRegularExpression>

#include "core/platform/web_view/page_bridge_text.h"

namespace pellbrook {

namespace {

using Kind = JourneyPageMessage::Kind;

// The names are compared exactly, case included. The type check must come first, since get_ref
// throws on a value that is not a string.
Kind kindOf(const Json& action) {
  if (!action.is_string()) return Kind::Ignore;
  const std::string& name = action.get_ref<const std::string&>();
  if (name == "studyJourneyReady") return Kind::Ready;
  if (name == "studyJourneyContentReady") return Kind::ContentReady;
  if (name == "studyJourneyPreviewReady") return Kind::PreviewReady;
  if (name == "goBack") return Kind::GoBack;
  if (name == "studyJourneyLogin") return Kind::Login;
  if (name == "studyJourneyRequest") return Kind::Request;
  return Kind::Ignore;
}

// A number as the page sent it; 0 for anything else.
QString elapsedOf(const Json& data) {
  if (data.is_object()) {
    const auto it = data.find("elapsedMs");
    // The dump keeps the number's own form: 12.5 is logged as "12.5", while the string "12" is
    // logged as 0.
    if (it != data.end() && it->is_number()) return toQString(it->dump());
  }
  return QStringLiteral("0");
}

}  // namespace

JourneyPageMessage readJourneyPageMessage(const QString& text) noexcept {
  try {
    const auto parsed = readBoundedPageMessage(text, kJourneyMessageMax);
    if (!parsed || !parsed->is_object()) return {};
    const auto action = parsed->find("action");
    if (action == parsed->end()) return {};
    JourneyPageMessage message{kindOf(*action), Json()};
    if (message.kind == Kind::Ignore) return {};
    const auto data = parsed->find("data");
    // A copy, because the parsed document ends with this function.
    if (data != parsed->end()) message.data = *data;
    return message;
  } catch (...) {
    // Only an exhausted allocator gets here; the message is dropped like any bad one.
    return {};
  }
}

QString journeyMessageScript(const Json& message) {
  // The replace handler puts U+FFFD in place of invalid UTF-8, where the default would throw. The
  // dump is stored as a JSON string, so the literal holds text, not an object.
  const Json text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  return QStringLiteral("window.onMessage&&window.onMessage(") + pageScriptLiteral(text) + QStringLiteral(");true;");
}

Json journeyAppMessage(const QString& action, const Json& data) {
  Json message = Json::object();
  message["action"] = toStd(action);
  if (!data.is_null()) message["data"] = data;
  return message;
}

QString journeyContentReadyLine(const Json& data) {
  QString bootState;
  if (data.is_object()) {
    const auto it = data.find("bootState");
    if (it != data.end() && it->is_string()) bootState = toQString(it->get_ref<const std::string&>());
  }
  static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+"));
  // Cut before replacing, so the pattern runs over at most 200 units. A run of breaks becomes one
  // blank: "a\r\n\nb" is logged as "a b".
  bootState = bootState.left(kJourneyBootStateLogMax).replace(lineBreaks, QStringLiteral(" "));
  return QStringLiteral("[StudyJourneyPerf] content-ready ") + elapsedOf(data) + QStringLiteral(" ms ") + bootState;
}

QString journeyPreviewReadyLine(const Json& data) {
  return QStringLiteral("[StudyJourneyPerf] preview-ready ") + elapsedOf(data) + QStringLiteral(" ms");
}

// The progress is that of a learner who has done nothing: revision 0, empty lists, first step. The
// user id is the request's expected owner, which the host has already compared with its own key.
Json journeyPublicBootstrap(const JourneyRequest& request, const JourneyCourse& course) {
  Json progress = Json::object();
  progress["revision"] = 0;
  progress["completed"] = Json::array();
  progress["favorites"] = Json::array();
  progress["reading"] = Json::object();
  progress["resumeStep"] = 0;
  progress["resumeOperationIndex"] = 0;
  progress["passedQuestions"] = Json::array();
  progress["concepts"] = Json::array();
  Json bootstrap = Json::object();
  bootstrap["userId"] = toStd(request.expectedOwner);
  bootstrap["subjectId"] = toStd(course.subjectId);
  bootstrap["version"] = course.version;
  bootstrap["contentChecksum"] = toStd(course.contentChecksum);
  bootstrap["syncCursor"] = "0";
  bootstrap["progress"] = std::move(progress);
  return bootstrap;
}

}  // namespace pellbrook
