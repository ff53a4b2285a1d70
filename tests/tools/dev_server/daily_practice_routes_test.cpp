/*
 * Follows the daily practice routes through the app's service: the day's set, attempts at it,
 * completion, reset, and the feed, leaderboard and messages that result. Most tests take a set
 * from dashboard, play it with startSet or finishSet, and read the dashboard again to see what
 * changed. Attempts and answers go through the exam and answer services on the same client, so
 * everything counts for the account signed in at that moment. Day keys come from the app clock in
 * Shanghai time, which lets a test move the day.
 */
#include <QDate>
#include <QSet>

#include <gtest/gtest.h>

#include "core/async/clock.h"
#include "core/errors/app_error.h"
#include "support/api_service.h"
#include "data/areas/daily_practice/daily_practice_service.h"
#include "data/areas/messages/messages_service.h"
#include "support/dev_server_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

const QString kSubject = QStringLiteral("sub-rs");

// Starts as the guest of "device-daily". Signing in with another device id switches the account
// for later calls, and signing in with the same id returns to the first one.
class DailyPracticeRoutesTest : public test::DevServerTest {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    signInGuest("device-daily");
    daily = std::make_unique<DailyPracticeService>(std::make_shared<DailyPracticeApiService>(*client));
  }
  // An empty day asks for the current one; a given key such as yesterday's opens that day's set.
  DailyPracticeDashboard dashboard(const QString& day = {}) {
    return test::waitFor(daily->dashboard(kSubject, day)).dashboard;
  }
  // Returns void because it uses ASSERT. A failure there leaves this function only, so a caller
  // carries on with its own steps.
  void startSet(const DailyPracticeToday& today, const char* examId) {
    ExamApiService exams(*client);
    // The daily action and the set's id as objectId tie this exam to the day's set.
    Json exam{{"examId", examId},
              {"subjectId", toStd(kSubject)},
              {"objectName", "每日打卡"},
              {"totalQuestions", today.questionIds.size()},
              {"action", "daily"},
              {"objectId", toStd(today.dailyPracticeId)}};
    ASSERT_EQ(test::waitFor(exams.create(exam)).data["success"], true);
  }
  // Starts the attempt (a repeat of a creation changes nothing), answers every question right, completes.
  // The first `wrong` answers are wrong.
  DailyPracticeCompletion finishSet(const DailyPracticeToday& today, const char* examId, int wrong = 0) {
    // Creating the attempt again under the same id is harmless, so this also works for an attempt
    // a test has already started.
    startSet(today, examId);
    AnswerApiService answers(*client);
    int n = 0;
    for (const QString& id : today.questionIds) {
      // Answer ids are the server's keys of a retry: unique across sets.
      const int result = n < wrong ? 0 : 1;
      // The verdict is carried by result; the content is "A" for every question and does not
      // decide it.
      Json body{{"id", std::string(examId) + "-a" + std::to_string(++n)}, {"questionId", toStd(id)}, {"subjectId", toStd(kSubject)},
                {"examId", examId}, {"result", result}, {"content", "A"}};
      EXPECT_EQ(test::waitFor(answers.create(body)).data["success"], true);
    }
    // Comes after all answers, because the accuracy returned here is worked out from them.
    const DailyPracticeCompletion done =
        test::waitFor(daily->complete(today.dailyPracticeId, QString::fromLatin1(examId)));
    EXPECT_TRUE(done.completed);
    return done;
  }
  // Goes through QDate so that months and years roll over: one day before 2026-03-01 is
  // 2026-02-28.
  QString dayBefore(int days) const {
    return QDate::fromString(todayKey(), QStringLiteral("yyyy-MM-dd")).addDays(-days).toString(QStringLiteral("yyyy-MM-dd"));
  }
  // Read from the clock on each call, so it follows a test that sets the clock.
  QString todayKey() const { return shanghaiDayKey(AppClock::get().now()); }

  std::unique_ptr<DailyPracticeService> daily;
};

