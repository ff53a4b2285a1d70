// The practice history and the AI practice page as a signed-in user walks
// them, against the dev server and through the app's own page models: an
// attempt practised in the app shows in the history with its statistics, is
// continued where it was left, reviewed and deleted; an AI set is asked for,
// practised, listed with its counts, continued and deleted.
#include <gtest/gtest.h>

#include <memory>

#include "data/storage/subject_providers.h"
#include "data/session/current_user_provider.h"
#include "support/chapter_road_fixture.h"
#include "support/wait.h"
#include "ui/navigation/uri_component.h"
#include "ui/pages/ai_practice/ai_practice_page_model.h"
#include "ui/pages/practice_history/practice_history_page_model.h"

namespace pellbrook {
namespace practice_history_flow_test {

using test::keysFor;

const QString kPhone = QStringLiteral("13600000011");
const QString kPassword = QStringLiteral("history-pass-1");

class PracticeHistoryFlowTest : public test::ChapterRoadFixture {
 protected:
  void SetUp() override {
    ChapterRoadFixture::SetUp();
    signUpAndSignIn(kPhone, kPassword);
  }

  // Answers the first `verdicts.size()` questions of the open practice screen.
  void answer(PracticePageModel& screen, const QList<bool>& verdicts) {
    for (int i = 0; i < static_cast<int>(verdicts.size()); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(screen.currentIndex(), i);
      const QString keys = keysFor(screen.questions()->at(i), verdicts[i]);
      ASSERT_FALSE(keys.isEmpty()) << "a choice question";
      test::waitFor(screen.answer(i, keys));
      ASSERT_EQ(screen.questions()->questionAt(i).value("uploadPending"), false);
      screen.next();
    }
  }
};

TEST_F(PracticeHistoryFlowTest, AnAttemptIsListedContinuedReviewedAndDeleted) {
  choose("sub-wg", "中级 网络工程师");
  const Json chapter = devServer->seedBank().rows(
      "SELECT c.name AS name, (SELECT COUNT(*) FROM Question q WHERE q.chapterid = c.id) AS total "
      "FROM Chapter c WHERE c.id = 'wg-c1-2'");
  ASSERT_EQ(chapter.size(), 1u);
  const QString name = QString::fromStdString(chapter[0]["name"].get<std::string>());
  const int total = chapter[0]["total"].get<int>();
  ASSERT_GE(total, 3);

  // Nothing practised yet.
  router.go(QStringLiteral("/practice_history"));
  auto history = std::make_unique<PracticeHistoryPageModel>(container, &router);
  ASSERT_TRUE(test::waitUntil([&] { return history->status() != QLatin1String("loading"); }));
  ASSERT_EQ(history->status(), "ready") << history->errorText().toStdString();
  EXPECT_TRUE(history->attempts().isEmpty());
  EXPECT_EQ(history->stats().value("accuracyText").toString(), "0.0%");

  // Practise the chapter in the app: right, wrong; then back.
  router.push(QStringLiteral("/question_bank/subject/sub-wg/chapter/wg-c1-2/practice?name=") + encodeUriComponent(name) +
              QStringLiteral("&sessionId=1"));
  PracticePageModel& screen = openPractice();
  answer(screen, {true, false});
  ASSERT_TRUE(screen.notifier()->examId());
  const QString examId = *screen.notifier()->examId();
  leavePractice();
  ASSERT_EQ(router.visiblePage().page, "PracticeHistoryPage");

  // The history, fetched again (as on return from a continue), shows it.
  history->retry();
  const auto listed = [&] { return history->status() == QLatin1String("ready") && history->attempts().size() == 1; };
  ASSERT_TRUE(test::waitUntil(listed)) << history->status().toStdString();
  QVariantMap row = history->attempts().front().toMap();
  EXPECT_EQ(row.value("id").toString(), examId);
  EXPECT_EQ(row.value("title").toString(), name);
  EXPECT_EQ(row.value("progressText").toString(), QStringLiteral("进度：2/%1").arg(total));
  EXPECT_TRUE(row.value("timeText").toString().startsWith("最后练题时间："));
  EXPECT_FALSE(row.value("timeText").toString().contains("未知"));
  EXPECT_EQ(history->stats().value("totalQuestions").toInt(), total);
  EXPECT_EQ(history->stats().value("accuracyText").toString(), "50.0%");
  EXPECT_EQ(history->stats().value("totalDays").toInt(), 1);
  EXPECT_EQ(history->stats().value("recentDaysText").toString(), "1天");

  // Continue: the chapter's practice route resumes the attempt at the third question.
  history->continueAttempt(examId);
  ASSERT_EQ(router.visiblePage().arguments.value("examId").toString(), examId);
  PracticePageModel& resumed = openPractice();
  EXPECT_EQ(resumed.notifier()->examId(), examId) << "the same record";
  EXPECT_EQ(resumed.currentIndex(), 2);
  EXPECT_EQ(resumed.rightCount(), 1);
  const QString third = keysFor(resumed.questions()->at(2), true);
  test::waitFor(resumed.answer(2, third));
  leavePractice();
  ASSERT_TRUE(test::waitUntil([&] {
    return listed() && history->attempts().front().toMap().value("progressText") == QStringLiteral("进度：3/%1").arg(total);
  }));
  // The continue ends with its own reload; another refresh may show the new
  // progress first, so wait for the mark rather than read it at once.
  EXPECT_TRUE(test::waitUntil([&] { return container->read(practiceHistoryContinuingIdsProvider)->state().isEmpty(); }));
  EXPECT_EQ(history->stats().value("accuracyText").toString(), QString::number(200.0 / 3.0, 'f', 1) + "%");

  // Review opens the attempt's review page.
  history->review(examId);
  EXPECT_EQ(router.visiblePage().page, "ExamAttemptReviewPage");
  EXPECT_EQ(router.visiblePage().arguments.value("examId").toString(), examId);
  ASSERT_TRUE(router.pop());

  // Delete: asked, then gone from the list and from the server; the answers still count.
  QStringList snackBars;
  QObject::connect(history.get(), &PageModel::message, [&](const QString& t) { snackBars << t; });
  history->askDelete(examId);
  ASSERT_TRUE(history->deleteConfirmationOpen());
  history->confirmDelete();
  ASSERT_TRUE(test::waitUntil([&] { return !snackBars.isEmpty(); }));
  EXPECT_EQ(snackBars.last(), "删除成功");
  EXPECT_TRUE(history->attempts().isEmpty());
  EXPECT_EQ(get(QStringLiteral("/v1/exams/detail-optimized/") + examId).value("success", Json()), false);
  EXPECT_NE(history->stats().value("accuracyText").toString(), "0.0%");
}

TEST_F(PracticeHistoryFlowTest, AnAiSetFromTheFilterToItsDeletion) {
  choose("sub-jg", "高级 系统架构设计师");
  router.go(QStringLiteral("/ai_practice_filter"));
  auto page = std::make_unique<AiPracticeFilterPageModel>(container, &router);
  QStringList snackBars;
  QObject::connect(page.get(), &PageModel::message, [&](const QString& t) { snackBars << t; });
  ASSERT_TRUE(test::waitUntil([&] { return page->status() != QLatin1String("loading"); }));
  EXPECT_EQ(page->status(), "empty") << page->errorText().toStdString();
  EXPECT_EQ(page->typeChoices().size(), 4) << "a senior subject offers essays";

  // Choice questions not yet answered, five of them.
  page->setQuestionState(1);
  page->setQuestionType(1);
  page->setQuantity(5);
  page->start();
  ASSERT_TRUE(test::waitUntil([&] { return router.visiblePage().page == QLatin1String("PracticePage"); }))
      << snackBars.join(" ").toStdString();
  const QStringList ids = router.visiblePage().arguments.value("questionIds").toStringList();
  ASSERT_FALSE(ids.isEmpty());
  EXPECT_LE(ids.size(), 5);
  for (const QString& id : ids) {
    const Json q = devServer->seedBank().rows("SELECT subjectid, type FROM Question WHERE id = ?", {id.toStdString()});
    ASSERT_EQ(q.size(), 1u) << id.toStdString();
    EXPECT_EQ(q[0]["subjectid"], "sub-jg");
    EXPECT_EQ(q[0]["type"], 0);
  }
  PracticePageModel& screen = openPractice();
  ASSERT_EQ(screen.totalQuestions(), ids.size());
  answer(screen, {true});
  const QString examId = *screen.notifier()->examId();
  leavePractice();

  // Listed with the counts of its detail.
  ASSERT_TRUE(test::waitUntil([&] { return page->status() == QLatin1String("ready"); }));
  ASSERT_EQ(page->entries().size(), 1);
  QVariantMap entry = page->entries().front().toMap();
  EXPECT_EQ(entry.value("id").toString(), examId);
  EXPECT_EQ(entry.value("title").toString(), "智能练题");
  EXPECT_EQ(entry.value("progressText").toString(), QStringLiteral("1/%1").arg(ids.size()));
  EXPECT_EQ(entry.value("accuracyText").toString(), "100.0% (1/1)");
  EXPECT_EQ(page->stats().value("attempts").toString(), "1");

  // The answered question is no longer among the unanswered ones.
  const Json again = post(QStringLiteral("/v1/questions/ai-practice-question-ids"),
                          Json{{"subjectId", "sub-jg"}, {"questionState", 1}, {"questionType", -1}, {"questionQuantity", 100}});
  ASSERT_EQ(again.value("success", Json()), true) << again.dump();
  for (const Json& id : again["questionIds"]) EXPECT_NE(id.get<std::string>(), ids.front().toStdString());

  // Continue resumes it; back, the list is fetched again.
  page->continueAttempt(examId);
  ASSERT_EQ(router.visiblePage().arguments.value("examId").toString(), examId);
  PracticePageModel& resumed = openPractice();
  EXPECT_EQ(resumed.notifier()->examId(), examId);
  EXPECT_EQ(resumed.currentIndex(), 1);
  leavePractice();
  ASSERT_TRUE(test::waitUntil([&] { return page->status() == QLatin1String("ready"); }));

  // The same attempt is in the practice history, under its own mode.
  auto history = std::make_unique<PracticeHistoryPageModel>(container, &router);
  ASSERT_TRUE(test::waitUntil([&] { return history->status() == QLatin1String("ready"); }));
  ASSERT_EQ(history->attempts().size(), 1);
  EXPECT_EQ(history->attempts().front().toMap().value("id").toString(), examId);
  history.reset();

  // Delete.
  page->askDelete(examId);
  page->confirmDelete();
  ASSERT_TRUE(test::waitUntil([&] { return snackBars.contains("删除成功"); }));
  ASSERT_TRUE(test::waitUntil([&] { return page->status() == QLatin1String("empty"); }));
  EXPECT_EQ(page->stats().value("attempts").toString(), "0");
}

}  // namespace practice_history_flow_test
}  // namespace pellbrook
