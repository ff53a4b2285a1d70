/*
 * Drives the practice screen's page model without a view: the fixture supplies the router, the
 * practice server's replies, the user database, the clock and the frame queue. A test opens a page
 * by its route location, acts on the model or its notifier as a button would, then checks the
 * model's texts and flags, the requests that reached the server and the page the router shows.
 * Answers, saves and settlements finish later, so tests wait on the returned future or poll with
 * waitUntil, and work put off to a frame needs frames.drawFrame(). Switches such as offline,
 * refuseAnswers and dailyReply have to be set before the action they are meant to affect.
 */
#include "ui/pages/practice/practice_page_model.h"

#include <QSignalSpy>

#include <set>

#include <gtest/gtest.h>

#include "data/areas/attempts/practice_time_store.h"
#include "data/session/auth_service.h"
#include "data/areas/attempts/answer_outbox.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/auth_state_provider.h"
#include "data/session/current_user_provider.h"
#include "support/manual_frames.h"
#include "support/practice_page_fixture.h"
#include "support/wait.h"
#include "ui/pages/practice/practice_elapsed_time.h"
#include "ui/pages/practice/question/practice_question_page_model.h"

namespace pellbrook {
namespace {


// The pager as the page lays it out, without its view: it shows a requested
// page at once and reports it once the test lets it settle.
struct FakePager {
  PracticePageModel& vm;
  PracticeQuestionPagerState state;
  // Kept in order of request. Tests compare the list or its size, so an echoed or repeated move
  // shows up as an extra entry. The flag is true for animateRequested and false for jumpRequested.
  QList<std::pair<int, bool>> moves;  // (page, animated)

  // Count and index are read once here, so the model needs its questions before the pager is made;
  // after that the state's current index is renewed only in settle(). The two lambdas capture
  // this, so the pager must stay at one address while the controller can emit.
  explicit FakePager(PracticePageModel& model) : vm(model) {
    state.setFrameScheduler([](std::function<void()>) {});  // reports come from settle()
    state.setItemCount(vm.questions()->count());
    state.setCurrentIndex(vm.currentIndex());
    state.setController(vm.pageController());
    // Scrolling is switched on before the page changes and stays on until settle(), which leaves
    // the model in the middle of an animation for as long as the test wants. The jump below sets
    // no scrolling, as there is nothing to wait out.
    QObject::connect(vm.pageController(), &PracticePageController::animateRequested, [this](int index) {
      moves << std::pair{index, true};
      vm.pageController()->setScrolling(true);
      state.visiblePageChanged(index);
    });
    QObject::connect(vm.pageController(), &PracticePageController::jumpRequested, [this](int index) {
      moves << std::pair{index, false};
      state.visiblePageChanged(index);
    });
  }
  // Scrolling ends first, then the page is reported, and last the state takes over whatever index
  // the session ended up with. Only the page visible now is reported, so several moves before one
  // settle count as a single arrival.
  void settle() {
    vm.pageController()->setScrolling(false);
    vm.pageSettled(state.visibleIndex());
    state.setCurrentIndex(vm.currentIndex());
  }
};

class PracticePageModelTest : public test::PracticePageFixture {
 protected:
  // A set of q1 and q4, whose right keys are the B and A that answerWholeDailySet gives. The
  // dayKey is not needed for answering; it comes back in the arguments of the result page.
  PracticePageModel& openDaily() {
    return openPage(QStringLiteral("/daily_practice/do"),
                    QVariantMap{{"subjectId", "s1"},
                                {"objectName", "每日打卡"},
                                {"questionIds", QStringList{"q1", "q4"}},
                                {"dailyPracticeId", "d1"},
                                {"dayKey", "2026-12-14"}});
  }

  // A question page of the screen, as the pager builds it for `row`.
  static void showRow(PracticeQuestionPageModel& page, PracticePageModel& vm, int row) {
    page.setQuestions(vm.questions());
    page.setRow(row);
    // From here on, what the page's essay input types is held by the screen's model, so a second
    // page built for the same row finds the text again.
    page.setScreen(&vm);
  }

  // Answers the current question and waits until the answer went its way.
  void answerCurrent(PracticePageModel& vm, const QString& keys) {
    // Uses the current index because an answer for another row is not taken.
    test::waitFor(vm.answer(vm.currentIndex(), keys));
  }