TEST_F(DailyPracticeRoutesTest, AFreshUserGetsTodaysSetAndTheMonthFromMonday) {
  const DailyPracticeDashboard d = dashboard();
  const DailyPracticeToday& today = d.today;
  EXPECT_EQ(today.dayKey, todayKey());
  EXPECT_EQ(today.subjectId, kSubject);
  EXPECT_FALSE(today.subjectName.isEmpty());
  EXPECT_FALSE(today.dailyPracticeId.isEmpty());
  EXPECT_EQ(dashboard(todayKey()).today.dailyPracticeId, today.dailyPracticeId) << "the set's id is stable";
  EXPECT_EQ(dashboard(todayKey()).today.questionIds, today.questionIds) << "and so are its questions";
  // An ASSERT, since the size and section checks that follow mean little for an empty set.
  ASSERT_FALSE(today.questionIds.isEmpty());
  EXPECT_LE(today.questionIds.size(), 10);
  // The sections must cover the set: with sections of 6 and 4 questions, a set of 10 adds up.
  int inSections = 0;
  for (const auto& section : today.sections) {
    EXPECT_EQ(section.count, section.questionIds.size());
    inSections += section.count;
  }
  EXPECT_EQ(inSections, today.questionIds.size());
  EXPECT_EQ(d.streak, 0);
  EXPECT_EQ(d.completedDays, 0);
  EXPECT_EQ(d.recent7Days.size(), 7);
  EXPECT_EQ(d.recent30Days.size(), 30);
  // The sample learners: a feed and a count of participants from the start.
  EXPECT_FALSE(d.feedPreview.items.isEmpty());
  EXPECT_GT(d.heroStats.participantCount, 0);
  // Looks back over twenty days, counting today, because the check-ins of a day must stay within
  // the participants on each of them.
  for (int back = 0; back < 20; ++back) {
    const DailyPracticeDashboard past = dashboard(dayBefore(back));
    EXPECT_LE(past.heroStats.todayCheckinCount, past.heroStats.participantCount)
        << "more check-ins on a day than participants, " << back << " days back";
  }

  // Whole weeks from a Monday, covering the month, today marked.
  const QDate day = QDate::fromString(todayKey(), QStringLiteral("yyyy-MM-dd"));
  ASSERT_EQ(d.calendar.days.size() % 7, 0);
  // In Qt dayOfWeek() is 1 for Monday.
  EXPECT_EQ(QDate::fromString(d.calendar.days.first().dayKey, QStringLiteral("yyyy-MM-dd")).dayOfWeek(), 1);
  EXPECT_EQ(d.calendar.selectedDayKey, todayKey());
  int inMonth = 0;
  int marked = 0;
  for (const auto& calendarDay : d.calendar.days) {
    inMonth += calendarDay.inCurrentMonth ? 1 : 0;
    marked += calendarDay.isToday ? 1 : 0;
  }
  // Days of the neighbouring months fill up the weeks and are left out here: a 31-day month shown
  // in five weeks has 35 entries, 31 of them counted.
  EXPECT_EQ(inMonth, day.daysInMonth());
  EXPECT_EQ(marked, 1);
}

