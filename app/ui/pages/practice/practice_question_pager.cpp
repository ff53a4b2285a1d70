/*
 * Keeps the page on show and the owner's current index in step without reporting pages passed on
 * the way. A page change is held as pending until the next frame or the end of scrolling, then
 * goes out as pageSettled. The owner's index coming back through setCurrentIndex moves the visible
 * page if needed and clears a pending page it already matches. The controller gives the page model
 * access to the attached pager and tells it when scrolling starts and stops.
 */
#include "ui/pages/practice/practice_question_pager.h"

#include <QQuickItem>

#include <algorithm>

namespace pellbrook {

void PracticePageController::setScrolling(bool scrolling) {
  if (scrolling == scrolling_) return;
  scrolling_ = scrolling;
  emit scrollingChanged();
}

// -1 means no pager is attached, which callers must tell apart from page 0.
int PracticePageController::page() const { return pager_ ? pager_->visibleIndex() : -1; }

void PracticePageController::attach(PracticeQuestionPagerState* pager) { pager_ = pager; }

void PracticePageController::detach(PracticeQuestionPagerState* pager) {
  // If another pager has attached since, a late detach from the old one must not cut it off.
  if (pager_ == pager) pager_ = nullptr;
}

PracticeQuestionPagerState::PracticeQuestionPagerState(QObject* parent) : QObject(parent) {}

PracticeQuestionPagerState::~PracticeQuestionPagerState() {
  if (controller_) controller_->detach(this);
}

void PracticeQuestionPagerState::setController(PracticePageController* controller) {
  if (controller == controller_) return;
  if (controller_) controller_->detach(this);
  controller_ = controller;
  if (controller_) controller_->attach(this);
  emit controllerChanged();
}

void PracticeQuestionPagerState::setWindow(QQuickWindow* window) {
  if (window == window_) return;
  window_ = window;
  emit windowChanged();
}

void PracticeQuestionPagerState::setInteractionLocked(bool locked) {
  if (locked == interactionLocked_) return;
  interactionLocked_ = locked;
  emit interactionLockedChanged();
}

int PracticeQuestionPagerState::boundedIndex(int index) const {
  // An empty list must return before the clamp, whose upper bound would be -1, below the lower
  // one. With 5 items, 7 becomes 4 and -1 becomes 0.
  if (itemCount_ < 1) return 0;
  return std::clamp(index, 0, itemCount_ - 1);
}

void PracticeQuestionPagerState::setVisibleIndex(int index) {
  if (index == visibleIndex_) return;
  visibleIndex_ = index;
  emit visibleIndexChanged();
}

void PracticeQuestionPagerState::componentComplete() {
  complete_ = true;
  // Until now the setters only stored their values, as QML may set the index before the count:
  // index 7 bounded against a count of 0 would have become 0.
  setVisibleIndex(boundedIndex(currentIndex_));
}

void PracticeQuestionPagerState::setItemCount(int count) {
  if (count == itemCount_) return;
  itemCount_ = count;
  emit itemCountChanged();
  if (!complete_) return;
  if (itemCount_ == 0) {
    setVisibleIndex(0);
    pendingPage_.reset();
    return;
  }
  // The owner's index may have been waiting for these items; a pending page equal to it needs no
  // report.
  if (pendingPage_ == boundedIndex(currentIndex_)) pendingPage_.reset();
}

void PracticeQuestionPagerState::setCurrentIndex(int index) {
  if (index == currentIndex_) return;
  currentIndex_ = index;
  emit currentIndexChanged();
  if (!complete_) return;
  if (itemCount_ == 0) {
    setVisibleIndex(0);
    pendingPage_.reset();
    return;
  }
  const int bounded = boundedIndex(currentIndex_);
  if (bounded != visibleIndex_) setVisibleIndex(bounded);
  // The owner already has that page.
  if (pendingPage_ == bounded) pendingPage_.reset();
}

void PracticeQuestionPagerState::visiblePageChanged(int index) {
  pendingPage_ = index;
  setVisibleIndex(index);
  scheduleSettledFlush();
}

void PracticeQuestionPagerState::scheduleSettledFlush() {
  // Several page changes before one frame share a flush: pages 3 and then 4 give a single report,
  // for 4.
  if (flushScheduled_) return;
  flushScheduled_ = true;
  FrameScheduler frames = frames_ ? frames_ : windowFrameScheduler(window_);
  QPointer<PracticeQuestionPagerState> alive(this);
  frames([alive] {
    if (!alive) return;
    alive->flushScheduled_ = false;
    // The owner's index or a scroll end may have dealt with the page before this frame came.
    if (!alive->pendingPage_) return;
    // Still moving: the scroll end reports.
    if (alive->controller_ && alive->controller_->scrolling()) return;
    alive->flushPendingPageChange();
  });
}

void PracticeQuestionPagerState::scrollEnded() { flushPendingPageChange(); }

void PracticeQuestionPagerState::flushPendingPageChange() {
  const std::optional<int> page = pendingPage_;
  // Cleared before the signal, since a slot may set the current index or change the page at once;
  // the local copy is what gets reported.
  pendingPage_.reset();
  if (page && *page != currentIndex_ && *page >= 0 && *page < itemCount_) emit pageSettled(*page);
}

bool PracticeQuestionPagerState::handleKey(int key, bool editingText) {
  if (interactionLocked_ || editingText) return false;
  int target = 0;
  if (key == Qt::Key_Left) {
    // Counted from the page on show, not the owner's index, which may lag behind until the page
    // settles.
    target = visibleIndex_ - 1;
  } else if (key == Qt::Key_Right) {
    target = visibleIndex_ + 1;
  } else {
    return false;
  }
  // At either end the key is not taken: Left on page 0 gives -1 and returns false.
  if (target < 0 || target >= itemCount_) return false;
  emit navigateRequested(target);
  return true;
}

bool PracticeQuestionPagerState::isEditingText(QQuickItem* focusItem) {
  // The walk up the parents also finds an editor when focus is on an item inside it. Matching by
  // class name covers derived controls such as TextField and TextArea.
  for (QQuickItem* item = focusItem; item; item = item->parentItem()) {
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) return true;
  }
  return false;
}

}  // namespace pellbrook
