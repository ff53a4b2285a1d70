/*
 * Drives the practice history page model against a scripted server, with a real router and state
 * container around it. Each test sets the fixture's records and failure flags, calls open() to
 * build the page and wait for its first load, then acts on the model and checks rows, messages,
 * recorded requests and the visible page. The server handlers read the flags and records on every
 * request, so a test can change the outcome between two calls. Marks for attempts being continued,
 * deleted or removed live in the container's providers, not in the fixture.
 */
#include "ui/pages/practice_history/practice_history_page_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/api_service.h"
#include "data/storage/subject_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"

namespace pellbrook {
namespace practice_history_page_test {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kHistoryPath = QStringLiteral("/v1/exams/exam/history");
const QString kTotalsPath = QStringLiteral("/v1/answers/stats/home");
const QString kDeletePath = QStringLiteral("/v1/exams/exam/delete");

// Builds one history entry as the server would send it. The name is derived from the id, "练习 a"
// for "a", and the fixed ObjectId c1 and SubjectId s1 are what the chapter route is later expected
// to contain.
Json record(const char* id, const char* action, const char* start, const char* score = "1/10") {
  return Json{{"Id", id},         {"ObjectName", std::string("练习 ") + id}, {"Action", action},
              {"Score", score},   {"ObjectId", "c1"},                         {"SubjectId", "s1"},
              {"StartTime", start}, {"EndTime", start},                       {"TotalQuestions", 10}};
}

// Owns the container, router and page for one test, and plays the server's side through three
// handlers.
class PracticeHistoryPageModelTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), true);
    // The service overrides capture this bare pointer, so the container has to be disposed before
    // the base fixture is torn down.
    ApiClient* c = client.get();
    // The overrides point both services at the test client and fix the subject to s1 and the user
    // to u1, so that requests, routes and per-user marks have known values.
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        examApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<ExamApiService>(*c); }),
        statsApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<StatsApiService>(*c); }),
        currentSubjectProvider.overrideWith([](state::Ref&) {
          return std::make_shared<CurrentSubjectNotifier>(Subject{"s1", "中级 软件设计师", 1});
        }),
        fixedUserDataOwner(QStringLiteral("u1"))});
    // The older record comes first here, so a newest-first display cannot result from merely
    // keeping the server's order.
    history = Json::array({record("a", "chapter", "2026-01-01T08:00:00"), record("b", "daily", "2026-01-02T08:00:00")});
    server->on("GET", kHistoryPath, [this](const RecordedRequest&) {
      return historyRefused ? ScriptedReply::refuse(QStringLiteral("服务繁忙，请稍后再试")) : ScriptedReply::ok(history);
    });
    server->on("GET", kTotalsPath, [this](const RecordedRequest&) {
      if (totalsFail) return ScriptedReply::authError(QStringLiteral("boom"), 500);
      return ScriptedReply::ok(Json{{"totalAnswers", 4}, {"rightCount", 3}});
    });
    server->on("POST", kDeletePath, [this](const RecordedRequest& r) {
      if (deleteRefused) return ScriptedReply::refuse(QStringLiteral("记录正在使用"));
      // A body without examId yields an empty string, which matches none of the records and
      // deletes nothing.
      const std::string id = r.body.value("examId", std::string());
      Json kept = Json::array();
      for (const Json& e : history) {
        if (e["Id"] != id) kept.push_back(e);
      }
      // Storing the shortened list makes later history requests agree with the delete, as a real
      // server would.
      history = kept;
      return ScriptedReply::ok(Json::object());
    });
  }

  void TearDown() override {
    // The page goes first because it was given the container and a pointer to the router; both
    // must still be usable while it is destroyed.
    page.reset();
    router.dispose();
    container->dispose();
    ApiTestFixture::TearDown();
  }

  // Must be called before shownIds() or row(), which dereference page. Flags and records for the
  // first load have to be set before this call. It returns once the status leaves "loading",
  // whether the load succeeded or failed, so tests check the status themselves.
  PracticeHistoryPageModel& open() {
    page = std::make_unique<PracticeHistoryPageModel>(container, &router);
    // Messages are collected in order over the whole test, which lets a test wait for a certain
    // number of them.
    QObject::connect(page.get(), &PageModel::message, [this](const QString& text) { snackBars << text; });
    EXPECT_TRUE(test::waitUntil([&] { return page->status() != QLatin1String("loading"); }));
    return *page;
  }

  QStringList shownIds() const {
    QStringList ids;
    for (const QVariant& row : page->attempts()) ids << row.toMap().value("id").toString();
    return ids;
  }

  // Gives an empty map when the id is not shown. Flags read from that map come out false, so a
  // check for false means something only if the row is known to exist.
  QVariantMap row(const QString& id) const {
    for (const QVariant& r : page->attempts()) {
      if (r.toMap().value("id") == id) return r.toMap();
    }
    return {};
  }

  std::shared_ptr<state::Container> container;
  // Starting on the history page makes it the first root page, so page counts in the tests include
  // it.
  AppRouter router{buildRouteTable(), QStringLiteral("/practice_history")};
  std::unique_ptr<PracticeHistoryPageModel> page;
  Json history;
  bool historyRefused = false;
  bool totalsFail = false;
  bool deleteRefused = false;
  QStringList snackBars;
};