// What the caller did with the day's set shows on the dashboard.
TEST_F(DailyPracticeRoutesTest, TheDashboardFollowsTheCallersAttemptsAndCompletions) {
  // One step in the life of a set: an action, followed by what the dashboard must show after it.
  // The stages run in order on one account, each continuing from the state the previous one left.
  struct Stage {
    const char* name;
    std::function<void(const DailyPracticeToday&)> act;
    int attempts;
    bool canResume;
    QString attempt;
    bool completed;
    int streak;
    QString action;
  };
  const std::vector<Stage> stages = {
      {"fresh", [](const DailyPracticeToday&) {}, 0, false, "", false, 0, "start"},
      {"started", [this](const DailyPracticeToday& t) { startSet(t, "daily-e1"); }, 1, true, "daily-e1", false, 0,
       "resume"},
      {"finished", [this](const DailyPracticeToday& t) { finishSet(t, "daily-e1"); }, 1, false, "", true, 1, "redo"},
  };
  // Taken before any completion, as the base for the comparison at the end.
  const int participantsBefore = dashboard().heroStats.participantCount;
  for (const Stage& stage : stages) {
    SCOPED_TRACE(stage.name);
    stage.act(dashboard().today);
    // Read again after the action; the dashboard passed to act still shows the earlier state.
    const DailyPracticeDashboard d = dashboard();
    EXPECT_EQ(d.today.attemptCount, stage.attempts);
    EXPECT_EQ(d.today.canResume, stage.canResume);
    EXPECT_EQ(d.today.currentAttemptExamId, stage.attempt);
    EXPECT_EQ(d.today.isCompleted, stage.completed);
    EXPECT_EQ(d.themeCard.completed, stage.completed);
    EXPECT_EQ(d.themeCard.actionType, stage.action);
    EXPECT_EQ(d.streak, stage.streak);
    // The streak serves for both figures because today is the one day that can be completed here,
    // so both are 0 or 1.
    EXPECT_EQ(d.completedDays, stage.streak);
    EXPECT_EQ(d.recent7Days.last().completed, stage.completed);
  }
  // Another learner's dashboard shows none of it.
  signInGuest("device-other");
  const DailyPracticeDashboard other = dashboard();
  EXPECT_EQ(other.today.attemptCount, 0);
  EXPECT_FALSE(other.today.isCompleted);
  // The first account's completion remains visible in the shared figures even though its attempts
  // do not.
  EXPECT_EQ(other.heroStats.participantCount, participantsBefore + 1) << "one more learner has completed a set";
}

// Days are counted in Asia/Shanghai: late on a UTC evening it is the next
// day there; a day still to come has no set.
TEST_F(DailyPracticeRoutesTest, DaysAreShanghaiDaysAndADayToComeHasNoSet) {
  // 20:30 UTC is 04:30 on the next day in Shanghai, eight hours ahead. If that time is still to
  // come, the evening before is used, so the clock never moves forward. With a clock at 14:00 UTC
  // on 10 May, the evening is 9 May and the Shanghai day is 10 May.
  QDateTime evening = clock->now().toUTC();
  evening.setTime(QTime(20, 30));
  if (evening > clock->now()) evening = evening.addDays(-1);
  clock->set(evening);
  const QString shanghai = evening.date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
  EXPECT_EQ(dashboard().today.dayKey, shanghai);

  // Two days after the UTC date is one day after the Shanghai date: from the evening of 9 May this
  // gives 11 May.
  const QString tomorrow = evening.date().addDays(2).toString(QStringLiteral("yyyy-MM-dd"));
  const DailyPracticeDashboard ahead = dashboard(tomorrow);
  // The calendar still selects the day asked for, although there is no set to show.
  EXPECT_EQ(ahead.calendar.selectedDayKey, tomorrow);
  EXPECT_TRUE(ahead.today.questionIds.isEmpty());
  EXPECT_FALSE(ahead.themeCard.hasPlan);
  EXPECT_TRUE(ahead.themeCard.emptyState.has_value());

  // A request without a subject, or for a subject the bank does not hold, is refused.
  for (const QString& subject : {QString(), QStringLiteral("no-such-subject")}) {
    EXPECT_THROW(test::waitFor(daily->dashboard(subject, QString())), ServiceError);
  }
}

// The completion counts accuracy as a fraction and the streak in consecutive days.
TEST_F(DailyPracticeRoutesTest, CompletionsCountConsecutiveDaysAndAFractionOfRightAnswers) {
  // Completing a past day's set counts for that day, so a streak can be built here without moving
  // the clock.
  const DailyPracticeCompletion threeDaysAgo = finishSet(dashboard(dayBefore(3)).today, "daily-back3");
  EXPECT_EQ(threeDaysAgo.streak, 1);
  EXPECT_DOUBLE_EQ(threeDaysAgo.objectiveAccuracy, 1.0);
  // The two days between are missing, so the run starts again at 1 while the total goes to 2.
  const DailyPracticeCompletion today = finishSet(dashboard().today, "daily-today");
  EXPECT_EQ(today.streak, 1) << "a gap breaks the run";
  EXPECT_EQ(today.completedDays, 2);
  // Filling in yesterday afterwards joins it to today, which makes the streak 2. The day before
  // that is still missing, so the completion of three days ago adds to the total of 3 alone.
  finishSet(dashboard(dayBefore(1)).today, "daily-back1");
  const DailyPracticeDashboard d = dashboard();
  EXPECT_EQ(d.streak, 2);
  EXPECT_EQ(d.completedDays, 3);
  ASSERT_TRUE(d.themeCard.resultSummary.has_value());
  // Yesterday's set was finished last, yet the card shows today's result: it goes by the day and
  // not by the time of completion.
  EXPECT_EQ(d.themeCard.resultSummary->examId, "daily-today");

  // A past finished day is viewed; a missed one does not open.
  const DailyPracticeThemeCard past = dashboard(dayBefore(3)).themeCard;
  EXPECT_EQ(past.actionType, "view");
  EXPECT_EQ(past.viewExamId, "daily-back3");
  EXPECT_TRUE(past.allowOpen);
  EXPECT_FALSE(dashboard(dayBefore(2)).themeCard.allowOpen);
}

