/*
 * Builds a session from its parameters and starts loading it at once. The switches hand a changed
 * copy of the state to publish(), which stores it whole and then emits changed(). The outbox is
 * opened on first need and cached in outbox_, which the answering code also reads directly; its
 * signals then bring deliveries and queue changes back into the session until the destructor cuts
 * them.
 */
#include "data/areas/practice/practice_session.h"

#include "core/async/guard.h"
#include "core/async/clock.h"
#include "core/async/launch.h"

// The session's construction, its state and switches. Loading, answering and
// the practice record, the daily completion, and favourites and drafts each
// have a file of their own (practice_session_*.cpp).

namespace pellbrook {

PracticeSession::PracticeSession(state::Ref& ref, const PracticeSessionParams& params)
    : ref_(ref.shared()),
      subjectId_(params.subjectId),
      questionIds_(params.questionIds),
      initialIndex_(params.initialIndex),
      dailyPracticeId_(params.dailyPracticeId),
      examId_(params.examId),
      spacedReview_(params.spacedReview),
      questionStart_(AppClock::get().now()) {
  state_.objectName = params.title;
  state_.filter = params.filter;
  state_.action = params.action;
  state_.start = params.start;
  state_.removeOnRight = params.removeOnRight;
  state_.isLoading = true;
  // A QCoro task runs at once up to its first suspension, so the state above has to be filled in
  // before this call.
  launch(initialize(), QStringLiteral("练习初始化"));
}

PracticeSession::~PracticeSession() {
  // QObject would disconnect too, but only after this class's own fields are destroyed.
  for (const auto& c : outboxConnections_) QObject::disconnect(c);
  // Ends answersSettled() calls still waiting, which the last answer can no longer wake.
  for (auto& waiter : settledWaiters_) waiter.complete(false);
}

void PracticeSession::publish(PracticeSessionState next) {
  state_ = std::move(next);
  emit changed();
}

QCoro::Task<std::shared_ptr<AnswerOutbox>> PracticeSession::outbox() {
  if (!outbox_) {
    auto alive = guardOf(this);
    auto opening = state::awaitFuture(ref_->container(), answerOutboxProvider);
    auto box = co_await opening;
    if (!alive) co_return box;
    // Two callers may have waited for the same opening; the second must not connect the signals
    // again, or each delivery would be handled twice.
    if (!outbox_) {
      outbox_ = box;
      outboxConnections_ = {
          connect(box.get(), &AnswerOutbox::delivered, this, &PracticeSession::onDelivered),
          connect(box.get(), &AnswerOutbox::changed, this, &PracticeSession::syncPendingAnswers),
      };
      syncPendingAnswers();
    }
  }
  auto box = outbox_;
  co_return box;
}

void PracticeSession::toggleReciteMode() { publish(state_.copyWith({.isReciteMode = !state_.isReciteMode})); }
void PracticeSession::toggleAnswerCard() { publish(state_.copyWith({.showAnswerCard = !state_.showAnswerCard})); }
void PracticeSession::toggleDraftPaper() { publish(state_.copyWith({.showDraftPaper = !state_.showDraftPaper})); }
void PracticeSession::setFontMultiple(double value) { publish(state_.copyWith({.fontMultiple = value})); }

const state::NotifierProviderFamily<PracticeSession, PracticeSessionParams> practiceSessionProvider(
    [](state::Ref& ref, const PracticeSessionParams& params) { return std::make_shared<PracticeSession>(ref, params); },
    QStringLiteral("practiceSessionProvider"), /*autoDispose=*/true);

}  // namespace pellbrook