TEST_F(PracticeHistoryPageModelTest, ShowsTheAttemptsNewestFirstWithTheirStatistics) {
  auto& vm = open();
  ASSERT_EQ(vm.status(), "ready");
  EXPECT_EQ(shownIds(), (QStringList{"b", "a"}));
  // Two records of 10 questions give 20, 3 right out of 4 answers gives 75.0%, and the two start
  // dates give 2 days.
  EXPECT_EQ(vm.stats().value("totalQuestions").toInt(), 20);
  EXPECT_EQ(vm.stats().value("accuracyText").toString(), "75.0%");
  EXPECT_EQ(vm.stats().value("totalDays").toInt(), 2);
  EXPECT_TRUE(vm.statsErrorText().isEmpty());
  const QVariantMap b = row("b");
  EXPECT_EQ(b.value("timeText").toString(), "最后练题时间：01-02 08:00:00");
  EXPECT_EQ(b.value("progressText").toString(), "进度：1/10");
  // The score "1/10" is read as a fraction: 1 / 10 = 0.1.
  EXPECT_DOUBLE_EQ(b.value("progress").toDouble(), 0.1);
  EXPECT_EQ(b.value("canContinue").toBool(), true);
  // Both requests were sent for the current subject.
  ASSERT_EQ(server->requests(kHistoryPath).size(), 1);
  EXPECT_EQ(server->requests(kHistoryPath).front().query.queryItemValue("limit"), "50");
  EXPECT_EQ(server->requests(kTotalsPath).front().query.queryItemValue("subjectId"), "s1");
}

TEST_F(PracticeHistoryPageModelTest, AFailedHistoryShowsTheErrorWithRetry) {
  historyRefused = true;
  auto& vm = open();
  EXPECT_EQ(vm.status(), "error") << "not the empty history";
  EXPECT_EQ(vm.errorText(), "服务繁忙，请稍后再试");
  historyRefused = false;
  vm.retry();
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == QLatin1String("ready"); }));
  EXPECT_EQ(shownIds().size(), 2);
}

TEST_F(PracticeHistoryPageModelTest, FailedTotalsLeaveTheHistoryShownAndTheAccuracyUnknown) {
  totalsFail = true;
  auto& vm = open();
  ASSERT_EQ(vm.status(), "ready");
  EXPECT_EQ(shownIds().size(), 2);
  // The accuracy comes from the totals request, so without it a dash is shown rather than a
  // misleading 0%.
  EXPECT_EQ(vm.stats().value("accuracyText").toString(), "—");
  EXPECT_FALSE(vm.statsErrorText().isEmpty());
  totalsFail = false;
  vm.retry();
  ASSERT_TRUE(test::waitUntil([&] { return vm.statsErrorText().isEmpty(); }));
  EXPECT_EQ(vm.stats().value("accuracyText").toString(), "75.0%");
}

TEST_F(PracticeHistoryPageModelTest, DeleteAsksThenRemovesOnceAndUndoesARefusal) {
  auto& vm = open();
  vm.askDelete("a");
  ASSERT_TRUE(vm.deleteConfirmationOpen());
  vm.cancelDelete();
  // Asking and cancelling must stay local; a request goes out after confirmDelete().
  EXPECT_EQ(server->requestCount(kDeletePath), 0);

  // A refused delete: the card vanishes, then shows again with the reason.
  deleteRefused = true;
  vm.askDelete("a");
  vm.confirmDelete();
  // Checked before waiting for any reply, so the row must be hidden by confirmDelete() itself.
  EXPECT_FALSE(shownIds().contains("a")) << "hidden at once";
  ASSERT_TRUE(test::waitUntil([&] { return !snackBars.isEmpty(); }));
  EXPECT_EQ(snackBars.last(), "删除失败: 记录正在使用");
  EXPECT_TRUE(shownIds().contains("a"));

  // A double confirmation deletes once.
  deleteRefused = false;
  // Drops the refused delete from the record, so the count below covers the double confirmation
  // alone.
  server->clearRequests();
  vm.askDelete("a");
  vm.confirmDelete();
  vm.askDelete("a");
  vm.confirmDelete();
  // One message is left from the refusal, so the second one marks the end of the successful
  // delete.
  ASSERT_TRUE(test::waitUntil([&] { return snackBars.size() == 2; }));
  EXPECT_EQ(snackBars.last(), "删除成功");
  EXPECT_EQ(server->requestCount(kDeletePath), 1);
  EXPECT_EQ(shownIds(), QStringList{"b"});
  // With both mark sets empty, "a" is missing because the list itself no longer holds it, not
  // because a leftover mark hides it.
  EXPECT_TRUE(container->read(practiceHistoryDeletingIdsProvider)->state().isEmpty());
  EXPECT_TRUE(container->read(practiceHistoryRemovedIdsProvider)->state().isEmpty());
}

