// The review of wrong answers as a user meets it, against the dev server and
// through the app's own page models: five questions answered wrong come back
// the next day on the home's card, a review session answers them (the server
// stopped half way: nothing is lost), the home's figure and the book's rows
// change, and another account sees none of these cards.
#include <gtest/gtest.h>

#include "core/async/clock.h"
#include "data/areas/spaced_review/spaced_review.h"
#include "data/areas/attempts/answer_outbox.h"
#include "support/chapter_road_fixture.h"
#include "support/wait.h"
#include "ui/pages/home/home_page_model.h"
#include "ui/pages/wrong_answers/wrong_answer_group_detail_page_model.h"

namespace pellbrook {
namespace spaced_review_flow_test {

using test::keysFor;

class SpacedReviewFlowTest : public test::ChapterRoadFixture {
 protected:
  void SetUp() override {
    ChapterRoadFixture::SetUp();
    // The home's badge comes from the dev server too.
    ApiClient* c = client.get();
    std::vector<state::Override> overrides = appOverrides();
    overrides.push_back(state::overrideWithValue(sharedPreferencesProvider, prefs));
    overrides.push_back(
        messageApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<MessageApiService>(*c); }));
    container->dispose();
    container = std::make_shared<state::Container>(std::move(overrides));
    signUpAndSignIn(QStringLiteral("13800000001"), QStringLiteral("secret-1"));
    choose("sub-rs", "中级 软件设计师");
  }
  void TearDown() override {
    home.reset();
    ChapterRoadFixture::TearDown();
  }

  // A chapter of the subject with at least five questions, all of them choice questions.
  QString chapterWithFiveChoices() {
    const Json rows = devServer->seedBank().rows(
        "SELECT chapterid AS id FROM Question WHERE subjectid = 'sub-rs' GROUP BY chapterid "
        "HAVING COUNT(*) >= 5 AND SUM(CASE WHEN type IN (0, 1) THEN 0 ELSE 1 END) = 0 ORDER BY chapterid LIMIT 1",
        {});
    return rows.empty() ? QString() : QString::fromStdString(rows[0]["id"].get<std::string>());
  }

  void answer(PracticePageModel& screen, const QList<bool>& verdicts) {
    for (int i = 0; i < verdicts.size(); ++i) {
      ASSERT_EQ(screen.currentIndex(), i);
      test::waitFor(screen.answer(i, keysFor(screen.questions()->at(i), verdicts[i])));
      ASSERT_EQ(screen.questions()->questionAt(i).value("isCorrect"), verdicts[i]);
      screen.next();
    }
  }

  HomePageModel& openHome() {
    home = std::make_unique<HomePageModel>(container, &router,
                                           [](QObject*, std::function<void(const QString&)>, QString) -> QCoro::Task<> {
                                             co_return;
                                           });
    return *home;
  }
  bool homeSays(const QString& text) {
    return test::waitUntil([&] { return home->reviewText() == text; });
  }

  std::unique_ptr<HomePageModel> home;
};

