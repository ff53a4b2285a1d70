/*
 * Checks how a location and an optional extra value turn into a page name and its arguments. The
 * table-driven part gives each row its own router built from the real route table, navigates once,
 * and compares the visible page, the listed arguments and, where a row names one, the final path.
 * The later tests go beneath the router and call the exam-address check, the horizontal page
 * builder, the auth page builder and the argument readers directly. When a row fails, those direct
 * tests help tell a wrong route entry from a wrong reader.
 */
#include <gtest/gtest.h>

#include "ui/navigation/app_router.h"
#include "ui/navigation/route_arguments.h"
#include "ui/navigation/route_pages.h"

using namespace pellbrook;

namespace {

// Rows are filled by position, so a field added in the middle shifts the values after it in the
// rows below. A new field belongs at the end with a default, as finalPath has.
struct RouteCase {
  const char* name;
  // Goes to the router as typed, query and percent-encoding included, so a row can test decoding
  // too.
  QString location;
  // Any QVariant may stand here, not just a map: two rows pass a string and a number to reach the
  // error page.
  QVariant extra;
  QString page;
  // Arguments of the page that a row leaves out are not noticed, so a row lists just the ones it
  // is about.
  QVariantMap arguments;  // checked key by key; empty = not checked
  QString finalPath = {};  // after redirects, when it differs
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RouteCase. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

// Fixes the type of the nested braces, so that one map can be a value inside another:
// map({{"headers", map({{"a", 1}})}}) has one key whose value is itself a map. A key given twice
// keeps its last value, because insert replaces.
QVariantMap map(std::initializer_list<std::pair<QString, QVariant>> items) {
  QVariantMap m;
  for (const auto& [k, v] : items) m.insert(k, v);
  return m;
}

// Holds no state of its own; the row comes from GetParam().
class RouteTableTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteTableTest, BuildsThePageWithItsArguments) {
  const RouteCase& c = GetParam();
  // A new router for each row keeps the stack and redirects of one row away from the next.
  AppRouter router(buildRouteTable());
  router.go(c.location, c.extra);
  // Read straight after go, with no event loop in between, so the route table must have settled
  // the page, redirects included, by the time go returns.
  const nav::PageSpec page = router.visiblePage();
  EXPECT_EQ(page.page, c.page);
  // Walks the expected map and not the page's own, which is why surplus arguments pass and an
  // empty map checks nothing.
  for (auto it = c.arguments.begin(); it != c.arguments.end(); ++it) {
    // A missing key reads as an invalid QVariant. Rows that expect QVariant(), such as the one
    // whose headers are not a map, therefore pass both when the key is absent and when it is
    // present without a value.
    EXPECT_EQ(page.arguments.value(it.key()), it.value())
        << "argument " << it.key().toStdString() << " was " << page.arguments.value(it.key()).toString().toStdString();
  }
  // Rows without a finalPath make no statement about where the router ended up, even if a redirect
  // took place.
  if (!c.finalPath.isEmpty()) { EXPECT_EQ(router.path(), c.finalPath); }
}

// An invalid QVariant, meaning no extra at all. That is a different case from an extra of the
// wrong type: "/webview" opens with this one but shows the error page for a plain string.
const QVariant none;

// The practice rows pin how loadState is chosen: 1 for a new attempt, even with sessionId=p9, and
// 2 once an examId is present. Missing data and wrong data part ways: practice_session without a
// subject gives a message page, while a url of 5 gives the build error page. Text is decoded
// before use, so "%20Chapter%20" becomes "chapter" and "%E6%A0%91" becomes the title "树". A
// chapter without a name falls back to its id, c1.
INSTANTIATE_TEST_SUITE_P(
    Locations, RouteTableTest,
    ::testing::Values(
        RouteCase{"question_bank redirects home, query dropped", "/question_bank?x=1", none, "HomePage", {}, "/home"},
        RouteCase{"ai_practice redirect drops the query", "/ai_practice?a=b", none, "AiPracticeFilterPage", {},
             "/ai_practice_filter"},
        RouteCase{"pdf centre without category", "/pdf-resources", none, "PdfResourceCenterPage", {}},
        RouteCase{"pdf centre category normalised", "/pdf-resources?category=%20Chapter%20", none,
             "PdfResourceCenterPage", map({{"category", "chapter"}})},
        RouteCase{"past-paper download is the pdf centre on papers", "/test_paper_download", none,
             "PdfResourceCenterPage", map({{"category", "paper"}})},
        RouteCase{"resource market tab not a number", "/resource_market?tab=abc", none, "ResourceMarketPage",
             map({{"tab", 0}})},
        RouteCase{"resource market tab 2", "/resource_market?tab=2", none, "ResourceMarketPage", map({{"tab", 2}})},
        RouteCase{"resource-market ignores its query", "/resource-market?tab=2", none, "ResourceMarketPage",
             map({{"tab", 0}})},
        RouteCase{"player is not a course id", "/videos/player", none, "TencentVideoPlayerPage",
             map({{"title", "视频播放"}, {"fileId", ""}})},
        RouteCase{"unknown course", "/videos/nope", none, nav::pages::kBareText, map({{"text", "课程不存在"}})},
        RouteCase{"course ids match exactly", "/videos/HOLLIN-RECORDED", none, nav::pages::kBareText,
             map({{"text", "课程不存在"}})},
        RouteCase{"a catalogue course", "/videos/talven-live", none, "VideoCoursePage",
             map({{"courseId", "talven-live"}})},
        RouteCase{"webview without extra", "/webview", none, nav::pages::kWebView, map({{"url", ""}, {"title", "内容"}})},
        RouteCase{"question video without extra", "/question-video", none, nav::pages::kWebView,
             map({{"title", "视频讲解"}})},
        RouteCase{"headers become text", "/webview", map({{"url", "https://x"}, {"headers", map({{"a", 1}})}}),
             nav::pages::kWebView, map({{"headers", map({{"a", "1"}})}})},
        RouteCase{"headers that are not a map are dropped", "/webview", map({{"headers", "x"}}), nav::pages::kWebView,
             map({{"headers", QVariant()}})},
        RouteCase{"wrong-typed extra shows the error page", "/webview", map({{"url", 5}}), AppRouter::kPageBuildErrorPage, {}},
        RouteCase{"a non-map extra shows the error page", "/webview", QVariant(QStringLiteral("x")),
             AppRouter::kPageBuildErrorPage, {}},
        RouteCase{"srs completion zeros", "/srs/completion", none, "SrsCompletionPage",
             map({{"totalCards", 0}, {"studyMinutes", 0}, {"newCards", 0}, {"reviewCards", 0}, {"totalDays", 0}})},
        RouteCase{"unknown location", "/nowhere/at/all", none, AppRouter::kNotFoundPage, {}},
        RouteCase{"chapter practice without name", "/question_bank/subject/s1/chapter/c1/practice", none,
             nav::pages::kPractice,
             map({{"title", "c1"}, {"action", "chapter"}, {"loadState", 1}, {"subjectId", "s1"},
                  {"selection", map({{"kind", "chapterid"}, {"subjectId", "s1"}, {"itemId", "c1"}})}})},
        RouteCase{"a session id alone starts a new attempt", "/question_bank/subject/s1/chapter/c1/practice?sessionId=p9",
             none, nav::pages::kPractice, map({{"loadState", 1}, {"sessionId", "p9"}})},
        RouteCase{"an exam id resumes", "/question_bank/subject/s1/knowledge_point/k1/practice?examId=e1&name=%E6%A0%91",
             none, nav::pages::kPractice,
             map({{"loadState", 2}, {"examId", "e1"}, {"title", "树"}, {"action", "knowledgepoint"}})},
        RouteCase{"past paper practice", "/question_bank/past_papers/practice/t1", map({{"subjectId", "s1"}}),
             nav::pages::kPractice, map({{"title", "历年真题"}, {"action", "testpaper"}, {"subjectId", "s1"}})},
        RouteCase{"ai set carries its selection typed", "/question_bank/subject/s1/ai_practice",
             map({{"selection", map({{"subjectId", "s1"}, {"types", QVariantList{0}}})},
                  {"questionIds", QVariantList{1, ""}}}),
             nav::pages::kPractice,
             map({{"title", "AI智能刷题"}, {"action", "ai_practice"}, {"questionIds", QStringList{"1", ""}},
                  {"selection", map({{"kind", "fields"},
                                     {"fields", map({{"subjectId", "s1"}, {"types", QVariantList{0}}})}})}})},
        RouteCase{"ai set takes no condition text", "/question_bank/subject/s1/ai_practice",
             map({{"filter", "difficulty = 'hard'"}}), nav::pages::kPractice,
             map({{"filter", QVariant()}, {"selection", QVariant()}})},
        RouteCase{"ai set with a malformed selection shows the error page", "/question_bank/subject/s1/ai_practice",
             map({{"selection", map({{"types", "choice"}})}}), AppRouter::kPageBuildErrorPage, {}},
        RouteCase{"practice_session without subject", "/practice_session", map({{"questionIds", QStringList{"q1"}}}),
             nav::pages::kMessage, map({{"title", "练习"}, {"message", "缺少必要的参数"}})},
        RouteCase{"practice_session with an empty list", "/practice_session",
             map({{"subjectId", "s"}, {"questionIds", QStringList{}}, {"title", "错题"}}), nav::pages::kMessage,
             map({{"title", "错题"}, {"message", "缺少必要的参数"}})},
        RouteCase{"practice_session with ids", "/practice_session",
             map({{"subjectId", "s"}, {"questionIds", QStringList{"a'b", "c"}}, {"removeOnRight", true}}),
             nav::pages::kPractice,
             map({{"action", "practice_session"}, {"removeOnRight", true},
                  {"selection", map({{"kind", "id"}, {"questionIds", QStringList{"a'b", "c"}}})}})},
        RouteCase{"daily set with a blank subject falls back", "/daily_practice/do?subjectId=s7&dayKey=2026-12-14",
             map({{"subjectId", "   "}}), "DailyPracticePage", map({{"subjectId", "s7"}, {"dayKey", "2026-12-14"}})},
        RouteCase{"daily set", "/daily_practice/do",
             map({{"subjectId", "s1"}, {"questionIds", QVariantList{" a ", "", 3}}, {"examId", "e"}}),
             nav::pages::kPractice,
             map({{"action", "daily"}, {"title", "每日打卡"}, {"loadState", 2}, {"questionIds", QStringList{"a", "3"}}})},
        RouteCase{"daily result with a completion", "/daily_practice/result",
             map({{"subjectId", "s1"}, {"result", map({{"completed", true}, {"streak", 3}})}}),
             "DailyPracticeResultPage", map({{"subjectId", "s1"}})},
        RouteCase{"daily result with a wrongly typed streak", "/daily_practice/result",
             map({{"subjectId", "s1"}, {"dayKey", "d"}, {"result", map({{"streak", "3"}})}}), "DailyPracticePage",
             map({{"subjectId", "s1"}, {"dayKey", "d"}})},
        RouteCase{"question list drops empty ids", "/question_list", map({{"questionIds", QVariantList{"", "q1"}}}),
             "QuestionGroupReviewPage", map({{"questionIds", QStringList{"q1"}}, {"title", "题目列表"}})},
        RouteCase{"question list without extra", "/question_list", none, nav::pages::kMessage,
             map({{"title", "题目列表"}, {"message", "没有可复习的题目"}})},
        RouteCase{"question from a message", "/question/q5", none, "SingleQuestionPreviewPage",
             map({{"practiceTitle", "消息中的题目"}, {"questionId", "q5"}})},
        RouteCase{"pdf preview defaults", "/pdf-resources/preview", none, "PdfResourcePreviewPage",
             map({{"title", "资料预览"}, {"format", "other"}})},
        RouteCase{"pdf preview of another type", "/pdf-resources/preview", QVariant(3), AppRouter::kPageBuildErrorPage, {}},
        RouteCase{"login route", "/login", none, "LoginPage", map({{"isRoute", true}})},
        RouteCase{"mock exam legacy address", "/webview-horizontal",
             map({{"url", "https://exam.pellbrook.example.com/index.html#/login?t=1"}}), nav::pages::kHostedExamRoute, {}},
        RouteCase{"other horizontal pages get the close button", "/webview-horizontal", map({{"url", "https://x.cn/"}}),
             nav::pages::kFullWindowWebPage, map({{"mockExamCloseButton", true}})}));

// Only the legacy mock-exam address itself opens the launcher.
TEST(RouteTable, OnlyTheLegacyMockExamAddressOpensTheLauncher) {
  struct Case {
    const char* url;
    // Decides three expectations at once: the answer of the address check, the page chosen, and,
    // inverted, the close button.
    bool launcher;
  };
  // Most refused rows change one part of an accepted address: the scheme, the user info, the port,
  // the path, the fragment or the host. Port 443 is accepted because it is the default for https,
  // so writing it out names the same address. The values behind "#/login?" may differ, as the
  // first two rows show.
  const Case cases[] = {
      {"https://exam.pellbrook.example.com/index.html#/login?subjectId=s&userId=u&t=1", true},
      {"https://exam.pellbrook.example.com:443/index.html#/login?t=1", true},
      {"http://exam.pellbrook.example.com/index.html#/login?t=1", false},
      {"https://me:pw@exam.pellbrook.example.com/index.html#/login?t=1", false},
      {"https://exam.pellbrook.example.com:8443/index.html#/login?t=1", false},
      {"https://exam.pellbrook.example.com/exam/index.html#/login?t=1", false},
      {"https://exam.pellbrook.example.com/index.html#/logout?t=1", false},
      {"https://exam.pellbrook.example.com/index.html", false},
      {"https://other.example.com/index.html#/login?t=1", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // The expectations below don't stop the loop, so the trace is what tells which address failed.
    SCOPED_TRACE(c.url);
    EXPECT_EQ(nav::usesHostedExamRoute(QString::fromUtf8(c.url)), c.launcher);
    // Called without the router, to show that the builder itself makes the same choice as the
    // check above.
    const nav::PageSpec page = nav::buildMockExamAwareHorizontalPage(std::nullopt, QStringLiteral("模拟机考"),
                                                                     QString::fromUtf8(c.url));
    EXPECT_EQ(page.page, c.launcher ? nav::pages::kHostedExamRoute : nav::pages::kFullWindowWebPage);
    // toBool() gives false for an absent argument as well, so launcher pages may leave the flag
    // out or set it to false.
    EXPECT_EQ(page.arguments.value(QStringLiteral("mockExamCloseButton")).toBool(), !c.launcher);
  }
}

TEST(RouteTable, UnknownAuthRouteThrows) {
  // An unknown path has to raise an error rather than yield some default page. Another exception
  // type would fail here too.
  EXPECT_THROW(buildDefaultAuthRoutePage("/logout"), std::invalid_argument);
}

// The readers return an optional: comparing with a value also demands that there is one, and
// EXPECT_FALSE demands that there is none.
TEST(RouteArguments, LenientReaders) {
  // Entries are trimmed and numbers become text: " a " gives "a" and 3 gives "3".
  EXPECT_EQ(nav::stringListValue(QVariantList{" a ", "", 3}), (QStringList{"a", "3"}));
  // An empty list counts as no value, so a caller sees the same result as for a missing argument.
  EXPECT_FALSE(nav::stringListValue(QVariantList{}));
  // A lone string is not taken for a list of one.
  EXPECT_FALSE(nav::stringListValue(QStringLiteral("a")));
  // Blank text counts as missing. The daily row with a blank subject shows the effect: its page
  // takes s7 from the query instead.
  EXPECT_FALSE(nav::stringValue(QStringLiteral("  ")));
  EXPECT_EQ(nav::stringValue(7), "7");
  // Blanks around the number are ignored and a 0x prefix means hexadecimal: 1 * 16 + 15 = 31.
  EXPECT_EQ(nav::parseQueryInt(" 0x1F "), 31);
  EXPECT_EQ(nav::parseQueryInt("-4"), -4);
  // The whole text has to be a number; the leading 4 is not picked out.
  EXPECT_FALSE(nav::parseQueryInt("4a"));
  EXPECT_FALSE(nav::parseQueryInt(""));
}

}  // namespace
