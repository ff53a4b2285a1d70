/*
 * Fixes the exact text of the scripts run in the exam page and the rules for the values put into
 * them. JSON values become script literals, which the initialise and deliver scripts place beside
 * the entry URL and the channel. The initialise script stores the channel in the window, and the
 * deliver script hands over a message only where it finds the same one. The other tests cover the
 * context, whose keys depend on the screen it opens, and the shape of channels.
 */
#include "core/json/json_input.h"
#include "data/areas/hosted_exam/hosted_exam_channel.h"
#include "data/areas/hosted_exam/hosted_exam_context.h"
#include "data/areas/hosted_exam/hosted_exam_protocol.h"
#include "data/areas/hosted_exam/hosted_exam_scripts.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace pellbrook {
namespace hosted_exam_scripts_test {
namespace {

const QString kEntry = QStringLiteral("https://files.test/web-unified/mock-exam/index.html");
// Twenty characters, within the 16 to 128 allowed, with an underscore, a hyphen and capitals among
// them. The expected scripts below repeat this text, so it must be changed there too.
const QString kChannel = QStringLiteral("0123456789abcdef_-XY");

TEST(HostedExamScriptsTest, LiteralsCannotCloseAScriptOrBreakALine) {
  struct Case {
    Json value;
    const char* literal;
  };
  const Case cases[] = {
      {Json("</script><script>x()</script>"), R"("\u003c/script>\u003cscript>x()\u003c/script>")"},
      {Json("a\u2028b\u2029c"), R"("a\u2028b\u2029c")"},
      {Json("题 \"q\" \\ \n"), "\"题 \\\"q\\\" \\\\ \\n\""},
      {Json::parse(R"({"<k":["<",1.5,null]})"), R"({"\u003ck":["\u003c",1.5,null]})"},
  };
  for (const auto& c : cases) {
    const QString literal = pageScriptLiteral(c.value);
    EXPECT_EQ(literal, QString::fromUtf8(c.literal)) << c.value.dump();
    // Reading the literal back must give the first value again: escaping changes the spelling, not
    // the content.
    EXPECT_EQ(parseJson(literal.toStdString(), json_limits::kStored), c.value) << c.value.dump();
  }
}

TEST(HostedExamScriptsTest, ScriptsAreExactForAnEntryAndChannel) {
  const QString entry = QStringLiteral(R"("https://files.test/web-unified/mock-exam/index.html")");
  // This piece is used twice: alone as the script for a new document, and again inside the ready
  // script. It defines the page's PellbrookExam object only where the WebView2 object exists.
  const QString define = QStringLiteral(
      "if(window.chrome&&window.chrome.webview){window.PellbrookExam={postMessage:function(value){"
      "window.chrome.webview.postMessage(value);}};}");
  EXPECT_EQ(hostedExamDocumentCreationScript(), define);
  // The script acts only in the top window and at exactly the entry URL. There it ends in true
  // even if the page has no initializeMockExamV2 yet; only the ready message depends on that
  // function.
  EXPECT_EQ(hostedExamReadyScript(kEntry),
            "if (window===window.top&&window.location.href===" + entry + ") {" + define +
                "if(window.initializeMockExamV2&&window.PellbrookExam){window.PellbrookExam.postMessage("
                "JSON.stringify({protocol:2,type:\"mock-exam:ready\"}));}true;}");
  const Json init = Json::parse(R"({"protocol":2,"channel":"0123456789abcdef_-XY","context":{"realm":"</x>"}})");
  // The channel is stored before the page's function is called, so it is already in place for
  // whatever that call sets off. The context goes in as an object literal, with the < of its realm
  // escaped. The closing true stands outside the condition, so it does not tell whether the page
  // was initialised.
  EXPECT_EQ(hostedExamInitialiseScript(kEntry, kChannel, init),
            "if(window===window.top&&window.location.href===" + entry +
                "&&window.initializeMockExamV2){window.__mockExamNativeChannel=\"0123456789abcdef_-XY\";"
                "window.initializeMockExamV2({\"protocol\":2,\"channel\":\"0123456789abcdef_-XY\","
                "\"context\":{\"realm\":\"\\u003c/x>\"}});}true;");
  const Json message = Json::parse(R"({"type":"mock-exam:back","protocol":2,"channel":"0123456789abcdef_-XY"})");
  // Here the message is passed as a text holding JSON, not as an object, so its quotes are escaped
  // once more. A window with another channel gets nothing.
  EXPECT_EQ(hostedExamDeliverScript(kEntry, kChannel, message),
            "if(window===window.top&&window.location.href===" + entry +
                "&&window.__mockExamNativeChannel===\"0123456789abcdef_-XY\"&&window.receiveMockExamV2){"
                "window.receiveMockExamV2(\"{\\\"type\\\":\\\"mock-exam:back\\\",\\\"protocol\\\":2,"
                "\\\"channel\\\":\\\"0123456789abcdef_-XY\\\"}\");}true;");
}

TEST(HostedExamScriptsTest, ContextKeysFollowTheScreenItOpens) {
  // This base is not valid by itself: with learning off and no paper it would be refused, so each
  // case has to set one of the two.
  const HostedExamContext::Fields base{.realm = QStringLiteral("https://api.test/qlv4"),
                                     .userId = QStringLiteral("u1"),
                                     .displayName = std::nullopt,
                                     .subjectId = QStringLiteral("s1"),
                                     .subjectName = QStringLiteral("中级"),
                                     .paperId = std::nullopt,
                                     .sessionId = std::nullopt,
                                     .learning = false};
  struct Case {
    HostedExamContext::Fields fields;
    const char* json;
  };
  // Each call changes a fresh copy, so no case sees the changes of another.
  auto with = [&](auto change) {
    HostedExamContext::Fields fields = base;
    change(fields);
    return fields;
  };
  // An absent display name or subject name is sent as null, but an absent paper or session leaves
  // its key out. The screen key appears for learning only. Blanks around a display name are kept,
  // unlike those around ids, which are refused.
  const Case cases[] = {
      {with([](auto& f) { f.learning = true; }),
       R"({"realm":"https://api.test/qlv4","userId":"u1","displayName":null,"subjectId":"s1","subjectName":"中级","screen":"learning"})"},
      {with([](auto& f) { f.paperId = QStringLiteral("p1"); }),
       R"({"realm":"https://api.test/qlv4","userId":"u1","displayName":null,"subjectId":"s1","subjectName":"中级","paperId":"p1"})"},
      {with([](auto& f) {
         f.paperId = QStringLiteral("p1");
         f.sessionId = QStringLiteral("e1");
         f.displayName = QStringLiteral(" 小明 ");
         f.subjectName = std::nullopt;
       }),
       R"({"realm":"https://api.test/qlv4","userId":"u1","displayName":" 小明 ","subjectId":"s1","subjectName":null,"paperId":"p1","sessionId":"e1"})"},
  };
  for (const auto& c : cases) {
    // The dumped texts are compared so that the order of the keys counts too.
    EXPECT_EQ(HostedExamContext(c.fields).toJson().dump(), Json::parse(c.json).dump());
  }
}

TEST(HostedExamScriptsTest, ContextsTheBridgeCannotUseAreRefused) {
  struct Case {
    const char* what;
    HostedExamContext::Fields fields;
    QString reason;
  };
  const QString learning = QStringLiteral("invalid_learning_context");
  const QString invalid = QStringLiteral("invalid_bridge_request");
  const QString u = QStringLiteral("u1");
  const QString s = QStringLiteral("s1");
  const QString r = QStringLiteral("https://api.test");
  // The fields follow the order of their declaration. An empty {} leaves an optional field unset,
  // while QString() sets it to an empty text, which is refused. Rows about the realm, user or
  // subject use the learning screen, which needs no paper, so that nothing else is wrong with
  // them. Only a paper or session on the learning screen gives the learning reason.
  const Case cases[] = {
      {"learning with a paper", {r, u, {}, s, {}, QStringLiteral("p1"), {}, true}, learning},
      {"learning with a session", {r, u, {}, s, {}, {}, QStringLiteral("e1"), true}, learning},
      {"a paper screen without a paper", {r, u, {}, s, {}, {}, {}, false}, invalid},
      {"an empty paper", {r, u, {}, s, {}, QString(), {}, false}, invalid},
      {"a blank at the end of the realm", {r + ' ', u, {}, s, {}, {}, {}, true}, invalid},
      {"an empty user", {r, QString(), {}, s, {}, {}, {}, true}, invalid},
      {"a tab in the subject", {r, u, {}, QStringLiteral("s\t1"), {}, {}, {}, true}, invalid},
      {"an empty session", {r, u, {}, s, {}, QStringLiteral("p1"), QString(), false}, invalid},
  };
  for (const auto& c : cases) {
    try {
      HostedExamContext context(c.fields);
      ADD_FAILURE() << "accepted: " << c.what;
    } catch (const HostedExamFault& fault) {
      EXPECT_EQ(fault.reason(), c.reason) << c.what;
    }
  }
}

TEST(HostedExamScriptsTest, ChannelsAreLongRandomHexAndCheckedForShape) {
  const QString first = randomHostedExamChannel();
  // Forty-eight hex digits hold 192 bits, so two equal channels in a row would point to a broken
  // source and not to chance.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{48}$")).match(first).hasMatch()) << first.toStdString();
  EXPECT_TRUE(isValidHostedExamChannel(first));
  EXPECT_NE(randomHostedExamChannel(), first);
  // Both bounds are tried from either side. The rows with a line break and with a plus have 16 or
  // more characters, so it is the character that fails them and not the length.
  const std::pair<QString, bool> cases[] = {
      {QString(16, QLatin1Char('a')), true},  {QString(15, QLatin1Char('a')), false},
      {QString(128, QLatin1Char('Z')), true}, {QString(129, QLatin1Char('Z')), false},
      {QStringLiteral("abcd_efgh-ijkl09"), true}, {QStringLiteral("abcdefghijklmnop\n"), false},
      {QStringLiteral("abcdefgh+jklmnop"), false}, {QString(), false},
  };
  for (const auto& [channel, valid] : cases) {
    EXPECT_EQ(isValidHostedExamChannel(channel), valid) << channel.toStdString();
  }
}

}  // namespace
}  // namespace hosted_exam_scripts_test
}  // namespace pellbrook
