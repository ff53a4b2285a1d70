/*
 * Runs a table of saved attempts through openingFor and hands each result to a real AppRouter,
 * then inspects the page that ends up visible. An opening is either a location for go() or a page
 * with arguments for pushPage(), and byRoute tells which. Checking the built page as well as the
 * location also covers the route table's parsing and the values passed through extra.
 */
#include "ui/pages/practice_history/attempt_opening.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/navigation/app_router.h"

namespace pellbrook {
namespace attempt_opening_test {

// Where continuing an attempt goes, and that the route builds the practice screen it means.
TEST(AttemptOpening, ContinueRoutesByTheAttemptsMode) {
  struct Case {
    const char* name;
    const char* action;
    const char* objectId;
    const char* paperId;
    const char* title;
    // This field doubles as the expected value of byRoute: an empty string means false.
    const char* location;  // "" when the practice screen is pushed directly
    const char* page;      // what the user sees
    const char* shownAction;
    const char* shownTitle;
  };
  // A past paper or chapter whose id is empty cannot fill its path segment, so it is expected to
  // be pushed directly. The title "TCP/IP 100%V2" holds a slash, a space and a percent sign: it
  // must become TCP%2FIP%20100%25V2 in the location and come back unchanged as the page's title.
  const std::vector<Case> cases = {
      {"mock exam", "mock_exam", "", "", "模拟考试一", "/question_bank/mock_exam/practice?examId=e1",
       "MockExamPracticePage", "", ""},
      {"past paper", "testpaper", "", "p1", "2023 上半年", "/question_bank/past_papers/practice/p1?examId=e1",
       "PracticePage", "testpaper", "2023 上半年"},
      {"past paper without its id", "testpaper", "", "", "真题", "", "PracticePage", "testpaper", "真题"},
      {"chapter, name encoded", "chapter", "c1", "", "TCP/IP 100%V2",
       "/question_bank/subject/s1/chapter/c1/practice?name=TCP%2FIP%20100%25V2&examId=e1", "PracticePage", "chapter",
       "TCP/IP 100%V2"},
      {"chapter without its id", "chapter", "", "", "第一章", "", "PracticePage", "chapter", "第一章"},
      {"knowledge point", "knowledgepoint", "k1", "", "栈",
       "/question_bank/subject/s1/knowledge_point/k1/practice?name=%E6%A0%88&examId=e1", "PracticePage",
       "knowledgepoint", "栈"},
      {"ai practice", "ai_practice", "", "", "智能练题", "/ai_practice/practice?examId=e1", "PracticePage",
       "ai_practice", "智能练题"},
      {"daily", "daily", "", "", "每日打卡", "", "PracticePage", "daily", "每日打卡"},
      {"practice session", "practice_session", "", "", "错题", "", "PracticePage", "practice_session", "错题"},
      {"no action, no title", "", "", "", "", "", "PracticePage", "practice", "继续练题"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PracticeAttempt a;
    a.id = "e1";
    a.subjectId = "s1";
    a.action = QString::fromUtf8(c.action);
    a.objectId = QString::fromUtf8(c.objectId);
    a.paperId = QString::fromUtf8(c.paperId);
    a.title = QString::fromUtf8(c.title);
    const AttemptOpening o = openingFor(a);
    // A new router for each case keeps a page opened by the previous one from satisfying the
    // checks.
    AppRouter router(buildRouteTable());
    EXPECT_EQ(o.byRoute, *c.location != '\0');
    if (o.byRoute) {
      EXPECT_EQ(o.location, QString::fromUtf8(c.location));
      // The past paper location carries no title, so the title expected below has to travel in
      // extra.
      router.go(o.location, o.extra);
    } else {
      router.pushPage(o.page, o.arguments);
    }
    const nav::PageSpec page = router.visiblePage();
    EXPECT_EQ(page.page, QString::fromUtf8(c.page));
    EXPECT_EQ(page.arguments.value("examId").toString(), "e1");
    // The mock exam page is checked for its name and examId alone, so its empty shownAction and
    // shownTitle are not compared.
    if (page.page != QLatin1String("PracticePage")) continue;
    EXPECT_EQ(page.arguments.value("loadState").toInt(), 2) << "resumes the attempt";
    EXPECT_EQ(page.arguments.value("action").toString(), QString::fromUtf8(c.shownAction));
    EXPECT_EQ(page.arguments.value("title").toString(), QString::fromUtf8(c.shownTitle));
    EXPECT_EQ(page.arguments.value("subjectId").toString(), "s1");
    EXPECT_EQ(page.arguments.value("removeOnRight").toBool(), false);
  }
}

}  // namespace attempt_opening_test
}  // namespace pellbrook
