/*
 * Sets up a practice session, holds its state and connects it to the answer outbox. State changes
 * here go through publish(), which replaces the whole state and emits changed().
 */
#include "ui/pages/pellbrook/pellbrook_provider.h"

#include "core/async/guard.h"
#include "core/async/launch.h"

// The session's construction, its state and switches. Loading, answering and
// the practice record, the daily completion, and favourites and drafts each
// have a file of their own (pellbrook_*.cpp).

namespace pellbrook {

PellbrookNotifier::PellbrookNotifier(state::Ref& ref, const PellbrookParams& params)
    : ref_(ref.shared()),
      subjectId_(params.subjectId),
      questionIds_(params.questionIds),
      initialIndex_(params.initialIndex),
      dailyPracticeId_(params.dailyPracticeId),
      examId_(params.examId) {
  state_.objectName = params.title;
  state_.filter = params.filter;
  state_.action = params.action;
  state_.loadState = params.loadState;
  state_.removeOnRight = params.removeOnRight;
  state_.isLoading = true;
  // Comes last because the coroutine can begin running inside this call and needs the fields
  // above.
  launch(initialize(), QStringLiteral("练习初始化"));
}

PellbrookNotifier::~PellbrookNotifier() {
  // The outbox is shared and may outlive this session, so its connections are cut here.
  for (const auto& c : outboxConnections_) QObject::disconnect(c);
}

void PellbrookNotifier::publish(PellbrookState next) {
  state_ = std::move(next);
  emit changed();
}

// Opens the outbox on first use and hands the same one out afterwards.
QCoro::Task<std::shared_ptr<AnswerOutbox>> PellbrookNotifier::outbox() {
  if (!outbox_) {
    auto alive = guardOf(this);
    auto opening = state::awaitFuture(ref_->container(), answerOutboxProvider);
    auto box = co_await opening;
    if (!alive) co_return box;
    // Checked again because two callers may have waited together; connecting twice would run
    // onDelivered twice for each delivery.
    if (!outbox_) {
      outbox_ = box;
      outboxConnections_ = {
          connect(box.get(), &AnswerOutbox::delivered, this, &PellbrookNotifier::onDelivered),
          connect(box.get(), &AnswerOutbox::changed, this, &PellbrookNotifier::syncPendingAnswers),
      };
      // Answers queued before the connection was made raised no signal here, so they are picked up
      // now.
      syncPendingAnswers();
    }
  }
  auto box = outbox_;
  co_return box;
}

void PellbrookNotifier::toggleReciteMode() { publish(state_.copyWith({.isReciteMode = !state_.isReciteMode})); }
void PellbrookNotifier::toggleAnswerCard() { publish(state_.copyWith({.showAnswerCard = !state_.showAnswerCard})); }
void PellbrookNotifier::toggleDraftPaper() { publish(state_.copyWith({.showDraftPaper = !state_.showDraftPaper})); }
void PellbrookNotifier::setFontMultiple(double value) { publish(state_.copyWith({.fontMultiple = value})); }

// Builds a separate notifier for each set of parameters.
const state::NotifierProviderFamily<PellbrookNotifier, PellbrookParams> pellbrookProvider(
    [](state::Ref& ref, const PellbrookParams& params) { return std::make_shared<PellbrookNotifier>(ref, params); },
    QStringLiteral("pellbrookProvider"), /*autoDispose=*/true);

}  // namespace pellbrook
