#include "ui/pages/practice/practice_page_model.h"

#include <cmath>
#include <utility>

#include "core/async/guard.h"
#include "core/async/launch.h"

// The practice screen's paging (the pager kept in step with the session's
// current question) and its overlays: the answer card and the draft paper.

namespace pellbrook {

// --- paging ----------------------------------------------------------------------------

void PracticePageModel::goToQuestion(int target, bool animate, bool fromKeyboard) {
  const PracticeSessionState* s = sessionState();
  if (!s || target < 0 || target >= s->questions.size()) return;
  pagingFromKeyboard_ = fromKeyboard;
  if (pageController_.attached()) {
    const int page = pageController_.page() >= 0 ? pageController_.page() : s->currentIndex;
    movePageControllerTo(target, animate && std::abs(page - target) == 1);
    return;
  }
  if (target != s->currentIndex) notifier()->jumpToQuestion(target);
}

void PracticePageModel::movePageControllerTo(int target, bool animate) {
  if (!pageController_.attached()) return;
  if (pageController_.page() == target) return;
  pendingTargetPage_ = target;
  QPointer<PracticePageModel> self(this);
  if (animate) {
    // The move ends when the pager stops scrolling (done or interrupted).
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&pageController_, &PracticePageController::scrollingChanged, this, [self, target, connection] {
      if (!self || self->pageController_.scrolling()) return;
      QObject::disconnect(*connection);
      if (self->pendingTargetPage_ == target) self->pendingTargetPage_.reset();
    });
    pageController_.animateToPage(target);
  } else {
    pageController_.jumpToPage(target);
    frames_([self, target] {
      if (self && self->pendingTargetPage_ == target) self->pendingTargetPage_.reset();
    });
  }
}

void PracticePageModel::syncPageController(int index) {
  QPointer<PracticePageModel> self(this);
  frames_([self, index] {
    if (!self || !self->pageController_.attached()) return;
    const int page = self->pageController_.page();
    if (page == index) return;
    // A move the user asked for since (a press of next before this frame came)
    // is newer than the index: the session follows once that move settles.
    if (self->pendingTargetPage_) return;
    self->movePageControllerTo(index, page >= 0 && std::abs(page - index) == 1);
  });
}

void PracticePageModel::pageSettled(int index) {
  const PracticeSessionState* s = sessionState();
  if (!s || index == s->currentIndex || index < 0 || index >= s->questions.size()) return;
  notifier()->jumpToQuestion(index);
  const bool fromKeyboard = std::exchange(pagingFromKeyboard_, false);
  // An overlay keeps the keys; closed, it hands them back itself.
  if (!showAnswerCard() && !showDraftPaper()) emit questionReached(index, fromKeyboard);
}

void PracticePageModel::previous(bool fromKeyboard) { goToQuestion(currentIndex() - 1, true, fromKeyboard); }
void PracticePageModel::next(bool fromKeyboard) { goToQuestion(currentIndex() + 1, true, fromKeyboard); }

// --- overlays ------------------------------------------------------------------------------

void PracticePageModel::toggleAnswerCard() { launch(toggleAnswerCardTask(), QStringLiteral("答题卡")); }

QCoro::Task<> PracticePageModel::toggleAnswerCardTask() {
  auto alive = guardOf(this);
  // Over the draft paper the card opens under it: the drawing is stored first.
  if (showDraftPaper()) {
    auto saving = saveCurrentDraft();
    co_await saving;
    if (!alive) co_return;
  }
  if (auto n = notifier()) n->toggleAnswerCard();
}

void PracticePageModel::chooseFromAnswerCard(int index) {
  if (auto n = notifier()) n->toggleAnswerCard();
  goToQuestion(index, false);
}

bool PracticePageModel::closeOverlay() {
  // The draft paper lies over the answer card.
  if (showDraftPaper()) {
    closeDraftPaper();
    return true;
  }
  if (!showAnswerCard()) return false;
  if (auto n = notifier()) n->toggleAnswerCard();
  return true;
}

// --- draft paper ---------------------------------------------------------------------------

DraftPaper::Saver PracticePageModel::draftSaver() const {
  std::shared_ptr<PracticeSession> session = notifier();
  return [session](QString json, int questionIndex) {
    return saveDraftKeepingSession(session, std::move(json), questionIndex);
  };
}

QCoro::Task<bool> PracticePageModel::saveCurrentDraft() {
  auto saving = draftPaper_.save(draftSaver());
  const bool saved = co_await saving;
  co_return saved;
}

void PracticePageModel::toggleDraftPaper() { launch(toggleDraftPaperTask(), QStringLiteral("草稿纸")); }

QCoro::Task<> PracticePageModel::toggleDraftPaperTask() {
  if (showDraftPaper()) {
    auto closing = closeDraftPaperTask();
    co_await closing;
    co_return;
  }
  if (auto n = notifier()) n->toggleDraftPaper();
}

void PracticePageModel::closeDraftPaper() { launch(closeDraftPaperTask(), QStringLiteral("关闭草稿纸")); }

QCoro::Task<> PracticePageModel::closeDraftPaperTask() {
  auto alive = guardOf(this);
  if (!showDraftPaper()) co_return;
  draftPaper_.board()->finishStroke();
  // A failed save keeps the drawing on the board (and says so); the sheet closes all the same.
  auto saving = saveCurrentDraft();
  co_await saving;
  if (!alive) co_return;
  // A second press while the first was saving has closed it already.
  if (!showDraftPaper()) co_return;
  if (auto n = notifier()) n->toggleDraftPaper();
}

}  // namespace pellbrook
