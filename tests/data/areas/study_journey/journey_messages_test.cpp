/*
 * Checks the JSON that passes between the study page and the app, in both directions. Text from
 * the page goes through readJourneyPageMessage, which yields a kind and its data, or Ignore for
 * what it does not accept. A message for the page is built by journeyAppMessage and turned into a
 * JavaScript call by journeyMessageScript. The remaining tests cover log lines made from page
 * timings and the bootstrap answer built from a request and a course.
 */
#include "data/areas/study_journey/journey_messages.h"

#include <gtest/gtest.h>

namespace pellbrook {
namespace {

using Kind = JourneyPageMessage::Kind;

// `units` must not be below json.size(): a negative count gives an empty fill, and the text would
// come back at its own, longer length.
QString padded(const QString& json, qsizetype units) {
  // Blanks after the object keep it one JSON text of exactly `units` units.
  return json + QString(units - json.size(), QLatin1Char(' '));
}

TEST(JourneyMessagesTest, OnlyKnownActionsOfObjectsWithinTheLimitAreRead) {
  const QString ready = QStringLiteral(R"({"action":"studyJourneyReady"})");
  struct Case {
    const char* name;
    QString text;
    Kind kind;
  };
  // Letter case counts in the action name, a list around a message is not unwrapped, and a JSON
  // string holding an object is not parsed a second time. The nested row puts 300 lists inside the
  // object and is refused although its action is known.
  const Case cases[] = {
      {"ready", ready, Kind::Ready},
      {"ready with data", QStringLiteral(R"({"action":"studyJourneyReady","data":[1]})"), Kind::Ready},
      {"content ready", QStringLiteral(R"({"action":"studyJourneyContentReady"})"), Kind::ContentReady},
      {"preview ready", QStringLiteral(R"({"action":"studyJourneyPreviewReady"})"), Kind::PreviewReady},
      {"go back", QStringLiteral(R"({"action":"goBack"})"), Kind::GoBack},
      {"login", QStringLiteral(R"({"action":"studyJourneyLogin"})"), Kind::Login},
      {"request", QStringLiteral(R"({"action":"studyJourneyRequest","data":{}})"), Kind::Request},
      {"the longest message", padded(ready, kJourneyMessageMax), Kind::Ready},
      {"one unit too long", padded(ready, kJourneyMessageMax + 1), Kind::Ignore},
      {"an unknown action", QStringLiteral(R"({"action":"studyJourneyConnected"})"), Kind::Ignore},
      {"an action in another case", QStringLiteral(R"({"action":"StudyJourneyReady"})"), Kind::Ignore},
      {"no action", QStringLiteral(R"({"data":{}})"), Kind::Ignore},
      {"an action that is no text", QStringLiteral(R"({"action":1})"), Kind::Ignore},
      {"a list", QStringLiteral(R"([{"action":"goBack"}])"), Kind::Ignore},
      {"a JSON text", QStringLiteral(R"("{\"action\":\"goBack\"}")"), Kind::Ignore},
      {"not JSON", QStringLiteral("goBack"), Kind::Ignore},
      {"nested too deep", QStringLiteral(R"({"action":"goBack","data":)") + QString(300, '[') + QString(300, ']') + "}",
       Kind::Ignore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readJourneyPageMessage(c.text).kind, c.kind);
  }
  EXPECT_EQ(readJourneyPageMessage(QStringLiteral(R"({"action":"studyJourneyRequest","data":{"a":1}})")).data,
            Json({{"a", 1}}));
  EXPECT_TRUE(readJourneyPageMessage(QStringLiteral(R"({"action":"goBack"})")).data.is_null());
}

TEST(JourneyMessagesTest, TheScriptHandsThePageTheJsonTextAsOneStringLiteral) {
  // '<' and U+2028 must leave as escapes: a closing tag can end an inline script element, and
  // U+2028 ended a string literal in older JavaScript.
  const Json message = journeyAppMessage(QStringLiteral("studyJourneyResponse"),
                                         Json{{"requestId", "r1"}, {"text", "</script>\u2028\"引号\""}});
  const QString script = journeyMessageScript(message);
  // The && skips the call while the page has no onMessage.
  const QString head = QStringLiteral("window.onMessage&&window.onMessage(");
  const QString tail = QStringLiteral(");true;");
  ASSERT_TRUE(script.startsWith(head) && script.endsWith(tail)) << script.toStdString();
  const QString literal = script.mid(head.size(), script.size() - head.size() - tail.size());
  EXPECT_FALSE(literal.contains(QLatin1Char('<')));
  EXPECT_FALSE(literal.contains(QChar(0x2028)));
  // Two parses undo two layers: the first turns the literal into a plain string, the second turns
  // that string into the message.
  const Json text = Json::parse(literal.toStdString());
  ASSERT_TRUE(text.is_string());
  EXPECT_EQ(Json::parse(text.get<std::string>()), message);
  EXPECT_EQ(journeyAppMessage(QStringLiteral("studyJourneyBack")).dump(), R"({"action":"studyJourneyBack"})");
}

TEST(JourneyMessagesTest, TimingLinesKeepToOneShortLine) {
  struct Case {
    const char* data;
    const char* line;
  };
  // In these raw literals \n is a JSON escape, so the line break appears after Json::parse. \r\n
  // becomes one blank, and an elapsed time that is not a number counts as 0. Without a text boot
  // state the line still ends in the blank before it.
  const Case cases[] = {
      {R"({"elapsedMs":812,"bootState":"cached"})", "[StudyJourneyPerf] content-ready 812 ms cached"},
      {R"({"elapsedMs":12.5})", "[StudyJourneyPerf] content-ready 12.5 ms "},
      {R"({"bootState":"a\nb\r\nc"})", "[StudyJourneyPerf] content-ready 0 ms a b c"},
      {R"({"elapsedMs":"9","bootState":7})", "[StudyJourneyPerf] content-ready 0 ms "},
      {"null", "[StudyJourneyPerf] content-ready 0 ms "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(journeyContentReadyLine(Json::parse(c.data)), QString::fromUtf8(c.line));
  }
  // A page's boot state may be two million characters: the line keeps 200.
  const std::string huge = std::string(150, 'x') + "\n" + std::string(1'999'000, 'y');
  const QString line = journeyContentReadyLine(Json{{"elapsedMs", 1}, {"bootState", huge}});
  // The line break counts as one blank within the limit: 150 + 1 + 49 = 200.
  EXPECT_EQ(line, QStringLiteral("[StudyJourneyPerf] content-ready 1 ms ") + QString(150, 'x') + " " + QString(49, 'y'));
  EXPECT_EQ(journeyPreviewReadyLine(Json{{"elapsedMs", 40}}), QStringLiteral("[StudyJourneyPerf] preview-ready 40 ms"));
  EXPECT_EQ(journeyPreviewReadyLine(Json()), QStringLiteral("[StudyJourneyPerf] preview-ready 0 ms"));
}

TEST(JourneyMessagesTest, ThePublicBootstrapIsAnEmptyProgressOfTheCourse) {
  const JourneyCourse& software = *findJourneyCourse(QStringLiteral("software"));
  JourneyRequest request{QStringLiteral("r1"), QStringLiteral("bootstrap"), QStringLiteral("u7"), Json::object()};
  const Json expected = Json::parse(R"({"userId":"u7","subjectId":"b2ed38d519d9404db3f88ab8e58f1fa4","version":7,
      "contentChecksum":")" + software.contentChecksum.toStdString() + R"(","syncCursor":"0",
      "progress":{"revision":0,"completed":[],"favorites":[],"reading":{},"resumeStep":0,
      "resumeOperationIndex":0,"passedQuestions":[],"concepts":[]}})");
  // Comparing the dumped text tells 0 from 0.0, which == on Json numbers does not.
  EXPECT_EQ(journeyPublicBootstrap(request, software).dump(), expected.dump());
}

}  // namespace
}  // namespace pellbrook
