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

}  // namespace practice_session_review_test
}  // namespace pellbrook
