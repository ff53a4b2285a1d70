// The must-study session page as the router shows it, over the test server.
#include <QQuickItem>

#include <gtest/gtest.h>

#include "data/areas/must_study/must_study_repository.h"
#include "data/areas/spaced_review/spaced_review.h"
#include "support/must_study_pages_fixture.h"
#include "support/wait.h"
#include "ui/pages/must_study/must_study_session_page_model.h"

namespace pellbrook {
namespace {

// Follows a session card from opening through choosing, submitting and moving on, checking the
// model, the visible items and the controller's stored progress side by side. Tests prepare the
// fixture's deck, open the route and then act through the model as taps would. Recording an answer
// is asynchronous, so its results are read only after waiting for the submitted state or a
// message. The fixture's deck stands for the server's content, while the cache and the controller
// hold the local state, and some tests change one behind the back of the other. One test owns its
// model directly to destroy it while an answer is under way.
class MustStudySessionPageTest : public test::MustStudyPagesFixture {
 protected:
  // Waits for ready, since the options and the answer state come with the loaded card. It records
  // a failure and may return null, so callers assert before going on. An id that the deck lacks is
  // allowed and leads to another card.
  MustStudySessionPageModel* openSession(const QString& cardId = QStringLiteral("c1")) {
    start();
    QQuickItem* page = openAt(QStringLiteral("/must-study/session?subjectId=sub-1&cardId=") + cardId,
                              QStringLiteral("mustStudySessionPage"));
    EXPECT_TRUE(page);
    auto* vm = page ? page->findChild<MustStudySessionPageModel*>() : nullptr;
    EXPECT_TRUE(vm && test::waitUntil([&] { return vm->status() == "ready"; }));
    return vm;
  }
  // Gives one "key:look" string per option in display order, keeping the key's own letter case, so
  // a comparison covers order and marking at once.
  QStringList looks(MustStudySessionPageModel* vm) {
    QStringList out;
    for (const QVariant& o : vm->options()) out << o.toMap()["key"].toString() + ":" + o.toMap()["look"].toString();
    return out;
  }
};

TEST_F(MustStudySessionPageTest, OneTapRecordsASingleChoiceAndAWrongOneShowsTheRightAnswer) {
  // The answer key is lower case while the option is B, and the option keyed "a" is lower case
  // too: keys are matched without regard to case, and the result line prints capitals.
  deck = deckWithQuiz(3, QStringLiteral("b"));
  // The review schedule is looked up by question id further down, so the card needs a known one.
  deck.cards[0].questionId = QStringLiteral("q-c1");
  auto* vm = openSession();
  ASSERT_TRUE(vm && visible("must-study-option-C"));
  EXPECT_EQ(vm->subtitle(), "第 1 轮 · 第 1 题");
  EXPECT_EQ(looks(vm), (QStringList{"a:plain", "B:plain", "C:plain", "D:plain"})) << "by order";
  EXPECT_EQ(vm->stem(), "哪些是对的？");
  EXPECT_FALSE(shows("must-study-submit"));
  EXPECT_FALSE(shows("mustStudyMultiple"));
  EXPECT_FALSE(shows("mustStudySource"));

  // With a single right key the tap itself submits; no button is involved.
  vm->selectOption(QStringLiteral("C"));
  ASSERT_TRUE(test::waitUntil([&] { return vm->submitted(); }));
  EXPECT_FALSE(vm->correct());
  EXPECT_EQ(textOf("mustStudyResult"), "正确答案：B");
  // Only the picked option and the right one are marked. The others stay plain even after the
  // answer.
  EXPECT_EQ(looks(vm), (QStringList{"a:plain", "B:right", "C:wrong", "D:plain"}));
  EXPECT_EQ(vm->options()[2].toMap()["spoken"], "选项C，丙，所选错误答案");
  EXPECT_EQ(vm->options()[1].toMap()["spoken"], "选项B，乙，正确答案");
  EXPECT_EQ(shown().snapshot->progress.wrongCount, 1) << "recorded through the controller";
  // The card's question comes back in the wrong-answer review.
  EXPECT_TRUE(test::waitUntil([&] {
    // Asked again on each poll, because the submitted state alone does not say that the review
    // entry has been stored.
    return test::waitFor(reviewSchedulesOf(*bootstrap->sharedContainer(), {QStringLiteral("q-c1")}))
        .contains(QStringLiteral("q-c1"));
  }));
  EXPECT_EQ(textOf("must-study-next"), "下一题");
  // Answered, the options take no more taps.
  vm->selectOption(QStringLiteral("B"));
  EXPECT_EQ(looks(vm)[1], "B:right");
  EXPECT_EQ(shown().snapshot->progress.learnedCount, 1);
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(MustStudySessionPageTest, AMultipleChoiceIsSubmittedByTheButtonOnceAKeyIsPicked) {
  // Two keys make the card multiple choice. They come unsorted, spaced and in lower case, and are
  // shown as AC.
  deck = deckWithQuiz(3, QStringLiteral("c, a"));
  auto* vm = openSession();
  ASSERT_TRUE(vm && visible("must-study-submit"));
  EXPECT_TRUE(shows("mustStudyMultiple"));
  EXPECT_FALSE(visible("must-study-submit")->isEnabled());
  vm->selectOption(QStringLiteral("b"));
  vm->selectOption(QStringLiteral("A"));
  vm->selectOption(QStringLiteral("B"));  // a second tap takes it back
  // The taps used "b", "A" and "B", yet B ends up unpicked and "a" selected, so taps ignore case
  // as well.
  EXPECT_EQ(looks(vm), (QStringList{"a:selected", "B:plain", "C:plain", "D:plain"}));
  EXPECT_TRUE(visible("must-study-submit")->isEnabled());
  EXPECT_FALSE(vm->submitted()) << "multiple choice waits for 提交答案";
  // Only A is submitted while A and C are right, which makes the outcome differ from the
  // selection.
  vm->submit();
  ASSERT_TRUE(test::waitUntil([&] { return vm->submitted(); }));
  EXPECT_EQ(textOf("mustStudyResult"), "正确答案：AC");
  // C was never picked but is marked right, so the learner sees the whole answer.
  EXPECT_EQ(looks(vm), (QStringList{"a:right", "B:plain", "C:right", "D:plain"}));
  EXPECT_FALSE(shows("must-study-submit"));
}

TEST_F(MustStudySessionPageTest, ACardAnsweredEarlierThisRoundOpensAnswered) {
  deck = deckWithQuiz(3, QStringLiteral("A"));
  MustStudyCardState& c1 = deck.progress.cards[0];
  c1.status = MustStudyStatus::wrong;
  c1.latestResult = QStringLiteral("wrong");
  c1.lastAnswer = QStringLiteral("D");
  // This equals the current round, which is why the card opens answered. An answer from an earlier
  // round leaves the card open, as with c2 in the test of the last needed answer.
  c1.lastAttemptRound = 1;
  c1.attemptCount = 1;
  auto* vm = openSession();
  ASSERT_TRUE(vm);
  EXPECT_TRUE(vm->submitted());
  EXPECT_FALSE(vm->correct());
  // The marks are rebuilt from the stored answer D and the key A, without any tap in this session.
  EXPECT_EQ(looks(vm), (QStringList{"a:right", "B:plain", "C:plain", "D:wrong"}));
  EXPECT_TRUE(visible("must-study-next"));
  EXPECT_TRUE(visible("mustStudySource"));
  EXPECT_TRUE(visible("knowledge-visible")) << "round 1 opens on the key points";
}

TEST_F(MustStudySessionPageTest, RoundTwoOpensOnTheRecallSpace) {
  // From the second round the key points start out hidden, so that the learner recalls them first;
  // the toggle's label names what the next tap does.
  deck.progress.currentRound = 2;
  auto* vm = openSession();
  ASSERT_TRUE(vm);
  EXPECT_FALSE(vm->knowledgeVisible());
  EXPECT_TRUE(visible("knowledge-hidden"));
  EXPECT_EQ(textOf("must-study-recall-toggle"), "查看要点");
  vm->toggleKnowledge();
  EXPECT_TRUE(visible("knowledge-visible"));
  EXPECT_EQ(textOf("must-study-recall-toggle"), "再想一想");
  EXPECT_EQ(vm->subtitle(), "第 2 轮 · 第 1 题");
}

TEST_F(MustStudySessionPageTest, AnAskedForCardThatIsGoneOpensTheNamedNextOneWhoseStarFlips) {
  // The route below asks for an id the deck does not have, so the card named here is the one to
  // open.
  deck.progress.nextCardId = QStringLiteral("c5");
  auto* vm = openSession(QStringLiteral("gone"));
  ASSERT_TRUE(vm);
  EXPECT_EQ(vm->shownCardId(), "c5");
  EXPECT_EQ(vm->chipText(), "必背第 5 题");
  EXPECT_EQ(vm->isFavorite(), false);
  vm->toggleFavorite();
  // The star turns only after the change has gone through, hence the wait.
  ASSERT_TRUE(test::waitUntil([&] { return vm->isFavorite(); }));
  EXPECT_EQ(visible("mustStudyFavorite")->property("label").toString(), "取消收藏");
}

TEST_F(MustStudySessionPageTest, ADeckWithoutCardsShowsTheFailureView) {
  deck = test::mustStudyDeck(0);
  start();
  // With no cards the model never becomes ready, so openSession would only time out. The failure
  // view is awaited directly instead.
  ASSERT_TRUE(openAt(QStringLiteral("/must-study/session?subjectId=sub-1"), QStringLiteral("mustStudyFailure")));
  EXPECT_TRUE(visible("mustStudyReload"));
  EXPECT_FALSE(shows("mustStudyFavorite"));
}

TEST_F(MustStudySessionPageTest, AFailedSubmissionLeavesTheCardOpenForAnotherTry) {
  // Two keys keep choosing and submitting apart, so the choice can be seen to outlive a failed
  // submission.
  deck = deckWithQuiz(3, QStringLiteral("AB"));
  auto* vm = openSession();
  ASSERT_TRUE(vm);
  QStringList said;
  QObject::connect(vm, &PageModel::message, [&](const QString& text, auto, int) { said << text; });
  // Meanwhile a newer version of the deck without this card was stored.
  MustStudySnapshot newer = test::mustStudyDeck(2, kSubject, 2);
  // The card and its progress entry go together, and the counts and next card follow, so that the
  // stored snapshot agrees with itself.
  newer.cards.erase(newer.cards.begin());
  newer.progress.cards.erase(newer.progress.cards.begin());
  newer.deck.cardCount = newer.deck.targetCount = 1;
  newer.progress.nextCardId = QStringLiteral("c2");
  // Written straight to the cache under the controller's key, so the open page knows nothing of it
  // and still shows c1.
  test::waitFor(cache()->saveSnapshot(controller()->userKey(), kSubject, newer));
  // Reading it back makes sure the replacement is usable; otherwise the submission below would not
  // meet the missing card.
  ASSERT_TRUE(test::waitFor(cache()->loadSnapshot(controller()->userKey(), kSubject)).has_value());

  vm->selectOption(QStringLiteral("A"));
  vm->submit();
  ASSERT_TRUE(test::waitUntil([&] { return !said.isEmpty(); }));
  // Comparing the whole list also requires that the failure is announced exactly once.
  EXPECT_EQ(said, QStringList{MustStudyRepository::kCardGone});
  EXPECT_FALSE(vm->submitted());
  EXPECT_FALSE(vm->submitting());
  // The picked A is kept and submitting has ended, so the button works again without a new choice.
  EXPECT_TRUE(vm->canSubmit()) << "the choice stays for another try";
}

TEST_F(MustStudySessionPageTest, ClosingWhileAnAnswerIsRecordedShowsNothingFurther) {
  start();
  // This listener keeps the controller in use after the model is gone, so the recording has
  // something to finish in.
  auto holding = bootstrap->sharedContainer()->listen(mustStudyControllerProvider(kSubject), [](const auto&) {});
  auto model = std::make_unique<MustStudySessionPageModel>(bootstrap->sharedContainer(), bootstrap->router(),
                                                            kSubject, QStringLiteral("c2"));
  ASSERT_TRUE(test::waitUntil([&] { return model->status() == "ready"; }));
  int said = 0;
  QObject::connect(model.get(), &PageModel::message, [&] { ++said; });
  model->selectOption(QStringLiteral("A"));
  // Checked without waiting: the answer must be under way at this point, or the reset would not
  // interrupt anything.
  ASSERT_TRUE(model->submitting());
  model.reset();
  // The learned count shows that the recording has run to its end, so a message belonging to it
  // would be due by now.
  ASSERT_TRUE(test::waitUntil([&] { return shown().snapshot->progress.learnedCount == 1; }))
      << "the controller still records it";
  EXPECT_EQ(said, 0);
}

TEST_F(MustStudySessionPageTest, NextMovesToTheNamedCardAfreshAndAChangedCardIsSetUpAgain) {
  auto* vm = openSession();
  ASSERT_TRUE(vm);
  vm->selectOption(QStringLiteral("A"));
  ASSERT_TRUE(test::waitUntil([&] { return vm->submitted(); }));
  // Opened on c1 so that the move to c2 has an expanded state to clear.
  vm->toggleSource();
  EXPECT_TRUE(visible("must-study-source-body"));
  const QString next = shown().snapshot->progress.nextCardId.value_or(QString());
  // Asserted because the rest depends on it: the content change further down edits the second
  // card.
  ASSERT_EQ(next, "c2");
  vm->goNext();
  // Read without a wait, so moving on has to switch the card within the call itself.
  EXPECT_EQ(vm->shownCardId(), "c2");
  EXPECT_FALSE(vm->submitted());
  EXPECT_FALSE(vm->sourceExpanded()) << "原题依据 is closed for every new card";
  EXPECT_FALSE(shows("must-study-source-body"));

  // c2 is answered first, so that the refresh has an answer state to discard.
  vm->selectOption(QStringLiteral("B"));
  ASSERT_TRUE(test::waitUntil([&] { return vm->submitted(); }));
  // The server changes this card's content: its answer state starts afresh.
  deck.cards[1].contentHash = QStringLiteral("h2-new");
  // The hash changes in the card and in its progress entry, and the version in the deck and in the
  // progress, so the served deck stays consistent.
  deck.progress.cards[1].contentHash = QStringLiteral("h2-new");
  deck.deck.contentVersion = 2;
  deck.progress.contentVersion = 2;
  vm->refresh();
  ASSERT_TRUE(test::waitUntil([&] { return !vm->submitted(); }));
  // The refresh resets the answer but keeps the learner on the same card.
  EXPECT_EQ(vm->shownCardId(), "c2");
  EXPECT_TRUE(vm->options()[1].toMap()["look"] == "plain");
}

TEST_F(MustStudySessionPageTest, TheLastNeededAnswerReadsDoneAndCloses) {
  deck = test::mustStudyDeck(2);
  // Round 2, c1 mastered already; c2's right answer masters the deck.
  deck.progress.currentRound = 2;
  // Both cards begin with one correct answer from round 1, which leaves c2 still open in round 2.
  for (auto& c : deck.progress.cards) {
    c.status = MustStudyStatus::correct;
    c.latestResult = QStringLiteral("correct");
    c.lastAnswer = QStringLiteral("A");
    c.lastAttemptRound = 1;
    c.lastCorrectRound = 1;
    c.consecutiveCorrectRounds = 1;
    c.correctCount = 1;
    c.attemptCount = 1;
  }
  // c1 has been right in rounds 1 and 2. c2 stands at one consecutive round, so one more right
  // answer brings it to the same two.
  deck.progress.cards[0].status = MustStudyStatus::mastered;
  deck.progress.cards[0].lastAttemptRound = 2;
  deck.progress.cards[0].lastCorrectRound = 2;
  deck.progress.cards[0].consecutiveCorrectRounds = 2;
  // The totals match the states by hand: one mastered and one correct make two learned, and none
  // are unlearned.
  deck.progress.masteredCount = 1;
  deck.progress.correctCount = 1;
  deck.progress.learnedCount = 2;
  deck.progress.unlearnedCount = 0;
  deck.progress.currentOrder = 2;
  deck.progress.nextCardId = QStringLiteral("c2");
  start();
  // The dashboard is opened first and the session pushed on top, so that closing has a page to
  // return to.
  QQuickItem* page = openAt(QStringLiteral("/must-study?subjectId=sub-1"), QStringLiteral("mustStudyDashboardPage"));
  ASSERT_TRUE(page);
  bootstrap->router()->push(QStringLiteral("/must-study/session?subjectId=sub-1&cardId=c2"));
  QQuickItem* session = visible("mustStudySessionPage");
  ASSERT_TRUE(session);
  auto* vm = session->findChild<MustStudySessionPageModel*>();
  ASSERT_TRUE(vm && test::waitUntil([&] { return vm->status() == "ready"; }));
  vm->selectOption(QStringLiteral("A"));
  ASSERT_TRUE(test::waitUntil([&] { return vm->submitted(); }));
  // Completion has to be in the snapshot already, as the button's text and what the next tap does
  // both depend on it.
  ASSERT_TRUE(shown().snapshot->progress.isComplete);
  EXPECT_EQ(textOf("must-study-next"), "完成");
  // On a complete deck this leaves the session instead of moving to another card, and the
  // dashboard's own route is current again.
  vm->goNext();
  ASSERT_TRUE(test::waitUntil([&] { return bootstrap->router()->location() == "/must-study?subjectId=sub-1"; }));
  EXPECT_TRUE(visible("mustStudyDashboardPage"));
}

}  // namespace
}  // namespace pellbrook