TEST_F(SpacedReviewFlowTest, WrongAnswersComeBackTheNextDayAndAReviewReschedulesThem) {
  const QString chapter = chapterWithFiveChoices();
  ASSERT_FALSE(chapter.isEmpty());
  router.push(QStringLiteral("/question_bank/subject/sub-rs/chapter/%1/practice?name=x").arg(chapter));
  PracticePageModel& first = openPractice();
  QStringList wrongIds;
  for (int i = 0; i < 5; ++i) wrongIds << first.questions()->at(i)->question.id();
  answer(first, {false, false, false, false, false});
  leavePractice();

  HomePageModel& shown = openHome();
  ASSERT_TRUE(homeSays(QStringLiteral("下次复习：明天 5 题"))) << shown.reviewText().toStdString();
  EXPECT_EQ(shown.reviewDueCount(), 0);

  // The next day: the five are due, and the review opens them, most overdue first.
  clock->advanceSeconds(24 * 3600);
  refreshReviewOverview(*container);
  ASSERT_TRUE(homeSays(QStringLiteral("今日复习 5 题"))) << shown.reviewText().toStdString();
  EXPECT_EQ(shown.reviewDueCount(), 5);
  test::waitFor(shown.openReviewNow());
  PracticePageModel& review = openPractice();
  ASSERT_EQ(review.totalQuestions(), 5);
  QStringList reviewed;
  for (int i = 0; i < 5; ++i) reviewed << review.questions()->at(i)->question.id();
  EXPECT_EQ(QSet<QString>(reviewed.begin(), reviewed.end()), QSet<QString>(wrongIds.begin(), wrongIds.end()));
  EXPECT_EQ(wrongIds.size(), 5);

  // Two right, then the server stops: one right and two wrong, rated at once, the answers kept.
  answer(review, {true, true});
  devServer.reset();
  for (int i = 2; i < 5; ++i) {
    test::waitFor(review.answer(i, keysFor(review.questions()->at(i), i == 2)));
    review.next();
  }
  auto outbox = test::waitFor(state::awaitFuture(*container, answerOutboxProvider));
  EXPECT_GE(outbox->pendingCount(), 3);
  leavePractice();
  ASSERT_TRUE(homeSays(QStringLiteral("下次复习：明天 2 题"))) << shown.reviewText().toStdString();
  EXPECT_EQ(shown.reviewDueCount(), 0);

  // The book's rows: the two missed again come back tomorrow, the three remembered later.
  WrongAnswerGroupDetailPageModel group(container, QuestionGroup{QStringLiteral("g"), QStringLiteral("组"), 5, reviewed},
                                        &router);
  ASSERT_TRUE(test::waitUntil([&] { return group.status() == "ready" && group.questions().size() == 5; }))
      << group.status().toStdString() << " " << group.errorText().toStdString() << " " << group.questions().size();
  QStringList schedules;
  for (const QVariant& row : group.questions()) schedules << row.toMap().value("schedule").toString();
  EXPECT_EQ(schedules.mid(3), (QStringList{"明天复习", "明天复习"}));
  for (const QString& later : schedules.mid(0, 3)) {
    EXPECT_TRUE(later.endsWith(QStringLiteral("天后复习"))) << later.toStdString();
  }

  // The server back: the kept answers go out.
  startServer();
}

TEST_F(SpacedReviewFlowTest, AnotherAccountSeesNoneOfTheCards) {
  const QString chapter = chapterWithFiveChoices();
  ASSERT_FALSE(chapter.isEmpty());
  router.push(QStringLiteral("/question_bank/subject/sub-rs/chapter/%1/practice?name=x").arg(chapter));
  answer(openPractice(), {false, false});
  leavePractice();
  clock->advanceSeconds(24 * 3600);
  HomePageModel& shown = openHome();
  ASSERT_TRUE(homeSays(QStringLiteral("今日复习 2 题")));

  test::waitFor(container->read(currentUserProvider)->logout());
  signUpAndSignIn(QStringLiteral("13800000002"), QStringLiteral("secret-2"));
  ASSERT_TRUE(homeSays(QStringLiteral("暂无待复习的错题"))) << shown.reviewText().toStdString();
  EXPECT_EQ(test::waitFor(dueReviewQuestions(*container, QStringLiteral("sub-rs"))), QStringList{});
}

// The dev server as people run it: a first answer brings the subject's
// earlier mistakes into the book.
class SpacedReviewWithEarlierMistakesTest : public SpacedReviewFlowTest {
 protected:
  void SetUp() override {
    earlierMistakes = true;
    SpacedReviewFlowTest::SetUp();
  }
};

// After a short practice the home's card counts the server's book by itself
// (the book's page never opened): enough for a review session. When the next
// day begins the card counts again with nothing else done.
TEST_F(SpacedReviewWithEarlierMistakesTest, TheHomeCardCountsTheServersBookAndTurnsWithTheDay) {
  const QString chapter = chapterWithFiveChoices();
  ASSERT_FALSE(chapter.isEmpty());
  router.push(QStringLiteral("/question_bank/subject/sub-rs/chapter/%1/practice?name=x").arg(chapter));
  answer(openPractice(), {false, false});
  leavePractice();

  HomePageModel& shown = openHome();
  const int earlier = devserver::DevServer::kEarlierMistakes;
  ASSERT_TRUE(homeSays(QStringLiteral("今日复习 %1 题").arg(earlier))) << shown.reviewText().toStdString();

  clock->advanceSeconds(24 * 3600);
  ASSERT_TRUE(homeSays(QStringLiteral("今日复习 %1 题").arg(earlier + 2))) << shown.reviewText().toStdString();
  test::waitFor(shown.openReviewNow());
  EXPECT_EQ(openPractice().totalQuestions(), earlier + 2);
}

}  // namespace spaced_review_flow_test
}  // namespace pellbrook
