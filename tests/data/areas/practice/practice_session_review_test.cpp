// The review cards a practice session rates: a wrong answer anywhere makes or
// rates its card Again before the answer goes out (also offline); in a review
// session each answer is rated by the rating rule.
#include <gtest/gtest.h>

#include "core/async/clock.h"
#include "data/areas/spaced_review/spaced_review.h"
#include "support/practice_session_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace practice_session_review_test {

class PracticeSessionReviewTest : public test::PracticeSessionFixture {
 protected:
  void SetUp() override {
    PracticeSessionFixture::SetUp();
    clock->set(QDateTime(QDate(2026, 3, 1), QTime(2, 0), Qt::UTC));
    container = makeContainer({fixedUserDataOwner(QStringLiteral("u1"))});
  }

  std::optional<ReviewCard> cardOf(const QString& questionId) {
    auto store = test::waitFor(state::awaitFuture(*container, reviewCardStoreProvider));
    const auto cards = test::waitFor(store->cardsOf(QStringLiteral("u1"), {questionId}));
    if (cards.empty()) return std::nullopt;
    return cards.front();
  }
};

TEST_F(PracticeSessionReviewTest, AWrongAnswerMakesACardDueTomorrowAndARightOneNone) {
  auto n = openNew(byIds({"q1", "q2"}));
  test::waitFor(n->submitAnswer(QStringLiteral("A")));  // wrong
  n->jumpToQuestion(1);
  test::waitFor(n->submitAnswer(QStringLiteral("CA")));  // right
  const auto card = cardOf(QStringLiteral("q1"));
  ASSERT_TRUE(card);
  EXPECT_EQ(card->subjectId, QStringLiteral("s1"));
  EXPECT_EQ(card->schedule.dueDay, QStringLiteral("2026-03-02"));
  EXPECT_EQ(card->schedule.memory, ReviewScheduler().initialMemory(ReviewRating::Again));
  EXPECT_FALSE(cardOf(QStringLiteral("q2")));
}

TEST_F(PracticeSessionReviewTest, OfflineTheCardIsRatedAtOnceAndTheAnswerWaits) {
  auto n = openNew(byIds({"q1"}));
  practice->offline = true;
  test::waitFor(n->submitAnswer(QStringLiteral("A")));
  EXPECT_EQ(n->state().pendingAnswers.waiting, 1);
  ASSERT_TRUE(cardOf(QStringLiteral("q1")));
  auto store = test::waitFor(state::awaitFuture(*container, reviewCardStoreProvider));
  EXPECT_EQ(test::waitFor(store->nextReview(QStringLiteral("u1"), QStringLiteral("s1"), QStringLiteral("2026-03-01"))),
            (NextReview{QStringLiteral("2026-03-02"), 1}));
}

TEST_F(PracticeSessionReviewTest, AReviewSessionRatesEachAnswerByTheRule) {
  auto first = openNew(byIds({"q1"}));
  test::waitFor(first->submitAnswer(QStringLiteral("A")));
  clock->advanceSeconds(24 * 3600);

  PracticeSessionParams p = byIds({"q1"});
  p.spacedReview = true;
  auto review = openNew(p);
  clock->advanceSeconds(5);
  test::waitFor(review->submitAnswer(QStringLiteral("B")));  // right, no history of right answers: Good
  const auto card = cardOf(QStringLiteral("q1"));
  ASSERT_TRUE(card);
  EXPECT_EQ(card->schedule.reviews, 2);
  EXPECT_EQ(card->schedule.lastReviewDay, QStringLiteral("2026-03-02"));
  const ReviewMemory expected =
      ReviewScheduler().nextMemory(ReviewScheduler().initialMemory(ReviewRating::Again), 1, ReviewRating::Good);
  EXPECT_EQ(card->schedule.memory, expected);
}

// A right answer in a review that makes its card mastered (stability past 90
// days), with the book's "答对后移除" on, takes the question out of the book
// through the outbox's clear step, and only once the server has the answer.
// A card not mastered, or the switch off, leaves the book as it is.
TEST_F(PracticeSessionReviewTest, AMasteredCardLeavesTheBookOnlyOnceTheServerHasTheAnswer) {
  struct Case {
    const char* name;
    double stability;
    const char* lastReview;
    bool removeOnRight;
    bool cleared;
  };
  const Case cases[] = {
      {"mastered, 答对后移除 on", 80, "2025-12-11", true, true},
      {"not mastered", 2, "2026-02-27", true, false},
      {"mastered, 答对后移除 off", 80, "2025-12-11", false, false},
  };
  std::vector<int> answersAtClear;
  server->on("POST", "/v1/user/clear-state", [&](const test::RecordedRequest&) {
    answersAtClear.push_back(static_cast<int>(practice->answerIds.size()));
    return test::ScriptedReply::ok(Json::object());
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    practice->answerIds.clear();
    answersAtClear.clear();
    test::waitFor(userDb->run([c](SqliteConnection& db) {
      db.execute(QStringLiteral("DELETE FROM review_card"));
      db.execute(QStringLiteral("INSERT INTO review_card (userId, questionId, subjectId, stability, difficulty, "
                                "lastReviewDay, dueDay, reviews, lapses, answerTimes, updateTime) "
                                "VALUES ('u1', 'q4', 's1', ?, 5, ?, '2026-03-01', 3, 0, '', 0)"),
                 {c.stability, QString::fromLatin1(c.lastReview)});
    }));
    PracticeSessionParams p = byIds({"q4"});
    p.spacedReview = true;
    p.removeOnRight = c.removeOnRight;
    p.title = QString::fromUtf8(c.name);
    auto review = openNew(p);
    practice->offline = true;
    test::waitFor(review->submitAnswer(QStringLiteral("A")));  // right
    const auto card = cardOf(QStringLiteral("q4"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->schedule.mastered(), c.stability > 50);
    EXPECT_TRUE(answersAtClear.empty()) << "nothing cleared while the server lacks the answer";

    practice->offline = false;
    auto box = outbox();
    test::waitFor(box->flush());
    EXPECT_EQ(box->pendingCount(), 0);
    EXPECT_EQ(practice->answerIds.size(), 1);
    EXPECT_EQ(answersAtClear, c.cleared ? std::vector<int>{1} : std::vector<int>{})
        << "cleared after the server took the answer";
    subscriptions.clear();
  }
}

}  // namespace practice_session_review_test
}  // namespace pellbrook