TEST_F(PracticeHistoryPageModelTest, ContinueOpensOncePerAttemptAndReloadsOnReturn) {
  auto& vm = open();
  // Baseline for the reload check at the end.
  const int loads = server->requestCount(kHistoryPath);
  vm.continueAttempt("a");
  vm.openAttempt("a");  // a tap while it opens does nothing
  ASSERT_EQ(router.visiblePage().page, "PracticePage");
  EXPECT_EQ(router.location(), "/question_bank/subject/s1/chapter/c1/practice?name=%E7%BB%83%E4%B9%A0%20a&examId=a");
  // The count is the history page plus one practice page; a second opening would make it 3.
  EXPECT_EQ(router.rootPages().size(), 2) << "one practice screen, not two";
  EXPECT_TRUE(row("a").value("continuing").toBool());

  // A mode without a route: the practice screen is pushed directly.
  vm.continueAttempt("b");
  ASSERT_EQ(router.visiblePage().page, "PracticePage");
  EXPECT_EQ(router.visiblePage().arguments.value("action").toString(), "daily");
  EXPECT_EQ(router.rootPages().size(), 3);

  // The first pop closes the practice of "b", the second that of "a". Each attempt stays marked as
  // continuing until its page returns.
  ASSERT_TRUE(router.pop());
  ASSERT_TRUE(router.pop());
  ASSERT_TRUE(test::waitUntil([&] { return container->read(practiceHistoryContinuingIdsProvider)->state().isEmpty(); }));
  // At least one further fetch is required; the two returns may share one or cause one each.
  EXPECT_GE(server->requestCount(kHistoryPath), loads + 1) << "fetched again after the practice";
  EXPECT_FALSE(row("a").value("continuing").toBool());
}

TEST_F(PracticeHistoryPageModelTest, ALegacyMockExamIsReviewedButNotContinued) {
  // Replaced before open(), since the first load already reads these records.
  history = Json::array({record("m", "moni", "2026-01-01T08:00:00")});
  auto& vm = open();
  EXPECT_FALSE(row("m").value("canContinue").toBool());
  vm.openAttempt("m");
  vm.continueAttempt("m");
  // Neither call may navigate, so the router still shows its starting page.
  EXPECT_EQ(router.visiblePage().page, "PracticeHistoryPage");
  vm.review("m");
  EXPECT_EQ(router.visiblePage().page, "ExamAttemptReviewPage");
  EXPECT_EQ(router.visiblePage().arguments.value("title").toString(), "练习 m");
  EXPECT_EQ(router.visiblePage().arguments.value("practiceTitle").toString(), "历史单题练习");
}

// The marks of a continue or a delete are the user's: another user's page
// starts with none, and no attempt of theirs is hidden or shown as busy.
TEST_F(PracticeHistoryPageModelTest, TheAttemptMarksStartEmptyForAnotherUser) {
  auto& vm = open();
  // Gathers the three mark sets so that the same steps run on each of them.
  const std::vector<const state::NotifierProvider<AttemptIdSet>*> sets = {
      &practiceHistoryContinuingIdsProvider, &practiceHistoryDeletingIdsProvider, &practiceHistoryRemovedIdsProvider};
  for (const auto* set : sets) addAttemptId(*container->read(*set), QStringLiteral("a"));
  // The mark in the removed set is what hides the row, which proves the marks took effect before
  // the user changes.
  ASSERT_FALSE(shownIds().contains("a"));

  container->read(userDataOwnerProvider)->setUserId(QStringLiteral("u2"));
  for (const auto* set : sets) {
    SCOPED_TRACE(set->name().toStdString());
    EXPECT_TRUE(container->read(*set)->state().isEmpty());
  }
  // Waiting for the row as well as the status matters: without "a" in the list, row("a") would be
  // empty and both checks below would pass for the wrong reason.
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == QLatin1String("ready") && shownIds().contains("a"); }));
  EXPECT_FALSE(row("a").value("continuing").toBool());
  EXPECT_FALSE(row("a").value("deleting").toBool());
}

}  // namespace practice_history_page_test
}  // namespace pellbrook