  // Both daily questions answered right; the settlement is refused meanwhile
  // so that the set stays open.
  void answerWholeDailySet(PracticePageModel& vm) {
    // The normal reply is put aside before the first answer, since completing the last question
    // sets off the settlement by itself and a normal reply would move on to the result page. It is
    // put back at the end, so the next back settles normally.
    const Json ok = practice->dailyReply;
    practice->dailyReply = Json{{"code", 1}, {"msg", "结算服务繁忙"}};
    answerCurrent(vm, "B");
    vm.notifier()->jumpToQuestion(1);
    answerCurrent(vm, "A");
    // ASSERT_TRUE returns without a value, so this helper has to be void, and a failure here ends
    // the helper but not the test that called it.
    ASSERT_TRUE(areAllQuestionsAnswered(vm.notifier()->state()));
    practice->dailyReply = ok;
  }
};

// Starting anew or resuming follows from two arguments: loadState 2 resumes even without an
// examId, and an examId resumes even though loadState says 1.
TEST(PracticePageParams, ComeFromTheScreenArgumentsAndAnExamIdResumes) {
  struct Case {
    const char* name;
    QVariantMap arguments;
    SessionStart start;
    std::optional<QString> examId;
  };
  const QVariantMap base{{"subjectId", "s1"}, {"title", "集合"}, {"action", "chapter"}, {"loadState", 1}};
  auto with = [&](QVariantMap extra) {
    QVariantMap m = base;
    // Inserting a map replaces the values of keys both maps have, so {"loadState", 2} turns the
    // base's 1 into 2 and leaves the other arguments alone.
    m.insert(extra);
    return m;
  };
  const std::vector<Case> cases = {
      {"new", base, SessionStart::NewPractice, std::nullopt},
      {"examId with loadState 1", with({{"examId", "e1"}}), SessionStart::ResumeAttempt, QStringLiteral("e1")},
      {"resume without examId", with({{"loadState", 2}}), SessionStart::ResumeAttempt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PracticeSessionParams p = PracticePageModel::paramsFromArguments(c.arguments);
    EXPECT_EQ(p.start, c.start);
    EXPECT_EQ(p.examId, c.examId);
    EXPECT_EQ(p.subjectId, QStringLiteral("s1"));
    EXPECT_EQ(p.action, QStringLiteral("chapter"));
  }
  // dayKey is no part of the session: two days' screens of one set meet the same session.
  EXPECT_EQ(PracticePageModel::paramsFromArguments(with({{"dayKey", "a"}})),
            PracticePageModel::paramsFromArguments(with({{"dayKey", "b"}})));
}

TEST(PracticePageSettings, FontSizeMovesInTenthsBetween80And200Percent) {
  struct Case {
    double in;
    double snapped;
    const char* percent;
  };
  const std::vector<Case> cases = {
      {0.5, 0.8, "80%"}, {0.8, 0.8, "80%"}, {1.0, 1.0, "100%"}, {1.1, 1.1, "110%"}, {1.24, 1.2, "120%"},
      {1.26, 1.3, "130%"}, {1.9, 1.9, "190%"}, {2.0, 2.0, "200%"}, {3.0, 2.0, "200%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const double snapped = PracticePageModel::snapFontMultiple(c.in);
    // Tenths such as 1.3 have no exact binary form, so the comparison allows for the last few
    // bits.
    EXPECT_DOUBLE_EQ(snapped, c.snapped);
    EXPECT_EQ(PracticePageModel::fontPercentOf(snapped), QString::fromLatin1(c.percent));
  }
}

TEST_F(PracticePageModelTest, NothingLoadsBeforeTheRouteHasSlidIn) {
  router->go(QStringLiteral("/question_bank/subject/s1/chapter/c1/practice"));
  RouteLifecycle lifecycle;
  // Built by hand instead of through openPage, so that the test itself decides when the route has
  // entered. The lifecycle is declared before the model and so outlives it, which matters because
  // the model is given its address.
  PracticePageModel vm(shared, router->visiblePage().arguments, router.get(), router->visibleEntryId());
  vm.setRoute(&lifecycle);
  // That nothing happens cannot be polled for, so real time passes here to give a load that
  // started too early the chance to show in the two checks for zero below.
  QTest::qWait(100);
  EXPECT_FALSE(vm.routeReady());
  EXPECT_EQ(vm.status(), "loading") << "the screen is opening";
  EXPECT_EQ(vm.title(), "c1") << "the route's title shows meanwhile";
  EXPECT_TRUE(server->requests(QStringLiteral("/v1/exams/exam/create")).isEmpty());
  EXPECT_EQ(questionQueries.load(), 0);

  // This is the only thing that changes between the checks before and after it, so the load must
  // hang on the route's entering.
  lifecycle.markEntered();
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready"; }));
  EXPECT_EQ(vm.questions()->count(), 3);
  EXPECT_EQ(vm.positionText(), "1/3");
  // Being ready does not promise that the create request has gone out already, so it gets a wait
  // of its own.
  EXPECT_TRUE(test::waitUntil([&] { return !server->requests(QStringLiteral("/v1/exams/exam/create")).isEmpty(); }));
}

TEST_F(PracticePageModelTest, NextPressedTwiceMovesOnePageAndThePagerDoesNotEcho) {
  auto& vm = openChapter();
  FakePager pager(vm);
  EXPECT_FALSE(vm.canGoPrevious());
  vm.next();
  vm.next();
  // The first press made page 1 the pending target. The second came while that move was still
  // under way and was dropped; had it counted from the target, a move to 2 would follow here.
  EXPECT_EQ(pager.moves, (QList<std::pair<int, bool>>{{1, true}}));
  EXPECT_EQ(vm.pendingTargetPage(), 1);
  EXPECT_EQ(vm.currentIndex(), 0) << "the session follows once the page settles";

  pager.settle();
  EXPECT_EQ(vm.currentIndex(), 1);
  EXPECT_FALSE(vm.pendingTargetPage());
  // Settling changed the session's index to 1, which by itself would bring the pager along at the
  // next frame. Drawing that frame shows that a pager already on page 1 gets no request.
  frames.drawFrame();
  EXPECT_EQ(pager.moves.size(), 1) << "the session's new index asks for no second move";
  EXPECT_TRUE(vm.canGoPrevious());
  EXPECT_TRUE(vm.canGoNext());

  // A change of the session's index from elsewhere brings the pager along after a frame.
  vm.notifier()->jumpToQuestion(2);
  // Still one move: the session is at 2 already, but the pager is told only when a frame is drawn.
  EXPECT_EQ(pager.moves.size(), 1);
  frames.drawFrame();
  EXPECT_EQ(pager.moves.back(), (std::pair{2, true}));
  EXPECT_FALSE(vm.canGoNext());
  vm.next();
  EXPECT_EQ(pager.moves.size(), 2) << "nothing beyond the last question";
}

// On a busy machine the frame after a settled page may come only after the
// user pressed next again: the pager keeps going where it was last sent.
TEST_F(PracticePageModelTest, APageSettledBeforeALateFrameDoesNotPullThePagerBack) {
  auto& vm = openChapter();
  FakePager pager(vm);
  vm.next();
  pager.settle();  // the session is at 1; bringing the pager there waits for a frame
  ASSERT_EQ(vm.currentIndex(), 1);
  vm.next();       // pressed before that frame
  // When this frame runs the session still says 1 while the pager is on its way to 2. The
  // follow-up left over from the first settle has to give way to the newer target, or a move back
  // to 1 would be the third entry.
  frames.drawFrame();
  EXPECT_EQ(pager.moves, (QList<std::pair<int, bool>>{{1, true}, {2, true}}));
  pager.settle();
  // A second frame after the last settle, so that a follow-up for index 2 would also have had its
  // chance to add a move.
  frames.drawFrame();
  EXPECT_EQ(vm.currentIndex(), 2);
  EXPECT_EQ(pager.moves.size(), 2);
}

TEST_F(PracticePageModelTest, TheAnswerCardClosesAndJumpsWithoutAnimation) {
  auto& vm = openChapter();
  FakePager pager(vm);
  vm.toggleAnswerCard();
  ASSERT_TRUE(vm.showAnswerCard());
  vm.chooseFromAnswerCard(2);
  EXPECT_FALSE(vm.showAnswerCard());
  // The false marks a jump: the card can lead many questions away, and the pages between are not
  // scrolled through.
  EXPECT_EQ(pager.moves, (QList<std::pair<int, bool>>{{2, false}}));
  frames.drawFrame();
  // A jump has no animation to end, so its target is cleared by the frame alone, before the pager
  // has settled.
  EXPECT_FALSE(vm.pendingTargetPage());
  pager.settle();
  EXPECT_EQ(vm.currentIndex(), 2);

  vm.toggleAnswerCard();
  vm.chooseFromAnswerCard(2);
  EXPECT_FALSE(vm.showAnswerCard());
  EXPECT_EQ(pager.moves.size(), 1) << "the current question only closes the card";

  // Without a pager the session moves directly.
  vm.pageController()->detach(&pager.state);
  // The session stands at 2, so 0 is a real change, and it shows at once: with no pager attached
  // there is no page to wait for.
  vm.chooseFromAnswerCard(0);
  EXPECT_EQ(vm.currentIndex(), 0);
}

TEST_F(PracticePageModelTest, AnswersReachTheListModelAndTheCard) {
  auto& vm = openChapter();
  // A model reset makes a view drop and rebuild its rows, which would lose the state of the pages
  // beside the current one. An answer therefore has to reach the list without one, and the spy
  // must be in place before the answer is given.
  QSignalSpy resets(vm.questions(), &QAbstractItemModel::modelReset);
  answerCurrent(vm, "A");  // q1's right key is B
  const QVariantMap row = vm.questions()->questionAt(0);
  EXPECT_EQ(row["isAnswered"], true);
  EXPECT_EQ(row["isCorrect"], false);
  EXPECT_EQ(row["myAnswer"], "A");
  EXPECT_EQ(resets.size(), 0) << "neighbour pages keep their state";
  EXPECT_EQ(vm.questions()->answerCardStatuses().front().toMap()["isAnswered"], true);

  // An answer for a page that is not the current one is not taken.
  test::waitFor(vm.answer(2, "A"));
  EXPECT_FALSE(vm.questions()->questionAt(2)["isAnswered"].toBool());
}

// The catalogue location has its chapter page beneath it, so a pop lands there. The practice
// session opened as the first route has nothing beneath, and leaving it goes to /home instead.
TEST_F(PracticePageModelTest, BackPopsOnceAndTheFirstRouteGoesHome) {
  struct Case {
    const char* name;
    QString location;
    QVariant extra;
    QString after;
  };
  const std::vector<Case> cases = {
      {"inside the catalogue", QStringLiteral("/question_bank/subject/s1/chapter/c1/practice"), {},
       QStringLiteral("/question_bank/subject/s1/chapter/c1")},
      {"first route", QStringLiteral("/practice_session"),
       QVariantMap{{"questionIds", QStringList{"q1", "q2"}}, {"subjectId", "s1"}, {"title", "错题"}},
       QStringLiteral("/home")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& vm = openPage(c.location, c.extra);
    ASSERT_FALSE(vm.backInProgress());
    router->back();  // any pop of the page goes through the page model
    ASSERT_TRUE(test::waitUntil([&] { return router->location() == c.after; }));
    EXPECT_TRUE(vm.backInProgress()) << "the screen is leaving";
  }
}

TEST_F(PracticePageModelTest, ASecondBackWhileTheFirstSettlesIsIgnored) {
  auto& vm = openDaily();
  answerWholeDailySet(vm);
  // The slow reply keeps the first settlement open long enough for the second back to arrive in
  // the middle of it.
  practice->dailyDelayMs = 200;
  // Drops what was sent while answering, so that the single settlement counted below belongs to
  // the two backs alone.
  server->clearRequests();
  vm.back();
  vm.back();
  ASSERT_TRUE(test::waitUntil([&] { return router->visiblePage().page == QStringLiteral("DailyPracticeResultPage"); }));
  EXPECT_EQ(server->requests(QStringLiteral("/v1/daily-practice/complete")).size(), 1);
}

TEST_F(PracticePageModelTest, BackOnAFullyAnsweredDailySetOpensItsResult) {
  auto& vm = openDaily();
  answerWholeDailySet(vm);
  EXPECT_TRUE(vm.dailyFooterShown());
  EXPECT_EQ(vm.dailyFooterButtonText(), "完成每日打卡");
  vm.back();
  ASSERT_TRUE(test::waitUntil([&] { return router->visiblePage().page == QStringLiteral("DailyPracticeResultPage"); }));
  // The result page gets its data from two sides: subjectId and dayKey are handed on from the
  // arguments this screen was opened with, the result map with its streak comes from the
  // settlement's reply.
  const QVariantMap args = router->visiblePage().arguments;
  EXPECT_EQ(args["subjectId"], "s1");
  EXPECT_EQ(args["dayKey"], "2026-12-14");
  EXPECT_EQ(args["result"].toMap()["streak"], 3);
  EXPECT_TRUE(vm.dailyActionBusy()) << "until the result page closes";

  // The practice screen stays below the result and is shown again when it closes.
  EXPECT_TRUE(router->pop());
  EXPECT_EQ(router->visiblePage().page, QStringLiteral("PracticePage"));
  // Both flags must fall once the result has closed, otherwise the screen shown again would ignore
  // its back and its footer button. They are polled, as they need not fall within the pop itself.
  EXPECT_TRUE(test::waitUntil([&] { return !vm.backInProgress() && !vm.dailyActionBusy(); }));
}

TEST_F(PracticePageModelTest, AFailedUploadIsAMessageAndThePagerStays) {
  auto& vm = openDaily();
  QSignalSpy messages(&vm, &PracticePageModel::message);
  // The set is loaded by now, so only the upload fails. Such a failure goes out as a message
  // signal and leaves status and errorText alone, because an error status would put the error in
  // place of the questions.
  practice->offline = true;
  answerCurrent(vm, "B");
  EXPECT_EQ(vm.status(), "ready");
  EXPECT_TRUE(vm.errorText().isEmpty());
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_EQ(messages.front().at(0).toString(), "答题记录暂未上传，已保存在本地，联网后自动上传");
  EXPECT_TRUE(vm.questions()->questionAt(0)["isAnswered"].toBool()) << "the answer is kept";
}

// An answer kept on this computer shows as not yet saved on its page, its
// answer-card cell and in the app bar, until the server has it.
TEST_F(PracticePageModelTest, ThePendingMarkerAppearsOfflineAndClearsOnDelivery) {
  auto& vm = openChapter();
  practice->offline = true;
  answerCurrent(vm, "B");
  EXPECT_EQ(vm.status(), "ready");
  EXPECT_TRUE(vm.questions()->questionAt(0)["isAnswered"].toBool());
  EXPECT_EQ(vm.questions()->questionAt(0)["uploadPending"], true);
  EXPECT_EQ(vm.questions()->answerCardStatuses().value(0).toMap()["uploadPending"], true);
  // The marker belongs to a single question, so the neighbour must stay unmarked.
  EXPECT_EQ(vm.questions()->questionAt(1)["uploadPending"], false);
  EXPECT_EQ(vm.pendingUploadsText(), "1 条作答待上传");
  EXPECT_EQ(vm.offlineKeepingText(), "") << "the queue keeps it on disk";

  practice->offline = false;
  // Read from the same container the model uses, so this is the queue that holds the answer given
  // above, and the flush below delivers that very answer without waiting for an automatic upload.
  auto box = test::waitFor(state::awaitFuture(*shared, answerOutboxProvider));
  EXPECT_TRUE(test::waitFor(box->flush()));
  EXPECT_EQ(vm.questions()->questionAt(0)["uploadPending"], false);
  EXPECT_EQ(vm.questions()->answerCardStatuses().value(0).toMap()["uploadPending"], false);
  EXPECT_EQ(vm.pendingUploadsText(), "");
  // One entry in all: the attempt made offline left none, and the flush delivered the answer just
  // once.
  EXPECT_EQ(practice->answerIds.size(), 1);
}

TEST_F(PracticePageModelTest, RefusedAnswersShowALineAndRetrySendsThem) {
  auto& vm = openChapter();
  auto box = test::waitFor(state::awaitFuture(*shared, answerOutboxProvider));
  practice->refuseAnswers = true;
  answerCurrent(vm, "B");
  // Giving the answer was already the first refusal, so the loop starts at 1 and adds the rest.
  // With a limit of 3 it would flush twice, for three refusals in all, after which the answer is
  // set aside.
  for (int i = 1; i < AnswerOutbox::kMaxRefusals; ++i) test::waitFor(box->flush());
  EXPECT_EQ(vm.setAsideText(), "1 条作答未能保存到服务器");
  // An answer set aside moves from the pending line to the line of its own, so it is not counted
  // in both, while its question keeps the marker.
  EXPECT_EQ(vm.pendingUploadsText(), "");
  EXPECT_EQ(vm.questions()->questionAt(0)["uploadPending"], true) << "not saved, whatever the reason";

  practice->refuseAnswers = false;
  vm.retryUploads();
  // Both conditions are needed: the server may have the answer a moment before the model's text
  // has followed.
  EXPECT_TRUE(test::waitUntil([&] { return practice->answerIds.size() == 1 && vm.pendingUploadsText().isEmpty(); }));
  EXPECT_TRUE(vm.setAsideText().isEmpty());
  EXPECT_EQ(vm.questions()->questionAt(0)["uploadPending"], false);
}

TEST_F(PracticePageModelTest, AnUnwritableQueueStillSendsTheAnswerAndTheScreenSaysSo) {
  // The trigger makes each insert into answer_outbox fail with this message while the other tables
  // go on working, so only the keeping of answers is broken. It must exist before the first answer
  // is queued.
  test::waitFor(userDb->run([](SqliteConnection& c) {
    c.executeScript(QStringLiteral("CREATE TRIGGER refuse_outbox BEFORE INSERT ON answer_outbox "
                                   "BEGIN SELECT RAISE(FAIL, 'database disk image is malformed'); END;"));
  }));
  auto& vm = openChapter();
  // Empty as yet, since the trouble is noticed only when an answer is to be written. The line
  // appears after the first failed write, although that answer itself got through.
  EXPECT_EQ(vm.offlineKeepingText(), "");
  answerCurrent(vm, "B");
  EXPECT_EQ(practice->answerIds.size(), 1) << "the answer reached the server";
  EXPECT_EQ(vm.questions()->questionAt(0)["uploadPending"], false);
  EXPECT_EQ(vm.offlineKeepingText(), "本地暂存不可用：未上传的作答在关闭应用后会丢失");
}

// A saved attempt that could not be read offers 重试 (read it again) and
// 重新开始 (a new attempt; the saved one stays as it is).
TEST_F(PracticePageModelTest, AFailedResumeOffersBothChoicesAndEachDoesWhatItSays) {
  struct Case {
    const char* name;
    const char* examId;
    bool startAnew;
  };
  // Each choice gets a saved record of its own, so what the first pass leaves behind cannot
  // satisfy the second.
  for (const Case& c : {Case{"重试", "saved-1", false}, Case{"重新开始", "saved-2", true}}) {
    SCOPED_TRACE(c.name);
    const QString examId = QString::fromLatin1(c.examId);
    practice->serveDetail(examId);
    // The saved attempt has two questions with q2 first, the chapter's own set has three. Order
    // and count therefore tell below which of the two was opened.
    practice->detailReply = Json{{"code", 0}, {"msg", "ok"},
        {"data", {{"exam", {{"id", c.examId}, {"questionIds", "q2,q1"}}}, {"answers", Json::array()}}}};
    practice->offline = true;
    // The last argument says that no record is needed; none can become ready here, as reading the
    // saved one fails while offline.
    auto& vm = openPage(QStringLiteral("/question_bank/subject/s1/chapter/c1/practice?examId=") + examId, {}, false);
    EXPECT_EQ(vm.status(), "error");
    EXPECT_TRUE(vm.resumeFailed());
    EXPECT_FALSE(vm.errorText().isEmpty());

    practice->offline = false;
    // Cleared after the failed opening, so a create request seen later comes from the choice made
    // next.
    server->clearRequests();
    if (c.startAnew) vm.startNewAttempt();
    else vm.retryResume();
    // The exam id is read below, so the record has to be ready as well as the questions.
    ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready" && vm.notifier()->recordReady(); }));
    EXPECT_FALSE(vm.resumeFailed());
    if (c.startAnew) {
      EXPECT_NE(vm.notifier()->examId(), examId);
      EXPECT_EQ(server->requests(QStringLiteral("/v1/exams/exam/create")).size(), 1);
      EXPECT_EQ(vm.totalQuestions(), 3) << "the chapter's set";
    } else {
      EXPECT_EQ(vm.notifier()->examId(), examId);
      EXPECT_TRUE(server->requests(QStringLiteral("/v1/exams/exam/create")).isEmpty());
      EXPECT_EQ(vm.questions()->questionAt(0)["questionId"], "q2") << "the saved order";
    }
  }
}

// "继续" goes on from the time already spent: this machine keeps it beside the
// record, the clock starts from it, and each save keeps the time up to then.
// The position sent to the server says nothing of time.
TEST_F(PracticePageModelTest, AContinuedSetKeepsTheTimeAlreadySpent) {
  struct Case {
    const char* name;
    QString location;
    Json savedProgress;            // null: a new set
    std::optional<qint64> kept;    // the time this machine kept for the record
    // Minutes and seconds, with the minutes running on past an hour: 754 is 12 * 60 + 34 and gives
    // 12:34, while 3605 is 60 * 60 + 5 and gives 60:05.
    const char* shown;
    qint64 spentBefore;
  };
  const Json list = Json::array({"q2", "q1"});
  const Json position{{"version", "1.0"}, {"questionIds", list}, {"currentIndex", 1}};
  Json earlierText = position;
  // The 95 seconds stand only in the saved text and that case keeps no time on this machine, so
  // the 01:35 it expects can come from nowhere else.
  earlierText["elapsedSeconds"] = 95;
  const std::vector<Case> cases = {
      {"continued with 12:34 kept", QStringLiteral("/question_bank/subject/s1/chapter/c1/practice?examId=spent-1"),
       position, 754, "12:34", 754},
      {"continued from AI practice", QStringLiteral("/ai_practice/practice?examId=spent-2"), position, 3605, "60:05",
       3605},
      {"continued without a kept time", QStringLiteral("/question_bank/subject/s1/chapter/c1/practice?examId=spent-3"),
       position, std::nullopt, "00:00", 0},
      {"continued, the time only in a text an earlier build saved",
       QStringLiteral("/question_bank/subject/s1/chapter/c1/practice?examId=spent-4"), earlierText, std::nullopt,
       "01:35", 95},
      {"a new set", QStringLiteral("/question_bank/subject/s1/chapter/c1/practice"), Json(), std::nullopt, "00:00", 0},
  };
  auto store = test::waitFor(state::awaitFuture(*shared, practiceTimeStoreProvider));
  // The keys of the sent text are compared as a whole set, so a time field slipping in would fail,
  // also in the case whose saved text had carried one.
  const std::set<std::string> positionKeys{"version", "questionIds", "currentIndex"};
  auto keysOf = [](const Json& text) {
    std::set<std::string> keys;
    for (auto it = text.begin(); it != text.end(); ++it) keys.insert(it.key());
    return keys;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QVariant extra;
    if (!c.savedProgress.is_null()) {
      // Takes what follows the last equals sign, so a location ending in ?examId=spent-1 gives
      // spent-1.
      const QString examId = c.location.section(QLatin1Char('='), -1);
      // Has to be stored before the page opens, because the clock's starting point is worked out
      // from it.
      if (c.kept) test::waitFor(store->keep(examId, *c.kept));
      practice->serveDetail(examId);
      // The position travels as JSON text inside the questionIds string, where the failed-resume
      // test has a plain comma-separated list; a saved attempt may come in either form.
      practice->detailReply = Json{{"code", 0}, {"msg", "ok"},
          {"data", {{"exam", {{"id", toStd(examId)}, {"questionIds", c.savedProgress.dump()}}}, {"answers", Json::array()}}}};
      extra = QVariantMap{{"subjectId", "s1"}};
    }
    auto& vm = openPage(c.location, extra, /*recordNeeded=*/false);
    ASSERT_EQ(vm.status(), QStringLiteral("ready"));
    ASSERT_TRUE(test::waitUntil([&] { return vm.notifier()->recordReady(); }));
    // The start time lies as far before now as the time already spent, so the usual difference
    // between the two shows it. For 754 seconds the clock starts 754 seconds in the past.
    EXPECT_EQ(PracticeElapsedClock::format(vm.startTime(), clock->now()), QString::fromLatin1(c.shown));
    // A new set has no id in its location, so the id is taken from the record, which is why its
    // readiness was awaited first.
    const QString examId = vm.notifier()->examId().value_or(QString());
    auto keptNow = [&] { return test::waitFor(store->find(examId)); };

    // Six seconds on, the next save of the position keeps the whole time here
    // and sends the position alone.
    clock->advanceSeconds(6);
    server->clearRequests();
    // Goes to whichever of the first two questions is not current, so the position really changes:
    // the continued sets start at 1 and go to 0, the new one goes from 0 to 1.
    vm.notifier()->jumpToQuestion(vm.currentIndex() == 0 ? 1 : 0);
    ASSERT_TRUE(test::waitUntil([&] { return !server->requests(QStringLiteral("/v1/exams/update-progress")).isEmpty(); }));
    // doSeri is a string holding JSON, so it is parsed a second time after the body; the last
    // request carries the newest position.
    const Json saved = Json::parse(server->requests(QStringLiteral("/v1/exams/update-progress")).back().body["doSeri"].get<std::string>());
    EXPECT_EQ(keysOf(saved), positionKeys);
    // With 754 kept before, 760 is expected. The write finishes on its own time, so it is polled,
    // and a record without a kept time compares unequal and is printed as -1.
    EXPECT_TRUE(test::waitUntil([&] { return keptNow() == c.spentBefore + 6; })) << keptNow().value_or(-1);

    // Leaving four seconds later keeps the time up to then.
    clock->advanceSeconds(4);
    server->clearRequests();
    router->back();
    // Leaving saves by itself, without a change of question. The kept time is replaced and not
    // added to: 754 + 6 + 4 gives 764, counted from the original start.
    ASSERT_TRUE(test::waitUntil([&] { return !server->requests(QStringLiteral("/v1/exams/update-progress")).isEmpty(); }));
    const Json left = Json::parse(server->requests(QStringLiteral("/v1/exams/update-progress")).back().body["doSeri"].get<std::string>());
    EXPECT_EQ(keysOf(left), positionKeys);
    EXPECT_TRUE(test::waitUntil([&] { return keptNow() == c.spentBefore + 10; })) << keptNow().value_or(-1);
  }
}

TEST_F(PracticePageModelTest, AFailedLoadFillsTheBody) {
  practice->offline = true;
  practice->serveDetail(QStringLiteral("e404"));
  auto& vm = openPage(QStringLiteral("/question_bank/subject/s1/chapter/c1/practice?examId=e404"), {}, false);
  // Unlike a failed upload, a failed load leaves nothing to show, so status and errorText carry
  // the failure; with no questions there is no page to go to in either direction.
  EXPECT_EQ(vm.status(), "error");
  EXPECT_FALSE(vm.errorText().isEmpty());
  EXPECT_FALSE(vm.canGoPrevious());
  EXPECT_FALSE(vm.canGoNext());
}

TEST_F(PracticePageModelTest, ADailySetWhoseSettlementKeepsFailingCanBeLeft) {
  auto& vm = openDaily();
  answerWholeDailySet(vm);
  // answerWholeDailySet has put the normal reply back, so the refusal must be set again for the
  // backs that follow.
  practice->dailyReply = Json{{"code", 1}, {"msg", "结算服务繁忙"}};
  QSignalSpy messages(&vm, &PracticePageModel::message);

  test::waitFor(vm.handleBackNavigation());
  EXPECT_EQ(router->visiblePage().page, QStringLiteral("PracticePage")) << "the first back tries to settle";
  ASSERT_FALSE(messages.isEmpty());
  // The server's own words come first and more text follows on a new line; only the first part is
  // fixed here.
  EXPECT_TRUE(messages.back().at(0).toString().startsWith("结算服务繁忙\n"));
  EXPECT_FALSE(vm.dailyActionBusy()) << "the footer's button is ready again";

  // Noted between the two backs, so that the comparison after the second shows that leaving sends
  // no answer again.
  const qsizetype answered = practice->answerIds.size();
  test::waitFor(vm.handleBackNavigation());
  EXPECT_EQ(router->visiblePage().page, QStringLiteral("DailyPracticePage")) << "the second back leaves";
  EXPECT_EQ(practice->answerIds.size(), answered);
  EXPECT_EQ(answered, 2) << "both answers are on the server";
}

TEST_F(PracticePageModelTest, AFilledLastEssayHoldsBackUntilSubmitted) {
  auto& vm = openPage(QStringLiteral("/daily_practice/do"),
                      QVariantMap{{"subjectId", "s1"},
                                  {"questionIds", QStringList{"q1", "q3"}},
                                  {"dailyPracticeId", "d1"}});
  vm.notifier()->jumpToQuestion(1);
  ASSERT_EQ(vm.currentIndex(), 1);
  EXPECT_EQ(vm.dailyFooterButtonText(), "提交并完成");
  // The last question is an essay, so the button would submit it, and it stays disabled while the
  // input is blank.
  EXPECT_FALSE(vm.dailyFooterButtonEnabled());
  QSignalSpy messages(&vm, &PracticePageModel::message);

  PracticeQuestionPageModel page;
  showRow(page, vm, 1);
  // Typed but not submitted: this is the state in which leaving could lose the text, so the next
  // back is held and answered with a message.
  page.essay()->updateAnswer(0, QStringLiteral("我的回答"));
  EXPECT_TRUE(vm.dailyFooterButtonEnabled());
  test::waitFor(vm.handleBackNavigation());
  EXPECT_EQ(router->visiblePage().page, QStringLiteral("PracticePage"));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages.front().at(0).toString(), "最后一题已填写，请点击“提交并完成”后再返回");

  // Blanks alone count as nothing filled in, so the same back now goes through, even though q1 is
  // unanswered too.
  page.essay()->updateAnswer(0, QStringLiteral("  "));
  test::waitFor(vm.handleBackNavigation());
  EXPECT_EQ(router->visiblePage().page, QStringLiteral("DailyPracticePage")) << "an unfinished set may be left";
}

TEST_F(PracticePageModelTest, AnEssayIsTypedPagedAwayAndBackSubmittedAndSelfMarked) {
  auto& vm = openPage(QStringLiteral("/practice_session"),
                      QVariantMap{{"subjectId", "s1"}, {"questionIds", QStringList{"q3", "q4"}}});
  ASSERT_EQ(vm.currentIndex(), 0);
  {
    // This page lives only inside the block. Text found later by a new page for the same row can
    // therefore come only from the screen's model.
    PracticeQuestionPageModel page;
    showRow(page, vm, 0);
    ASSERT_TRUE(page.isEssay());
    page.essay()->updateAnswer(0, QStringLiteral("我的分析"));
  }  // the pager let the page go
  vm.notifier()->jumpToQuestion(1);
  vm.notifier()->jumpToQuestion(0);
  PracticeQuestionPageModel page;
  showRow(page, vm, 0);
  EXPECT_EQ(page.essay()->answerAt(0).answer, QStringLiteral("我的分析")) << "the text is kept by the screen";
  ASSERT_TRUE(page.essay()->canSubmit());

  page.essay()->submitAnswers();
  ASSERT_TRUE(test::waitUntil([&] { return practice->answerIds.size() == 1; }));
  const Json body = server->requests(QStringLiteral("/v1/answers")).back().body;
  EXPECT_EQ(body.value("questionId", std::string()), "q3");
  // The fallback of -1 keeps a missing field from passing as 0. An essay of an ordinary session
  // sends 0, one of a daily set sends 2.
  EXPECT_EQ(body.value("result", -1), 0);
  const auto sent = decodeSubQuestionAnswers(toQString(body.value("content", std::string())));
  ASSERT_EQ(sent.size(), 1);
  // The last field is the user's own mark and is still empty, because marking becomes possible
  // only after the answer has been submitted.
  EXPECT_EQ(sent[0], (SubQuestionAnswer{0, 0, QStringLiteral("1"), QStringLiteral("我的分析"), std::nullopt}));
  EXPECT_FALSE(page.essay()->showFields());
  EXPECT_TRUE(page.showAnalysis());
  EXPECT_EQ(page.reference()->summaryText(), QStringLiteral("请对照参考答案，标记每个问题的正确性"));

  page.essay()->markAnswer(0, true);
  // The page's mark is passed on to the session, where one right part out of one makes the whole
  // question right.
  ASSERT_TRUE(test::waitUntil([&] { return vm.rightCount() == 1; })) << "the marks count in the session";
  EXPECT_EQ(vm.notifier()->state().questions[0].isCorrect, std::optional<bool>(true));
  EXPECT_EQ(page.reference()->summaryText(), QStringLiteral("答题结果：1/1 个问题正确"));
  EXPECT_EQ(practice->answerIds.size(), 1) << "marks are no new answer";
}

TEST_F(PracticePageModelTest, MarksOnAQuestionThatIsNotCurrentStayOnThePage) {
  auto& vm = openPage(QStringLiteral("/practice_session"),
                      QVariantMap{{"subjectId", "s1"}, {"questionIds", QStringList{"q3", "q4"}}});
  PracticeQuestionPageModel page;
  showRow(page, vm, 0);
  page.essay()->updateAnswer(0, QStringLiteral("答"));
  // Submits through the model with row 0 still current; once the session has moved to row 1, the
  // same call further down does nothing.
  test::waitFor(vm.submitEssayAnswer(0));
  ASSERT_TRUE(vm.notifier()->state().questions[0].isAnswered);
  vm.notifier()->jumpToQuestion(1);
  page.essay()->markAnswer(0, false);
  EXPECT_EQ(page.reference()->summaryText(), QStringLiteral("答题结果：0/1 个问题正确"));
  // The summary on the page already reads 0/1, yet the session's question stays unmarked: the
  // page's marks and the session's result are held apart and joined only for the current question.
  EXPECT_EQ(vm.notifier()->state().questions[0].isCorrect, std::nullopt) << "the session takes marks of its current question";
  test::waitFor(vm.submitEssayAnswer(0));
  EXPECT_EQ(practice->answerIds.size(), 1) << "only the current question submits";
}

TEST_F(PracticePageModelTest, ADailySetEndingOnAnEssayIsFinishedFromItsInput) {
  auto& vm = openPage(QStringLiteral("/daily_practice/do"),
                      QVariantMap{{"subjectId", "s1"}, {"questionIds", QStringList{"q1", "q3"}}, {"dailyPracticeId", "d1"}});
  // With q1 answered, the essay is the last one open, so submitting it completes the set.
  answerCurrent(vm, "B");
  vm.notifier()->jumpToQuestion(1);
  PracticeQuestionPageModel page;
  showRow(page, vm, 1);
  EXPECT_FALSE(vm.dailyFooterButtonEnabled());
  page.essay()->updateAnswer(0, QStringLiteral("每日一答"));
  EXPECT_TRUE(vm.dailyFooterButtonEnabled()) << "the footer reads what the input typed";

  page.essay()->submitAnswers();
  // No back and no footer button is involved: submitting the last answer settles the set and opens
  // the result, with a single settlement request.
  ASSERT_TRUE(test::waitUntil([&] { return router->visiblePage().page == QStringLiteral("DailyPracticeResultPage"); }));
  const Json body = server->requests(QStringLiteral("/v1/answers")).back().body;
  EXPECT_EQ(body.value("result", -1), 2) << "an essay answer of a daily set";
  EXPECT_EQ(server->requests(QStringLiteral("/v1/daily-practice/complete")).size(), 1);
  // The reference card counts completeness, not marks; nothing is offered to mark.
  EXPECT_EQ(page.reference()->summaryText(), QStringLiteral("主观题已提交，按完成度计入每日打卡"));
  EXPECT_FALSE(page.essay()->data(page.essay()->index(0), EssayQuestionWidgetModel::CanMarkRole).toBool());
}

TEST_F(PracticePageModelTest, LeavingAfterAForcedLogoutClearsTheSession) {
  auto& vm = openChapter();
  // Read from the shared container, so this is the same sign-in state the model watches; entering
  // the forced logout here is enough to raise its banner.
  auto auth = shared->read(authStateProvider);
  auth->enterWillLogout(QStringLiteral("kicked"));
  EXPECT_TRUE(vm.logoutBannerShown());
  EXPECT_EQ(vm.logoutReason(), "kicked");
  test::waitFor(vm.handleBackNavigation());
  // Leaving the page is what ends the forced logout: the state goes back to normal after the back,
  // and it is polled as the clearing may finish later.
  EXPECT_TRUE(test::waitUntil([&] { return auth->state().status == AuthStatus::normal; }));
}

}  // namespace
}  // namespace pellbrook