TEST_F(DailyPracticeRoutesTest, RedoKeepsTheQuestionsAndDropsTheOpenAttempt) {
  const DailyPracticeToday first = dashboard().today;
  finishSet(first, "daily-r1");
  EXPECT_EQ(dashboard().themeCard.actionType, "redo");
  // A second attempt on a finished day is open now, which turns the action from redo into resume.
  startSet(first, "daily-r2");
  EXPECT_EQ(dashboard().themeCard.actionType, "resume");

  // The set returned by the reset already carries the new count and no open attempt, without
  // another dashboard request.
  const DailyPracticeToday fresh = test::waitFor(daily->reset(kSubject, first.dailyPracticeId));
  EXPECT_EQ(fresh.resetCount, 1);
  EXPECT_EQ(fresh.questionIds, first.questionIds);
  EXPECT_FALSE(fresh.canResume);
  const DailyPracticeDashboard after = dashboard();
  EXPECT_EQ(after.themeCard.actionType, "redo") << "the open attempt is dropped; the day stays done";
  EXPECT_EQ(after.today.resetCount, 1);
  // An id other than that of the day's set is refused.
  EXPECT_THROW(test::waitFor(daily->reset(kSubject, QStringLiteral("daily-other"))), ServiceError);
}

// A redo of the finished set is practice only: the workspace, the feed and
// the leaderboard keep the figures of the day's first completion.
TEST_F(DailyPracticeRoutesTest, ARedoLeavesTheFirstCompletionsFigures) {
  const DailyPracticeToday today = dashboard().today;
  // At least two questions are needed for the two wrong answers below.
  ASSERT_GE(today.questionIds.size(), 2);
  // In a set of ten, two wrong answers give an accuracy of 0.8.
  const DailyPracticeCompletion first = finishSet(today, "daily-k1", 2);
  ASSERT_TRUE(first.firstCompletion);
  const double firstAccuracy = first.objectiveAccuracy;
  // Without this difference the checks below could not tell the first result from the redo's 1.0.
  ASSERT_LT(firstAccuracy, 1.0);
  test::waitFor(daily->reset(kSubject, today.dailyPracticeId));
  // Can reuse the set read before the reset, because a reset keeps its id and questions. The new
  // exam id makes it a separate attempt with answer ids of its own.
  const DailyPracticeCompletion redo = finishSet(today, "daily-k2");
  EXPECT_FALSE(redo.firstCompletion);
  EXPECT_DOUBLE_EQ(redo.objectiveAccuracy, 1.0) << "the redo's own result";

  const DailyPracticeDashboard after = dashboard();
  ASSERT_TRUE(after.themeCard.resultSummary.has_value());
  EXPECT_DOUBLE_EQ(after.themeCard.resultSummary->objectiveAccuracy, firstAccuracy);
  const DailyPracticeFeed mine = test::waitFor(daily->feed(kSubject, QStringLiteral("mine"), todayKey(), 1));
  // A single entry: the redo neither adds one nor changes the figures of the first.
  ASSERT_EQ(mine.items.size(), 1);
  EXPECT_DOUBLE_EQ(mine.items.first().objectiveAccuracy, firstAccuracy);
  const DailyPracticeLeaderboard board = test::waitFor(daily->leaderboard(kSubject, QStringLiteral("weekly")));
  ASSERT_TRUE(board.currentUser.has_value());
  // Counts days and not attempts, so two completions on one day are still 1.
  EXPECT_EQ(board.currentUser->completedDays, 1);
  EXPECT_DOUBLE_EQ(board.currentUser->objectiveAccuracy, firstAccuracy);
}

