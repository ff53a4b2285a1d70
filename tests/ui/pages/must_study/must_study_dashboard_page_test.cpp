// The must-study dashboard as the router shows it, over the test server.
#include <QFont>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "data/storage/secure_storage_service.h"
#include "support/must_study_pages_fixture.h"
#include "support/wait.h"
#include "ui/pages/must_study/must_study_dashboard_page_model.h"

namespace pellbrook {
namespace {

// Puts an edited must-study deck behind the dashboard and checks what the router then shows, in
// the page model and in the rendered items. A test first sets the fixture's deck, its offline flag
// or its refusal text, then opens the page, because the first load reads what is set by then.
// Later edits are seen only after a retry or refresh. Taps are made by calling the model directly,
// and their effect is read from the router's location and the controller's snapshot. The closing
// test builds the model without a page so that it can destroy it in mid-operation.
class MustStudyDashboardPageTest : public test::MustStudyPagesFixture {
 protected:
  // Opens the route at the given window width and hands back the model found under the page.
  // EXPECT does not stop a test, so a page that fails to open gives null here and callers must
  // assert on the result before using it.
  MustStudyDashboardPageModel* openDashboard(int width = 900) {
    start(width);
    QQuickItem* page = openAt(QStringLiteral("/must-study?subjectId=sub-1"), QStringLiteral("mustStudyDashboardPage"));
    EXPECT_TRUE(page);
    return page ? page->findChild<MustStudyDashboardPageModel*>() : nullptr;
  }
  // The index counts from zero while card ids and orders count from one, so cell 1 is card c2. An
  // index past the end gives an empty map, which fails the comparison instead of crashing.
  QVariantMap cell(MustStudyDashboardPageModel* vm, int index) { return vm->cells().value(index).toMap(); }
};

TEST_F(MustStudyDashboardPageTest, TheDeckShowsItsMasteryCountersAndGridByState) {
  deck.deck.title = QStringLiteral("系统架构必背");
  deck.deck.targetCount = 100;
  auto& p = deck.progress;
  // The current order and the next card id both name the third card, so the outline expected on
  // cell 2 agrees with either.
  p.currentOrder = 3;
  p.currentRound = 2;
  p.nextCardId = QStringLiteral("c3");
  p.cards[0].status = MustStudyStatus::mastered;
  p.cards[1].status = MustStudyStatus::wrong;
  p.cards[1].isFavorite = true;
  p.cards[2].status = MustStudyStatus::correct;
  // The counters are the progress's own, never recounted from the cells.
  p.masteredCount = 3, p.correctCount = 4, p.wrongCount = 2, p.unlearnedCount = 3, p.learnedCount = 9;
  auto* vm = openDashboard();
  ASSERT_TRUE(vm);
  ASSERT_TRUE(visible("must-study-grid"));

  // 3 mastered of the deck's 12 cards is 25%. The target of 100 set above appears only in the
  // target text and is no divisor here.
  EXPECT_EQ(textOf("must-study-percent"), "25%");
  EXPECT_EQ(vm->deckTitle(), "系统架构必背");
  EXPECT_EQ(vm->targetText(), "100道高频考点");
  EXPECT_EQ(vm->roundText(), "第 2 轮");
  EXPECT_EQ(textOf("mustStudyLearned"), "已学 9/12");
  QStringList counters;
  // Word and count are joined per counter, so the single comparison below covers wording, number
  // and order together.
  for (const QVariant& c : vm->counters()) {
    counters << c.toMap()["word"].toString() + c.toMap()["count"].toString();
  }
  EXPECT_EQ(counters, (QStringList{"掌握3", "答对4", "答错2", "未学3"}));

  EXPECT_EQ(visible("must-study-grid")->property("columns").toInt(), 10);
  QQuickItem* second = visible("must-study-card-2");
  ASSERT_TRUE(second);
  EXPECT_EQ(test::findQuickItem(second, "mustStudyStar")->isVisible(), true);
  EXPECT_EQ(cell(vm, 1)["spoken"], "必背第2题，答错");
  EXPECT_EQ(cell(vm, 0)["spoken"], "必背第1题，已掌握");
  EXPECT_EQ(cell(vm, 2)["current"], true);
  EXPECT_EQ(cell(vm, 1)["current"], false);
  EXPECT_EQ(textOf("must-study-continue"), "继续学习");
  EXPECT_FALSE(shows("mustStudyOfflineNotice"));
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(MustStudyDashboardPageTest, ContinueMakesTheFirstUnlearnedCardCurrentBeforeOpeningTheSessionAtIt) {
  // The named next card is already answered: with c1 to c3 correct, the first unlearned card is
  // c4, and continuing has to go there instead of to c2.
  deck.progress.nextCardId = QStringLiteral("c2");
  for (int i = 0; i < 3; ++i) deck.progress.cards[static_cast<size_t>(i)].status = MustStudyStatus::correct;
  auto* vm = openDashboard();
  ASSERT_TRUE(vm && visible("must-study-continue"));
  vm->continueLearning();
  ASSERT_TRUE(visible("mustStudySessionPage"));
  EXPECT_EQ(bootstrap->router()->location(), "/must-study/session?subjectId=sub-1&cardId=c4");
  EXPECT_EQ(shown().snapshot->progress.currentOrder, 4) << "stored before the session opened";
  // Back on the dashboard, a grid cell opens its own card.
  bootstrap->router()->pop();
  ASSERT_TRUE(visible("mustStudyDashboardPage"));
  // Index 6 is the seventh cell, hence c7 and order 7. The model from before the push is used
  // again, which relies on the dashboard staying alive beneath the session page.
  vm->openCell(6);
  ASSERT_TRUE(test::waitUntil([&] { return bootstrap->router()->location().endsWith("cardId=c7"); }));
  EXPECT_EQ(shown().snapshot->progress.currentOrder, 7);
}

TEST_F(MustStudyDashboardPageTest, ACompleteDeckCannotContinueOutlinesNoCellButItsCellsStillOpen) {
  // The flag, the count and the card states are set together by hand, since nothing here derives
  // one from the others.
  deck.progress.isComplete = true;
  deck.progress.masteredCount = 12;
  for (auto& c : deck.progress.cards) c.status = MustStudyStatus::mastered;
  auto* vm = openDashboard();
  ASSERT_TRUE(vm && visible("must-study-continue"));
  EXPECT_EQ(textOf("must-study-continue"), "已全部掌握");
  EXPECT_FALSE(visible("must-study-continue")->isEnabled());
  EXPECT_EQ(textOf("must-study-percent"), "100%");
  for (const QVariant& c : vm->cells()) EXPECT_FALSE(c.toMap()["current"].toBool());
  // Only the continue button is closed by completion; a cell still leads to its card for another
  // look.
  vm->openCell(0);
  ASSERT_TRUE(visible("mustStudySessionPage"));
}

TEST_F(MustStudyDashboardPageTest, BelowTheCompactWidthTheGridHasFiveColumns) {
  ASSERT_TRUE(openDashboard(540));
  QQuickItem* grid = visible("must-study-grid");
  ASSERT_TRUE(grid);
  // The default width of 900 gives ten columns, and 540 gives five.
  EXPECT_EQ(grid->property("columns").toInt(), 5);
  QQuickItem* percent = visible("must-study-percent");
  ASSERT_TRUE(percent);
  // QFont reports -1 as pixel size when the size was set in points, so this also holds the page to
  // a pixel size.
  EXPECT_EQ(percent->property("font").value<QFont>().pixelSize(), 20);
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(MustStudyDashboardPageTest, AFirstLoadThatFailsShowsTheReasonOrTheFallbackAndRetries) {
  struct Case {
    const char* what;
    bool offline;
    QString refusal;
    QString message;
  };
  // A lost connection has its own wording, a readable refusal from the server is shown as it came,
  // and one that looks like an exception is replaced by the general fallback.
  const Case cases[] = {
      {"no connection", true, {}, QStringLiteral("暂时无法连接服务器")},
      {"server words", false, QStringLiteral("专题不存在"), QStringLiteral("专题不存在")},
      {"technical words", false, QStringLiteral("NullPointerException at x.y"), QStringLiteral("操作失败，请稍后重试")},
  };
  // Nothing is cached in this test, so opening offline leaves the page with no deck to show and
  // puts it in the error state the retries start from.
  offline = true;
  auto* vm = openDashboard();
  ASSERT_TRUE(vm);
  for (const Case& c : cases) {
    offline = c.offline;
    refusal = c.refusal;
    vm->retry();
    // The status already reads error from the failure before, so the message has to be awaited
    // too; otherwise the second and third case could be judged by the previous text.
    EXPECT_TRUE(test::waitUntil([&] {
      return vm->status() == "error" && shows("mustStudyFailure") &&
             textOf("mustStudyFailureMessage") == c.message;
    })) << c.what << ": " << textOf("mustStudyFailureMessage").toStdString();
  }
  offline = false;
  // The last case leaves its refusal set, and the retry would be turned down again if it stayed.
  refusal.clear();
  vm->retry();
  EXPECT_TRUE(visible("must-study-grid")) << "重新加载 loads the deck";
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(MustStudyDashboardPageTest, OfflineTheCachedDeckShowsWithTheStripAndARefreshSaysItIsRestoring) {
  const QString deviceId = test::waitFor(SecureStorageService::getDeviceId());
  // The snapshot must be stored before the page opens and under the device id, the key by which
  // the page finds it here. Without it the offline load would end in the failure view.
  test::waitFor(cache()->saveSnapshot(deviceId, kSubject, deck));
  offline = true;
  auto* vm = openDashboard();
  ASSERT_TRUE(vm && visible("mustStudyOfflineNotice"));
  EXPECT_EQ(textOf("mustStudyOfflineText"), "当前显示本地进度，联网后会自动同步");
  EXPECT_FALSE(shows("mustStudySetAside"));
  vm->refresh();
  ASSERT_TRUE(test::waitUntil([&] { return vm->isRefreshing(); }));
  EXPECT_EQ(textOf("mustStudyOfflineText"), "正在恢复同步");
  EXPECT_FALSE(visible("mustStudyRefresh")->isEnabled());
  // The server is still out of reach, so this refresh ends without success, and the button has to
  // come back for another attempt.
  ASSERT_TRUE(test::waitUntil([&] { return !vm->isRefreshing(); }));
  EXPECT_TRUE(visible("mustStudyRefresh")->isEnabled());
}

TEST_F(MustStudyDashboardPageTest, ClosingTheDashboardWhileTheCurrentCardIsStoredOpensNothing) {
  start();
  // The session page would hold the controller meanwhile.
  auto holding = bootstrap->sharedContainer()->listen(mustStudyControllerProvider(kSubject), [](const auto&) {});
  // The test owns this model, unlike one inside a page, and can therefore destroy it at a chosen
  // moment.
  auto model = std::make_unique<MustStudyDashboardPageModel>(bootstrap->sharedContainer(), bootstrap->router(),
                                                              kSubject);
  // The snapshot is dereferenced below, so the load must have finished first.
  ASSERT_TRUE(test::waitUntil([&] { return model->status() == "ready"; }));
  const QString before = bootstrap->router()->location();
  auto opening = model->openCard(shown().snapshot->progress.cards[5]);
  // The model goes while its card is still being stored, so whatever runs afterwards must neither
  // touch it nor navigate.
  model.reset();
  // Waiting for the pending operation to end gives a late navigation its chance; checking the
  // location at once would prove nothing.
  test::waitFor(std::move(opening));
  EXPECT_EQ(bootstrap->router()->location(), before);
  EXPECT_FALSE(shows("mustStudySessionPage"));
}

}  // namespace
}  // namespace pellbrook
