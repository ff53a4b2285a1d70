/*
 * Toggles the current question's favourite flag and stores its draft drawing. Both methods note
 * the question and its index first, wait for the service, then write the result into the newest
 * state, publish it and save the progress. The notifier may be destroyed during a wait, so its
 * members are used again only after checking the guard.
 */
#include "ui/pages/pellbrook/pellbrook_provider.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/providers/data_service_providers.h"
#include "data/services/favorites_service.h"
#include "ui/pages/pellbrook/pellbrook_notifier_internal.h"
#include "utils/log_utils.h"

// A question's favourite flag (on the server) and its draft drawing (in the user database).

namespace pellbrook {

using namespace notifier_internal;

// Returns an empty string on success, with no current question or when the notifier is gone, and
// the failure text otherwise.
QCoro::Task<QString> PellbrookNotifier::toggleFavorite() {
  auto alive = guardOf(this);
  const int index = state_.currentIndex;
  const QuestionViewModel* current = state_.current();
  if (!current) co_return QString();
  // Copied because current points into state_, which publish() may replace during the waits below.
  const Question question = current->question;
  const QString subject = subjectId_.value_or(QString());
  LogUtils::log(QStringLiteral("[做题页面] toggleFavorite开始 - QuestionId: %1, SubjectId: %2, ChapterId: %3, KnowledgePointId: %4")
                    .arg(question.id, subject, question.chapterid.value_or(QString()),
                         question.knowledgepointid.value_or(QString())));
  try {
    auto opening = state::awaitFuture(ref_->container(), favoritesServiceProvider);
    auto favorites = co_await opening;
    if (!alive) co_return QString();
    auto toggling = favorites->toggleFavorite(question.id, subject, question.chapterid.value_or(QString()),
                                              question.knowledgepointid.value_or(QString()));
    const std::optional<bool> flag = co_await toggling;
    if (!alive) co_return QString();
    // Thrown so that a missing answer takes the same path as a service error: logged, then
    // returned as text.
    if (!flag) throw ServiceError(QStringLiteral("收藏操作失败，请稍后重试"));
    LogUtils::log(QStringLiteral("[做题页面] toggleFavorite结果 - QuestionId: ") + question.id +
                  QStringLiteral(", IsFavorited: ") + (*flag ? QStringLiteral("true") : QStringLiteral("false")));
    if (index < state_.questions.size()) {
      // Starts from the present list, not one taken before the wait, so changes published
      // meanwhile are kept. The index is checked again because that list may have become shorter.
      auto questions = state_.questions;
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

// Keeps one note per question by looking it up first, then updating it or adding a new one.
QCoro::Task<> PellbrookNotifier::saveDraft(QString drawingJson) {
  auto alive = guardOf(this);
  const int index = state_.currentIndex;
  const QuestionViewModel* current = state_.current();
  if (!current) co_return;
  const QString questionId = current->question.id;
  try {
    auto opening = state::awaitFuture(ref_->container(), noteServiceProvider);
    auto notes = co_await opening;
    if (!alive) co_return;
    // From here to the next guard check only locals are used, so the drawing is still stored if
    // the notifier goes away.
    auto finding = notes->getNoteByQuestionId(questionId);
    const std::optional<Note> existing = co_await finding;
    if (!existing) {
      auto adding = notes->addNote(drawingJson, questionId);
      co_await adding;
      LogUtils::log(QStringLiteral("✅ Added new draft to local SQLite"));
    } else {
      auto updating = notes->updateNote(drawingJson, existing->id);
      co_await updating;
      LogUtils::log(QStringLiteral("✅ Updated existing draft in local SQLite"));
    }
    if (!alive) co_return;
    if (index < state_.questions.size()) {
      auto questions = state_.questions;
      questions[index] = questions[index].copyWith({.note = drawingJson});
      publish(state_.copyWith({.questions = questions}));
    }
    saveProgressInBackground();
  } catch (const std::exception& e) {
    // A failure is only logged; the caller is not told, and the question keeps its earlier note in
    // the state.
    LogUtils::log(QStringLiteral("Failed to save draft: ") + errorText(e));
  }
}

}  // namespace pellbrook