// Answers of an attempt under way show on the day's card before it is finished.
TEST_F(DailyPracticeRoutesTest, TheCardFollowsTheAnswersOfAnOpenAttempt) {
  const DailyPracticeToday today = dashboard().today;
  ASSERT_GE(today.questionIds.size(), 3);
  EXPECT_FALSE(dashboard().themeCard.resultSummary.has_value()) << "nothing answered yet";
  startSet(today, "daily-p1");
  AnswerApiService answers(*client);
  for (int i = 0; i < 3; ++i) {
    // The first of the three answers is wrong and the other two are right.
    Json body{{"id", "daily-p1-a" + std::to_string(i)}, {"questionId", toStd(today.questionIds[i])},
              {"subjectId", toStd(kSubject)}, {"examId", "daily-p1"}, {"result", i == 0 ? 0 : 1}, {"content", "A"}};
    ASSERT_EQ(test::waitFor(answers.create(body)).data["success"], true);
  }
  const DailyPracticeDashboard d = dashboard();
  EXPECT_EQ(d.themeCard.actionType, "resume");
  ASSERT_TRUE(d.themeCard.resultSummary.has_value());
  // The count covers the whole set, while the accuracy below is taken over the answers given so
  // far: 2 of 3, and not 2 of 10 in a set of ten.
  EXPECT_EQ(d.themeCard.resultSummary->questionCount, today.questionIds.size());
  EXPECT_NEAR(d.themeCard.resultSummary->objectiveAccuracy, 2.0 / 3.0, 1e-9);
}

TEST_F(DailyPracticeRoutesTest, TheFeedPagesLikesAndTheLeaderboard) {
  const QString day = todayKey();
  const DailyPracticeFeed first = test::waitFor(daily->feed(kSubject, QStringLiteral("all"), day, 1));
  ASSERT_FALSE(first.items.isEmpty());
  EXPECT_LE(first.items.size(), 20);
  // Remembers the first page, so that an entry repeated on the second is noticed.
  QSet<QString> ids;
  for (const auto& item : first.items) ids.insert(item.feedItemId);
  // The sample feed may fit on one page, in which case there is no second to compare.
  if (first.hasMore) {
    const DailyPracticeFeed second = test::waitFor(daily->feed(kSubject, QStringLiteral("all"), day, 2));
    for (const auto& item : second.items) EXPECT_FALSE(ids.contains(item.feedItemId)) << item.feedItemId.toStdString();
  }
  EXPECT_TRUE(test::waitFor(daily->feed(kSubject, QStringLiteral("mine"), day, 1)).items.isEmpty());

  // One like per account: a second leaves the count.
  const DailyPracticeFeedItem target = first.items.first();
  EXPECT_FALSE(target.liked);
  // The call returns the new count: an entry with 3 likes gives 4, and a second like gives 4
  // again. An empty optional would fail the comparison too.
  const std::optional<int> liked = test::waitFor(daily->likeFeed(target.feedItemId));
  EXPECT_EQ(liked, target.likeCount + 1);
  EXPECT_EQ(test::waitFor(daily->likeFeed(target.feedItemId)), liked);
  EXPECT_TRUE(test::waitFor(daily->feed(kSubject, QStringLiteral("all"), day, 1)).items.first().liked);
  // Taken back once; a second time changes nothing; given again.
  EXPECT_EQ(test::waitFor(daily->unlikeFeed(target.feedItemId)), target.likeCount);
  EXPECT_EQ(test::waitFor(daily->unlikeFeed(target.feedItemId)), target.likeCount);
  EXPECT_FALSE(test::waitFor(daily->feed(kSubject, QStringLiteral("all"), day, 1)).items.first().liked);
  EXPECT_EQ(test::waitFor(daily->likeFeed(target.feedItemId)), liked);
  signInGuest("device-daily-2");
  const DailyPracticeFeedItem seen = test::waitFor(daily->feed(kSubject, QStringLiteral("all"), day, 1)).items.first();
  EXPECT_FALSE(seen.liked) << "a like is its account's";
  // The like of the first account still counts for this one, although liked is false.
  EXPECT_EQ(seen.likeCount, *liked);


  // The ranking, best first; the caller on it once a set is finished.
  for (const QString& range : {QStringLiteral("weekly"), QStringLiteral("monthly")}) {
    const DailyPracticeLeaderboard board = test::waitFor(daily->leaderboard(kSubject, range));
    ASSERT_FALSE(board.items.isEmpty());
    // This account has completed nothing yet, so the board has no place for it.
    EXPECT_FALSE(board.currentUser.has_value());
    for (int i = 0; i < board.items.size(); ++i) {
      EXPECT_EQ(board.items[i].rank, i + 1);
      if (i > 0) {
        // Learners with the same number of days may follow each other; their ranks still go up by
        // one.
        EXPECT_LE(board.items[i].completedDays, board.items[i - 1].completedDays);
      }
    }
  }
  // From here on the second account has an entry of its own in the feed and on the board.
  finishSet(dashboard().today, "daily-f1");
  const DailyPracticeLeaderboard mine = test::waitFor(daily->leaderboard(kSubject, QStringLiteral("weekly")));
  ASSERT_TRUE(mine.currentUser.has_value());
  EXPECT_EQ(mine.currentUser->completedDays, 1);
  const DailyPracticeFeed own = test::waitFor(daily->feed(kSubject, QStringLiteral("mine"), day, 1));
  ASSERT_EQ(own.items.size(), 1);
  EXPECT_THROW(test::waitFor(daily->likeFeed(own.items.first().feedItemId)), ServiceError) << "not one's own entry";
  EXPECT_THROW(test::waitFor(daily->leaderboard(kSubject, QStringLiteral("yearly"))), ServiceError);
}

