/*
 * Changes the favourite flag and the draft of a question in a running session. Both session
 * coroutines store the change first, then publish a copied question list carrying it and save the
 * progress in the background. They report by return value: an empty string, or a text saying what
 * failed. The session may close during a wait, so the guard is tested before members are used
 * again.
 */
#include "ui/pages/practice/session/practice_session.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/areas/favorites/favorites_service.h"
#include "data/areas/notes/notes_providers.h"
#include "data/storage/data_service_providers.h"
#include "ui/pages/practice/session/practice_session_internal.h"
#include "utils/log_utils.h"

// A question's favourite flag (on the server) and its draft drawing (in the user database).

namespace pellbrook {

using namespace session_internal;

QCoro::Task<QString> PracticeSession::toggleFavorite() {
  auto alive = guardOf(this);
  // Fixed before the first wait: the user may page on meanwhile, and the flag belongs to the
  // question that was current at the call.
  const int index = state_.currentIndex;
  const SessionQuestion* current = state_.current();
  if (!current) co_return QString();
  // A copy, because current points into state_, which may be replaced during the waits below.
  const Question question = current->question;
  const QString subject = subjectId_.value_or(QString());
  LogUtils::log(QStringLiteral("[做题页面] toggleFavorite开始 - QuestionId: %1, SubjectId: %2, ChapterId: %3, KnowledgePointId: %4")
                    .arg(question.id(), subject, question.chapterid().value_or(QString()),
                         question.knowledgepointid().value_or(QString())));
  try {
    auto opening = state::awaitFuture(ref_->container(), favoritesServiceProvider);
    auto favorites = co_await opening;
    if (!alive) co_return QString();
    auto toggling = favorites->toggleFavorite(question.id(), subject, question.chapterid().value_or(QString()),
                                              question.knowledgepointid().value_or(QString()));
    const std::optional<bool> flag = co_await toggling;
    if (!alive) co_return QString();
    // No value means the toggle failed; false is a success that took the favourite away.
    if (!flag) throw ServiceError(QStringLiteral("收藏操作失败，请稍后重试"));
    LogUtils::log(QStringLiteral("[做题页面] toggleFavorite结果 - QuestionId: ") + question.id() +
                  QStringLiteral(", IsFavorited: ") + (*flag ? QStringLiteral("true") : QStringLiteral("false")));
    // The list may have changed during the wait, so the index is checked against its present size.
    if (index < state_.questions.size()) {
      auto questions = state_.questions;
      // Writing detaches this QList from the one in state_, so the published state is not edited
      // in place.
      questions[index] = questions[index].copyWith({.isFavorite = *flag});
      publish(state_.copyWith({.questions = questions}));
    }
    saveProgressInBackground();
    co_return QString();
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("[做题页面] toggleFavorite失败 - Error: ") + errorText(e));
    co_return failureText(e);
  }
}

// The drawing is taken by value so that the coroutine owns it across its waits; a reference could
// outlive the caller's string.
QCoro::Task<QString> PracticeSession::saveDraft(QString drawingJson, std::optional<int> questionIndex) {
  auto alive = guardOf(this);
  const int index = questionIndex.value_or(state_.currentIndex);
  if (index < 0 || index >= state_.questions.size()) co_return QStringLiteral("Exception: 没有这道题");
  const QString questionId = state_.questions[index].question.id();
  try {
    auto opening = state::awaitFuture(ref_->container(), noteServiceProvider);
    auto notes = co_await opening;
    // From here on only locals: the drawing is stored even if the session has closed.
    auto saving = notes->saveQuestionDraft(drawingJson, questionId);
    const bool added = co_await saving;
    LogUtils::log(added ? QStringLiteral("✅ Added new draft to local SQLite")
                        : QStringLiteral("✅ Updated existing draft in local SQLite"));
    // Still a success, since the drawing is stored; just the update of the open session is left
    // out.
    if (!alive || !ref_->mounted()) co_return QString();
    // A draft-paper page beneath the practice shows the drawing at once.
    invalidateNotes(ref_->container());
    // The index alone is not enough: if the set was replaced meanwhile, it could name another
    // question, which would then get this drawing.
    if (index < state_.questions.size() && state_.questions[index].question.id() == questionId) {
      auto questions = state_.questions;
      questions[index] = questions[index].copyWith({.note = drawingJson});
      publish(state_.copyWith({.questions = questions}));
    }
    saveProgressInBackground();
    co_return QString();
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("Failed to save draft: ") + errorText(e));
    co_return failureText(e);
  }
}

// The session pointer is held by value in the coroutine, which keeps the session alive until
// saveDraft has ended, even if the caller lets go of its own.
QCoro::Task<QString> saveDraftKeepingSession(std::shared_ptr<PracticeSession> session, QString drawingJson,
                                             int questionIndex) {
  if (!session) co_return QStringLiteral("Exception: 练习已结束");
  auto saving = session->saveDraft(std::move(drawingJson), questionIndex);
  const QString failure = co_await saving;
  co_return failure;
}

}  // namespace pellbrook
