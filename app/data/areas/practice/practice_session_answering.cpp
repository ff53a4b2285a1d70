/*
 * Takes an answer from the screen to the server, together with the record it belongs to. A submit
 * method passes a recording coroutine to finishAnswer(), which counts it as under way, turns its
 * exception into the state's error and wakes answersSettled() when the count is back at zero.
 * Recording publishes the answer first, then uploadSingleAnswer() queues it in the outbox behind
 * the record and flushes. The steps share examId_ and recordReady_: the id can be set while the
 * server still lacks the record, and the flag turns true in createExam() or onDelivered().
 */
#include "data/areas/practice/practice_session.h"

#include "core/async/clock.h"
#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/state_error.h"
#include "data/areas/attempts/attempt_bodies.h"
#include "data/areas/attempts/attempts_service.h"
#include "data/areas/attempts/practice_time_store.h"
#include "data/areas/spaced_review/spaced_review.h"
#include "data/areas/practice/practice_session_internal.h"
#include "utils/guid.h"
#include "utils/log_utils.h"

// Answering and the practice record it belongs to: the record's creation, the
// position saved on the server, and every answer on its way to the server.

namespace pellbrook {

using namespace session_internal;

namespace {

QString newUuid() { return Guid::create().text(); }

}  // namespace

// --- the practice record -------------------------------------------------------------

QString PracticeSession::progressText() const {
  QStringList ids;
  ids.reserve(state_.questions.size());
  for (const auto& q : state_.questions) ids << q.question.id();
  // The time spent stays on this machine (keepTimeLocally).
  return practiceProgressText(ids, state_.currentIndex);
}

namespace {

// Works on the container and its own copy of the id, with nothing of the session, so the write can
// finish after the session is destroyed.
QCoro::Task<> keepTime(state::Container& container, QString examId, qint64 seconds) {
  auto opening = state::awaitFuture(container, practiceTimeStoreProvider);
  auto store = co_await opening;
  auto keeping = store->keep(std::move(examId), seconds);
  co_await keeping;
}

}  // namespace

void PracticeSession::keepTimeLocally() {
  if (!examId_ || examId_->isEmpty()) return;
  // Measured from startTime on each call, so the store gets a total and not an increment: started
  // 10:00:00 and now 10:05:30 gives 330. Less than a second, or a clock set back, stores nothing.
  const qint64 spent = state_.startTime.secsTo(AppClock::get().now());
  if (spent <= 0) return;
  launch(keepTime(ref_->container(), *examId_, spent), QStringLiteral("保存练题用时"));
}

AttemptStart PracticeSession::creationBody() const {
  const SessionQuestion* first = state_.questions.isEmpty() ? nullptr : &state_.questions.front();
  // Reads one column of the first question; an empty set or a missing value gives an empty text.
  auto firstOf = [&](std::optional<QString> (Question::*column)() const) {
    return first ? (first->question.*column)().value_or(QString()) : QString();
  };
  // Stays empty for an action not listed here. For "chapter" it is the first question's chapter
  // id, while a daily set uses its own id and needs no question.
  QString objectId;
  if (state_.action == kDaily) objectId = dailyPracticeId_.value_or(QString());
  else if (state_.action == QLatin1String("testpaper")) objectId = firstOf(&Question::testpaperid);
  else if (state_.action == QLatin1String("chapter")) objectId = firstOf(&Question::chapterid);
  else if (state_.action == QLatin1String("knowledgepoint")) objectId = firstOf(&Question::knowledgepointid);
  AttemptStart start;
  // Both users of this body assign examId_ beforehand, so the record is created under the id its
  // answers will carry.
  start.examId = examId_.value_or(QString());
  start.subjectId = subjectId_;
  start.objectName = state_.objectName;
  start.totalQuestions = state_.questions.size();
  start.startTime = QDateTime::currentDateTime();
  start.progress = progressText();
  start.action = state_.action.isEmpty() ? QStringLiteral("practice") : state_.action;
  start.objectId = objectId;
  return start;
}

QCoro::Task<> PracticeSession::createExam() {
  auto alive = guardOf(this);
  if (recordReady_ && examId_ && !examId_->isEmpty()) co_return;
  // The outbox already holds this record, and creating it here as well would send it twice.
  // ensureExamRecordReady() flushes the outbox in that case.
  if (recordWaits()) throw StateError(QStringLiteral("练题记录等待上传"));
  // The id is made on this side, so answers can refer to the record before the server knows it.
  if (!examId_) examId_ = newUuid();
  try {
    const AttemptStart body = creationBody();
    auto attempts = ref_->container().read(attemptsServiceProvider);
    std::optional<QString> refusal;
    try {
      auto creating = attempts->createAttempt(body);
      co_await creating;
    } catch (const ServiceError& refused) {
      // Kept and thrown after the guard check, so that a session closed meanwhile ends quietly.
      // Other exceptions go to the outer handler unchanged.
      refusal = refused.message();
    }
    if (!alive) co_return;
    // A refused record is told as a state of the session, in the server's words.
    if (refusal) throw StateError(*refusal);
    recordReady_ = true;
    LogUtils::log(QStringLiteral("✅ 练题记录已创建: %1, 题目数: %2").arg(*examId_).arg(state_.questions.size()));
  } catch (const std::exception& e) {
    // A record that waits in the outbox keeps its id: answers kept under it follow it.
    if (alive && !recordWaits()) {
      // Without an id the next attempt makes a new one.
      examId_.reset();
      recordReady_ = false;
    }
    LogUtils::log(QStringLiteral("❌ 创建练题记录失败: ") + errorText(e));
    throw;
  }
}

QCoro::Task<> PracticeSession::ensureExamRecordReady() {
  auto alive = guardOf(this);
  if (recordReady_ && examId_ && !examId_->isEmpty()) co_return;
  if (recordWaits()) {
    // Kept in the outbox: it goes out there, ahead of the answers kept after it.
    auto flushing = outbox_->flush();
    co_await flushing;
  } else {
    auto creating = createExam();
    co_await creating;
  }
  if (!alive) co_return;
  // After a flush, recordReady_ is true only if onDelivered() saw the record go out, so this is
  // where a record that is still waiting shows up as a failure.
  if (!recordReady_ || !examId_ || examId_->isEmpty()) {
    throw StateError(QStringLiteral("练题记录创建失败，请稍后重试"));
  }
}

QCoro::Task<> PracticeSession::saveProgress() {
  if (!examId_) co_return;
  keepTimeLocally();
  auto attempts = ref_->container().read(attemptsServiceProvider);
  // The callback holds the service and a copy of the id, not the session, so a save can still run
  // once the session is gone.
  auto saver = ref_->container().read(practiceProgressSaversProvider)
                   ->forRecord(*examId_, [attempts, examId = *examId_](QString progress) {
                     return attempts->saveProgress(examId, std::move(progress));
                   });
  // The progress text is built before the wait, so it holds the position at the time of the call
  // even if the user moves on.
  co_await PracticeProgressSaver::save(std::move(saver), progressText());
}

void PracticeSession::saveProgressInBackground() { launch(saveProgress(), QStringLiteral("保存进度")); }

void PracticeSession::keepTimeSpent() {
  // saveProgress() keeps the time locally as well; the other branch is for a record that is not
  // ready on the server, where a position cannot be saved yet.
  if (recordReady_) saveProgressInBackground();
  else keepTimeLocally();
}

void PracticeSession::jumpToQuestion(int index) {
  // Jumping to the question already shown does nothing, so its answer timer keeps running.
  if (index < 0 || index >= state_.questions.size() || index == state_.currentIndex) return;
  publish(state_.copyWith({.currentIndex = index}));
  questionStart_ = AppClock::get().now();
  saveProgressInBackground();
}

// --- answering -----------------------------------------------------------------------

AnswerUpload PracticeSession::answerBody(const SessionQuestion& vm, const QString& answerId, const QString& content,
                                         qint64 result) const {
  AnswerUpload body;
  body.id = answerId;
  body.questionId = vm.question.id();
  body.subjectId = subjectId_;
  body.testpaperId = vm.question.testpaperid().value_or(QString());
  body.chapterId = vm.question.chapterid();
  body.knowledgePointId = vm.question.knowledgepointid();
  // May still be unset here; uploadSingleAnswer() writes the final id into the body before queuing
  // it.
  body.examId = examId_;
  body.result = result;
  body.content = content;
  return body;
}

bool PracticeSession::recordWaits() const {
  // A record the server refused counts as waiting too, since any fate but Delivered does. Before
  // the outbox has been opened, or without an id, nothing waits.
  return outbox_ && examId_ && outbox_->fateOf(AnswerOutbox::Kind::ExamRecord, *examId_) != AnswerOutbox::Fate::Delivered;
}

void PracticeSession::onDelivered(AnswerOutbox::Kind kind, const QString& examId, const QString&) {
  // An unset examId_ equals no id, so the delivery of another record leaves the flag alone.
  if (kind == AnswerOutbox::Kind::ExamRecord && examId_ == examId) recordReady_ = true;
}

void PracticeSession::syncPendingAnswers() {
  if (!outbox_) return;
  const AnswerOutbox::RecordStatus record = examId_ ? outbox_->statusOf(*examId_) : AnswerOutbox::RecordStatus{};
  const PendingAnswers pending{record.waiting, record.setAside, record.unsavedQuestions, outbox_->keepsOffline()};
  // The account covers this record alone, so an outbox change that does not affect it ends here
  // without emitting changed().
  if (pending == state_.pendingAnswers) return;
  // The error is handed on explicitly, so an update of the counts keeps a failure that is on
  // display.
  publish(state_.copyWith({.error = state_.error, .pendingAnswers = pending}));
}

QString PracticeSession::notSavedMessage(AnswerOutbox::Fate fate) const {
  // A refused answer needs the user to press retry, while the other two messages promise an
  // automatic upload. They differ in whether the answer would survive closing the app.
  if (fate == AnswerOutbox::Fate::SetAside) return QStringLiteral("服务器未接受这条作答，可点击“重试”再次上传");
  if (!state_.pendingAnswers.keptOffline) {
    return QStringLiteral("答题记录暂未上传，本地暂存不可用，联网后自动重试，请勿关闭应用");
  }
  return QStringLiteral("答题记录暂未上传，已保存在本地，联网后自动上传");
}

QCoro::Task<AnswerOutbox::Fate> PracticeSession::uploadSingleAnswer(AnswerUpload body,
                                                                     std::optional<QString> clearMarkOf) {
  auto alive = guardOf(this);
  auto opening = outbox();
  std::shared_ptr<AnswerOutbox> box = co_await opening;
  // The value means nothing for a closed session; the callers check their own guard before reading
  // it.
  if (!alive) co_return AnswerOutbox::Fate::Waiting;
  // The record goes first when the server does not have it yet.
  if (!recordReady_) {
    // Set before the next wait, so another answer given meanwhile uses the same id instead of
    // starting a second record.
    if (!examId_) examId_ = newUuid();
    if (!recordWaits()) {
      auto keepingRecord = box->enqueue(AnswerOutbox::Kind::ExamRecord, *examId_, *examId_, creationBody().toJson());
      co_await keepingRecord;
      if (!alive) co_return AnswerOutbox::Fate::Waiting;
    }
  }
  // A copy, because examId_ can be reset during the waits below, and the answer and its mark
  // clearing must name the same record.
  const QString examId = *examId_;
  const QString answerId = body.id;
  body.examId = examId;
  auto keeping = box->enqueue(AnswerOutbox::Kind::Answer, examId, answerId, body.toJson());
  co_await keeping;
  if (!alive) co_return AnswerOutbox::Fate::Waiting;
  if (clearMarkOf) {
    // A right answer clears its wrong-answer mark, once the answer has gone out.
    auto keepingClear =
        box->enqueue(AnswerOutbox::Kind::ClearState, examId, *clearMarkOf, wrongMarkClearBody(*clearMarkOf));
    co_await keepingClear;
    if (!alive) co_return AnswerOutbox::Fate::Waiting;
  }
  auto flushing = box->flush();
  co_await flushing;
  if (!alive) co_return AnswerOutbox::Fate::Waiting;
  // Only the answer's own fate is reported; a mark clearing that still waits does not make the
  // answer count as unsaved.
  const AnswerOutbox::Fate fate = box->fateOf(AnswerOutbox::Kind::Answer, answerId);
  if (fate == AnswerOutbox::Fate::Delivered) {
    LogUtils::log(QStringLiteral("✅ 答题记录已上传"));
  } else {
    LogUtils::log(QStringLiteral("❌ 上传答题记录失败: ") + notSavedMessage(fate));
  }
  co_return fate;
}

QCoro::Task<> PracticeSession::recordAnswerOnServer(SessionQuestion question, QString answer, bool isCorrect,
                                                    bool clearMark) {
  auto alive = guardOf(this);
  try {
    const AnswerUpload body = answerBody(question, newUuid(), answer, isCorrect ? 1 : 0);
    std::optional<QString> clearMarkOf;
    if (clearMark && isCorrect) clearMarkOf = question.question.id();
    auto uploading = uploadSingleAnswer(body, clearMarkOf);
    const AnswerOutbox::Fate fate = co_await uploading;
    if (!alive) co_return;
    if (fate != AnswerOutbox::Fate::Delivered) {
      const QString message = notSavedMessage(fate);
      // Caught below and thrown again, so finishAnswer() shows the message and skips the daily
      // completion. In other modes the failure is logged and the position is still saved.
      if (state_.action == kDaily) throw StateError(message);
      LogUtils::log(QStringLiteral("保存答案失败: ") + message);
    }
    saveProgressInBackground();
  } catch (const std::exception& e) {
    // Outside a daily set the answer stays shown as given, marked as not yet saved.
    LogUtils::log(QStringLiteral("保存答案失败: ") + errorText(e));
    if (alive && state_.action == kDaily) throw;
  }
}

QCoro::Task<bool> PracticeSession::rateCard(QString questionId, bool right, bool choiceQuestion) {
  const QDateTime now = AppClock::get().now();
  // A clock set back between the two readings gives 0 instead of a negative time. Begun at
  // 10:00:00 and answered at 10:00:42, the question took 42000 ms.
  const qint64 elapsedMs = std::max<qint64>(0, questionStart_.msecsTo(now));
  // Restarted before any wait, so a second rating of the same question counts from this one.
  questionStart_ = now;
  // The container outlives the session: a rating under way is kept even when the screen closes.
  state::Container& container = ref_->container();
  const QString subjectId = subjectId_.value_or(QString());
  bool mastered = false;
  if (spacedReview_) {
    // In a review a failed rating is logged and the answer still goes out. mastered then stays
    // false, so the question keeps its wrong-answer mark.
    try {
      auto rating = rateReviewAnswer(container, subjectId, questionId, right, elapsedMs, choiceQuestion);
      const ReviewOutcome outcome = co_await rating;
      mastered = outcome.mastered();
    } catch (const std::exception& e) {
      LogUtils::log(QStringLiteral("⚠️ 复习评分未能保存 %1: %2").arg(questionId, errorText(e)));
    }
  } else if (!right) {
    // Outside a review a right answer rates no card.
    auto rating = rateWrongAnswer(container, subjectId, questionId, elapsedMs);
    co_await rating;
  }
  co_return mastered;
}

QCoro::Task<std::optional<DailyPracticeCompletion>> PracticeSession::finishAnswer(QCoro::Task<> answering) {
  auto alive = guardOf(this);
  ++answersUnderWay_;
  std::optional<DailyPracticeCompletion> completion;
  try {
    // The task began running when it was created, so its part up to the first wait is already
    // done. An exception from that part is held in the task and thrown here.
    co_await std::move(answering);
    if (alive) {
      auto completing = completeDailyPracticeIfNeeded();
      completion = co_await completing;
    }
  } catch (const std::exception& e) {
    if (alive) publish(state_.copyWith({.error = failureText(e)}));
  }
  // The count and the waiters are gone with the session; its destructor has already ended the
  // waiting calls.
  if (!alive) co_return std::nullopt;
  if (--answersUnderWay_ == 0) {
    // The list is emptied before anyone is woken, so a waiter that registers again while being
    // resumed goes into a fresh list and not the one being walked.
    for (auto& waiter : std::exchange(settledWaiters_, {})) waiter.complete(true);
  }
  co_return completion;
}

QCoro::Task<> PracticeSession::answersSettled() {
  if (answersUnderWay_ == 0) co_return;
  OneShot<bool> settled;
  // Woken when the count reaches zero, so an answer begun during the wait prolongs it: with two
  // under way and a third given before they end, the call returns after all three.
  settledWaiters_.push_back(settled);
  auto waiting = settled.wait(std::chrono::milliseconds(-1));
  co_await waiting;
}

QCoro::Task<std::optional<DailyPracticeCompletion>> PracticeSession::submitAnswer(QString answer) {
  return finishAnswer(recordChoiceAnswer(std::move(answer)));
}

QCoro::Task<> PracticeSession::recordChoiceAnswer(QString answer) {
  const int index = state_.currentIndex;
  const SessionQuestion* current = state_.current();
  if (!current) throw StateError(QStringLiteral("没有当前题目"));
  // A copy, because current points into state_.questions, which publish() replaces below.
  const SessionQuestion before = *current;
  const QString given = before.normalizedAnswer(answer);
  const bool right = given == before.rightAnswer();
  const QDateTime now = QDateTime::currentDateTime();
  AnswerResultRecord record(QString(), given, now, now, before.question.id(), subjectId_.value_or(QString()), QString(),
                            right ? 1 : 0, now);
  auto questions = state_.questions;
  questions[index] = before.copyWith({.content = record, .isAnswered = true, .isCorrect = right});
  // Published before the first wait, so index still refers to the question on screen and the
  // result shows without waiting for the server.
  publish(state_.copyWith({.questions = questions,
                           .progress = progressOf(questions, state_.totalQuestions),
                           .rightCount = rightCountOf(questions)}));
  auto rating = rateCard(before.question.id(), right, true);
  const bool mastered = co_await rating;
  // The book's remove-on-right: in a review only once the card is mastered.
  const bool clearMark = state_.removeOnRight && (!spacedReview_ || mastered);
  // Passes the copy taken at the start, since the user may have jumped to another question while
  // the card was being rated.
  auto saving = recordAnswerOnServer(before, given, right, clearMark);
  co_await saving;
}

QCoro::Task<std::optional<DailyPracticeCompletion>> PracticeSession::submitEssayAnswer(
    QList<SubQuestionAnswer> answers) {
  return finishAnswer(recordEssayAnswer(std::move(answers)));
}

QCoro::Task<> PracticeSession::recordEssayAnswer(QList<SubQuestionAnswer> answers) {
  auto alive = guardOf(this);
  const int index = state_.currentIndex;
  const SessionQuestion* current = state_.current();
  if (!current) throw StateError(QStringLiteral("没有当前题目"));
  const SessionQuestion before = *current;
  const QString json = encodeSubQuestionAnswers(answers);
  const qint64 result = state_.action == kDaily ? 2 : 0;
  // Made here so that the record shown and the upload carry the same id.
  const QString answerId = newUuid();
  const QDateTime now = QDateTime::currentDateTime();
  AnswerResultRecord record(answerId, json, now, now, before.question.id(), subjectId_.value_or(QString()),
                            before.question.testpaperid().value_or(QString()), result, now, before.question.chapterid(),
                            before.question.knowledgepointid());
  auto questions = state_.questions;
  // isCorrect is not set: an essay gets its verdict from the user's marks in
  // updateEssayAnswerMarks().
  questions[index] = before.copyWith({.content = record, .isAnswered = true});
  publish(state_.copyWith({.questions = questions, .progress = progressOf(questions, state_.totalQuestions)}));
  auto uploading = uploadSingleAnswer(answerBody(before, answerId, json, result), std::nullopt);
  const AnswerOutbox::Fate fate = co_await uploading;
  if (!alive) co_return;
  // In every mode: an essay is shown submitted only once the server has it.
  if (fate != AnswerOutbox::Fate::Delivered) throw StateError(notSavedMessage(fate));
  // Waited for, unlike after a choice answer, so a failed save reaches finishAnswer() and the
  // state's error.
  auto saving = saveProgress();
  co_await saving;
}

QCoro::Task<> PracticeSession::retryUploads() {
  auto alive = guardOf(this);
  if (!examId_) co_return;
  const QString examId = *examId_;
  auto opening = outbox();
  std::shared_ptr<AnswerOutbox> box = co_await opening;
  if (!alive) co_return;
  auto retrying = box->retrySetAside(examId);
  co_await retrying;
}

QCoro::Task<> PracticeSession::updateEssayAnswerMarks(QList<SubQuestionAnswer> answers) {
  auto alive = guardOf(this);
  // Does not go through finishAnswer(), so it handles its own failures and answersSettled() does
  // not wait for it.
  try {
    const int index = state_.currentIndex;
    const SessionQuestion* current = state_.current();
    if (!current) throw StateError(QStringLiteral("没有当前题目"));
    int marked = 0;
    int right = 0;
    for (const auto& a : answers) {
      if (a.isCorrect) {
        ++marked;
        if (*a.isCorrect) ++right;
      }
    }
    SessionQuestion updated = *current;
    // Read before the update: a card is rated when the question first gets a verdict, and changing
    // the marks later does not rate it again.
    const bool wasMarked = current->isCorrect.has_value();
    // A verdict needs a mark on each part. Three parts marked with two right gives false; with two
    // of three marked the old verdict stays. The empty check matters because 0 == 0 would
    // otherwise pass as all right.
    if (!answers.isEmpty() && marked == answers.size()) updated = updated.copyWith({.isCorrect = right == marked});
    auto questions = state_.questions;
    questions[index] = updated;
    publish(state_.copyWith({.questions = questions, .rightCount = rightCountOf(questions)}));
    if (!wasMarked && updated.isCorrect) {
      auto rating = rateCard(updated.question.id(), *updated.isCorrect, false);
      co_await rating;
      if (!alive) co_return;
    }
    auto saving = saveProgress();
    co_await saving;
  } catch (const std::exception& e) {
    if (alive) publish(state_.copyWith({.error = failureText(e)}));
  }
}

}  // namespace pellbrook