// A finished check-in is liked by a study partner, and a like of one
// account's log by another reaches its owner: both as messages that open
// the workspace of that day; a like of a sample learner's log tells nobody.
TEST_F(DailyPracticeRoutesTest, LikesOfTheCallersCheckInReachItsMessages) {
  // Shares the client with daily, so its inbox is that of whoever is signed in at the time of the
  // call.
  MessagesService messages(std::make_shared<MessageApiService>(*client));
  EXPECT_TRUE(test::waitFor(messages.page(1)).empty());
  finishSet(dashboard().today, "daily-m1");
  finishSet(dashboard().today, "daily-m2");  // a redo is no new check-in
  auto mine = test::waitFor(messages.page(1));
  // The study partner's like of the first completion. The redo brings no second one.
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_TRUE(mine.front().isCheckInLike());
  EXPECT_TRUE(mine.front().targetsDailyPractice());
  EXPECT_EQ(mine.front().subjectId, kSubject);
  EXPECT_EQ(mine.front().dayKey, todayKey());
  EXPECT_FALSE(mine.front().userName.isEmpty());

  const QString day = todayKey();
  // Fetched while the owner is still signed in, since "mine" would mean the liker's own entries
  // after the switch.
  const auto ownItem = test::waitFor(daily->feed(kSubject, QStringLiteral("mine"), day, 1)).items.first();
  signInGuest("device-daily-liker");
  const auto sample = test::waitFor(daily->feed(kSubject, QStringLiteral("all"), day, 1)).items.last();
  test::waitFor(daily->likeFeed(sample.feedItemId));
  test::waitFor(daily->likeFeed(ownItem.feedItemId));
  test::waitFor(daily->likeFeed(ownItem.feedItemId));  // once per account
  EXPECT_TRUE(test::waitFor(messages.page(1)).empty()) << "the liker hears nothing";
  // The same device id leads back to the first account and its inbox.
  signInGuest("device-daily");
  mine = test::waitFor(messages.page(1));
  // The partner's like and the other account's make two; the repeated like sent no further
  // message.
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_TRUE(mine.front().targetsDailyPractice());
  EXPECT_EQ(mine.front().dayKey, day);
}

}  // namespace
}  // namespace pellbrook
