#include "ui/pages/practice/practice_page_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/areas/attempts/answer_figures.h"
#include "data/areas/notes/my_comments_providers.h"
#include "data/areas/notes/notes_providers.h"
#include "data/areas/spaced_review/spaced_review.h"
#include "data/session/forced_logout_cleanup.h"
#include "utils/log_utils.h"

// Leaving the practice screen: back (from the app bar, the error view or any
// pop of the page), the drawings stored on the way out, and what a practice
// changes elsewhere in the app.

namespace pellbrook {
namespace {

const QString kDraftNotSavedOnLeave = QStringLiteral("草稿纸未能保存，再按一次返回将放弃未保存的草稿");

// The last save of a drawing, when the screen has gone.
QCoro::Task<> storeLastDraft(DraftPaper::Saver saver, DraftPaper::Pending draft) {
  auto saving = saver(draft.json, draft.questionIndex);
  const QString failure = co_await saving;
  if (!failure.isEmpty()) LogUtils::log(QStringLiteral("保存草稿纸失败: ") + failure);
}

// The figures that count answers, fetched again after the session's answers
// under way have been delivered (or kept for later); the session is held
// until then, the screen need not be.
QCoro::Task<> refreshAnswerFiguresWhenSettled(std::shared_ptr<state::Container> container,
                                               std::shared_ptr<PracticeSession> session) {
  if (session) {
    auto settling = session->answersSettled();
    co_await settling;
  }
  invalidateAnswerFigures(*container);
}

}  // namespace

PracticePageModel::~PracticePageModel() {
  // A screen that goes another way than back (its stack replaced) still keeps
  // the drawing: the saves hold the session until they are done.
  if (notifier()) {
    const DraftPaper::Saver saver = draftSaver();
    for (const DraftPaper::Pending& draft : draftPaper_.pending()) {
      launch(storeLastDraft(saver, draft), QStringLiteral("保存草稿纸"));
    }
  }
  // A screen left another way than back (its stack replaced) still makes
  // what it changed fresh.
  if (!exitPrepared_) invalidateAfterPractice();
  if (router()) router()->releasePop(this);
  stopListening();
}

void PracticePageModel::back() { launch(handleBackNavigation(), QStringLiteral("返回")); }

QCoro::Task<> PracticePageModel::handleBackNavigation() {
  if (backInProgress_) co_return;
  backInProgress_ = true;
  auto alive = guardOf(this);
  auto asking = maybeHandleDailyPracticeExit();
  const bool consumed = co_await asking;
  if (!alive) co_return;
  if (consumed) {
    backInProgress_ = false;
    co_return;
  }
  // The drawings go with the screen's exit; one that cannot be stored holds
  // the screen once, with a message, so that leaving without it is a choice.
  draftPaper_.board()->finishStroke();
  auto savingDrafts = draftPaper_.saveAll(draftSaver());
  const bool draftsSaved = co_await savingDrafts;
  if (!alive) co_return;
  if (!draftsSaved && !leaveWithoutDraft_) {
    leaveWithoutDraft_ = true;
    backInProgress_ = false;
    showFailure(kDraftNotSavedOnLeave);
    co_return;
  }
  LogUtils::log(QStringLiteral("🔙 PellbrookPage 返回"));
  LogUtils::log(QStringLiteral("   action: ") + action());
  prepareQuestionExit();
  leave();
}

void PracticePageModel::prepareQuestionExit() {
  if (exitPrepared_) return;
  exitPrepared_ = true;
  if (!hasContainer()) return;
  // Nothing more goes out under a session the server has ended.
  if (auto session = notifier(); session && !logoutBannerShown()) session->keepTimeSpent();
  // A forced logout waited for the screen to be left.
  finishPendingForcedLogout(*container());
  if (auto session = notifier(); session && params_ && params_->spacedReview) {
    int answered = 0;
    int remembered = 0;
    for (const SessionQuestion& q : session->state().questions) {
      if (!q.isAnswered) continue;
      ++answered;
      if (q.isCorrect == true) ++remembered;
    }
    if (answered > 0) showMessage(reviewSessionResultText(remembered, answered));
  }
  invalidateAfterPractice();
}

void PracticePageModel::invalidateAfterPractice() {
  if (!hasContainer()) return;
  // What was answered here changes every figure that counts answers,
  // whichever kind of set it was: read again once the last answer has
  // reached the server, not while it is on its way.
  launch(refreshAnswerFiguresWhenSettled(container(), notifier()), QStringLiteral("刷新答题统计"));
  // Drawings and comments made here belong in the draft-paper and notes pages.
  invalidateNotes(*container());
  invalidateMyComments(*container());
}

void PracticePageModel::leave() {
  if (!router()) return;
  router()->releasePop(this);
  if (router()->canPop()) {
    LogUtils::log(QStringLiteral("   ✅ 执行 pop()"));
    router()->pop();
  } else {
    LogUtils::log(QStringLiteral("   ❌ canPop: false，返回到 /home"));
    router()->go(QStringLiteral("/home"));
  }
}

}  // namespace pellbrook
