// The past papers page and the attempt page of a paper over the past-paper
// list (support/past_papers_fixture.h).
#include "ui/pages/past_papers/past_papers_page_model.h"

#include <gtest/gtest.h>

#include "support/past_papers_fixture.h"
#include "ui/navigation/app_router.h"
#include "ui/pages/attempt_list/attempt_list_page_model.h"

namespace pellbrook {
namespace {

using test::kPapers;
using test::PastPapersNotifierTest;
using test::RecordedRequest;
using test::ScriptedReply;
using test::serverPaper;

// Returning from a practice must fetch the papers again, since their statistics may have changed
// meanwhile. The request count shows that opening the practice causes no fetch and that going back
// causes exactly one.
TEST_F(PastPapersNotifierTest, ComingBackFromAPaperPracticeReloadsThePaperStatistics) {
  // The attempt page asks for its history as well, so the server needs an answer for it; an empty
  // list is enough here.
  server->on("GET", "/v1/exams/exam/history-filtered", [](const RecordedRequest&) {
    return ScriptedReply::plain(Json{{"success", true}, {"data", Json::array()}});
  });
  // The notifier is loaded before the practice starts, which accounts for the first of the two
  // paper requests.
  auto notifier = loaded();
  AppRouter router{buildRouteTable()};
  AttemptListPageModel page(
      container, QVariantMap{{"kind", "pastPaper"}, {"subjectId", "s1"}, {"testPaperId", "p-a"}, {"paperName", "卷"}},
      &router);
  // The server's answer changes before the practice opens, yet the notifier keeps its old value
  // until the reload after the pop.
  replies["s1"]["data"][0]["doCount"] = 3;
  page.start();
  ASSERT_TRUE(router.location().startsWith(QStringLiteral("/question_bank/past_papers/practice/p-a")));
  EXPECT_EQ(server->requestCount(kPapers), 1);
  ASSERT_TRUE(router.pop());
  // The reload finishes some time after pop(), so the test waits for the new count itself. The
  // paper at index 0 of the reply is read at index 1 of the list, because the list has an order of
  // its own.
  ASSERT_TRUE(test::waitUntil([&] {
    const auto& list = notifier->state().valueOrNull();
    return notifier->state().hasData() && list && !list->empty() && list->at(1).doCount == 3;
  }));
  EXPECT_EQ(server->requestCount(kPapers), 2);
}

// One model is taken through failure, recovery, filtering and opening a paper. The steps build on
// each other: each filter is set back before the next is tried.
TEST_F(PastPapersNotifierTest, ThePageShowsTheChipsAndPapersAndOpensAPapersAttemptPage) {
  // A reply with success false counts as a failed load, and its message is shown after the page's
  // own prefix.
  replies["s1"] = Json{{"success", false}, {"message", "服务维护中"}};
  AppRouter router{buildRouteTable()};
  PastPapersPageModel page(container, &router);
  ASSERT_TRUE(test::waitUntil([&] { return page.status() != "loading"; }));
  EXPECT_EQ(page.status(), QStringLiteral("error"));
  EXPECT_EQ(page.errorText(), QStringLiteral("加载失败: 服务维护中"));

  replies["s1"] = Json{{"success", true},
                       {"data", Json::array({serverPaper("p-a", "2023年上半年 软件设计师 上午卷", 2),
                                             serverPaper("p-new", "2024年 综合知识", 3)})}};
  replies["s1"]["data"][0]["accuracy"] = 83.333;
  // The reply is replaced before the retry, so the same model recovers without being rebuilt.
  page.retry();
  ASSERT_TRUE(test::waitUntil([&] { return page.status() == "ready"; }));
  // Writes a row of chips as labels with "*" after the selected one, so one comparison checks the
  // texts, the order and the selection.
  const auto labels = [](const QVariantList& chips) {
    QStringList out;
    for (const QVariant& chip : chips) {
      out << chip.toMap().value("label").toString() + (chip.toMap().value("selected").toBool() ? "*" : "");
    }
    return out;
  };
  EXPECT_EQ(labels(page.typeChips()), (QStringList{"全部*", "综合知识", "案例"}));
  EXPECT_EQ(labels(page.yearChips()), (QStringList{"全部年份*", "近5年", "近10年", "随机年份"}));
  // The 2024 paper comes first although the server sent it second, which is why p-a is read at
  // index 1.
  ASSERT_EQ(page.papers().size(), 2);
  const QVariantMap first = page.papers()[1].toMap();
  EXPECT_EQ(first.value("id").toString(), QStringLiteral("p-a"));
  EXPECT_EQ(first.value("progressText").toString(), QStringLiteral("2/3"));
  // The server's 83.333 is cut to two decimals for display.
  EXPECT_EQ(first.value("accuracyText").toString(), QStringLiteral("83.33%"));

  page.selectType(static_cast<int>(PaperTypeFilter::comprehensive));
  EXPECT_EQ(labels(page.typeChips()), (QStringList{"全部", "综合知识*", "案例"}));
  EXPECT_EQ(page.papers().size(), 1);
  page.selectType(static_cast<int>(PaperTypeFilter::all));
  page.selectYear(static_cast<int>(PaperYearFilter::randomYear));
  // The drawn year is kept in a provider of its own, and the random chip shows that year in place
  // of its general label.
  const std::optional<int> drawn = container->read(selectedRandomPaperYearProvider)->state();
  ASSERT_TRUE(drawn);
  EXPECT_EQ(labels(page.yearChips()).last(), QStringLiteral("随机·%1*").arg(*drawn));
  page.selectYear(static_cast<int>(PaperYearFilter::randomYear));  // draws the other year
  // The papers span two years, 2023 and 2024, so a second draw that avoids the last one has just
  // one result left.
  ASSERT_TRUE(test::waitUntil([&] { return container->read(selectedRandomPaperYearProvider)->state() != drawn; }));
  page.selectYear(static_cast<int>(PaperYearFilter::all));

  // The page is given the id alone; the subject and the paper name checked below are filled in by
  // the model.
  page.openPaper(QStringLiteral("p-a"));
  EXPECT_EQ(router.location(), QStringLiteral("/question_bank/past_papers/nav/p-a"));
  const nav::PageSpec shown = router.visiblePage();
  EXPECT_EQ(shown.page, QStringLiteral("AttemptListPage"));
  EXPECT_EQ(shown.arguments.value("subjectId").toString(), QStringLiteral("s1"));
  EXPECT_EQ(shown.arguments.value("paperName").toString(), QStringLiteral("2023年上半年 软件设计师 上午卷"));
}

}  // namespace
}  // namespace pellbrook
