#pragma once

#include <QObject>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/async/one_shot.h"

#include "core/state/provider.h"
#include "data/areas/attempts/attempt_detail.h"
#include "data/areas/attempts/attempt_bodies.h"
#include "data/areas/daily_practice/daily_practice_completion.h"
#include "data/models/sub_question.h"
#include "data/areas/attempts/answer_outbox.h"
#include "data/areas/practice/practice_session_params.h"
#include "data/areas/practice/practice_session_state.h"
#include "data/areas/attempts/practice_progress_saver.h"

namespace pellbrook {

class FavoritesService;
class NoteServiceSqlite;
class QuestionServiceSqlite;

// The local services a practice set is read through.
struct PracticeDataServices {
  std::shared_ptr<QuestionServiceSqlite> questions;
  std::shared_ptr<NoteServiceSqlite> notes;
  std::shared_ptr<FavoritesService> favorites;
};

// One practice session: loads its set, ties it to a practice record on the
// server, checks and records answers and keeps the position reached. Every
// operation acts on the question that was current when it started; changes
// made after a reply go to that same position, whatever is shown by then.
// Background steps log their failures and never throw to the screen.
class PracticeSession : public QObject {
  Q_OBJECT
 public:
  PracticeSession(state::Ref& ref, const PracticeSessionParams& params);
  ~PracticeSession() override;

  const PracticeSessionState& state() const { return state_; }
  const std::optional<QString>& examId() const { return examId_; }
  bool recordReady() const { return recordReady_; }

  // A choice answer: the picked keys ("A", or "AC" confirmed on a question with several right keys).
  QCoro::Task<std::optional<DailyPracticeCompletion>> submitAnswer(QString answer);
  QCoro::Task<std::optional<DailyPracticeCompletion>> submitEssayAnswer(QList<SubQuestionAnswer> answers);
  // The user's own marks; kept in the session only.
  QCoro::Task<> updateEssayAnswerMarks(QList<SubQuestionAnswer> answers);
  // Throws when the set cannot be completed.
  QCoro::Task<DailyPracticeCompletion> completeDailyPractice();
  // An empty text, or the failure to show; the flag stays as it was on failure.
  QCoro::Task<QString> toggleFavorite();
  // Stores a drawing for the question at `questionIndex` (the current one when
  // not given) and keeps it as that question's note. The write goes through
  // even when the session closes meanwhile. An empty text, or the failure.
  QCoro::Task<QString> saveDraft(QString drawingJson, std::optional<int> questionIndex = std::nullopt);

  void jumpToQuestion(int index);
  // The screen is left: the position goes out once more, and the time spent
  // up to now is kept on this machine, so that "继续" goes on from it.
  void keepTimeSpent();
  void toggleReciteMode();
  void toggleAnswerCard();
  void toggleDraftPaper();
  void setFontMultiple(double value);

  // After a failed resume: read the saved attempt again, or start a new attempt
  // (a new record; the saved one is left untouched).
  void retryResume();
  void startNewAttempt();
  // Sends this record's answers that the server refused again.
  QCoro::Task<> retryUploads();
  // Ends once every answer given so far has been through its delivery (taken
  // by the server, or kept to go later): what counts answers on the server
  // is read again after it.
  QCoro::Task<> answersSettled();

 signals:
  void changed();

 private:
  void publish(PracticeSessionState next);
  QCoro::Task<> initialize();
  QCoro::Task<> resume(QString examId);
  QCoro::Task<PracticeDataServices> dataServices();
  QCoro::Task<> loadQuestions();
  QCoro::Task<> loadFromExamData(AttemptDetail data);
  QCoro::Task<> createExam();
  QCoro::Task<> ensureExamRecordReady();
  QCoro::Task<> saveProgress();
  // The time spent on the record so far, into the user database.
  void keepTimeLocally();
  void saveProgressInBackground();

  AttemptStart creationBody() const;
  QString progressText() const;
  AnswerUpload answerBody(const SessionQuestion& question, const QString& answerId, const QString& content,
                          qint64 result) const;
  // The one way an answer leaves: kept in the outbox (behind the record when
  // the server lacks it, ahead of clearing its wrong-answer mark) and flushed.
  QCoro::Task<AnswerOutbox::Fate> uploadSingleAnswer(AnswerUpload body, std::optional<QString> clearMarkOf);
  // `clearMark`: a right answer that also drops the question from the wrong-answer book.
  QCoro::Task<> recordAnswerOnServer(SessionQuestion question, QString answer, bool isCorrect, bool clearMark);
  // The review card of an answered question: rated by the rating rule in a
  // review, else rated Again when the answer was wrong. Kept before the
  // answer goes out, so a kill after the answer never loses the rating.
  // Gives whether the card is mastered now.
  QCoro::Task<bool> rateCard(QString questionId, bool right, bool choiceQuestion);
  // Records an answer (shown at once, then sent); a failure is thrown.
  QCoro::Task<> recordChoiceAnswer(QString answer);
  QCoro::Task<> recordEssayAnswer(QList<SubQuestionAnswer> answers);
  // After an answer: the daily completion it may bring; a failure goes to the state's error.
  QCoro::Task<std::optional<DailyPracticeCompletion>> finishAnswer(QCoro::Task<> answering);
  QCoro::Task<std::optional<DailyPracticeCompletion>> completeDailyPracticeIfNeeded();
  std::optional<QString> validateDailyPracticeCompletion() const;
  // What the user reads about an answer that is not on the server.
  QString notSavedMessage(AnswerOutbox::Fate fate) const;
  // The record's creation waits in the outbox.
  bool recordWaits() const;
  void onDelivered(AnswerOutbox::Kind kind, const QString& examId, const QString& itemId);
  // The state's account of unsaved answers, taken from the outbox.
  void syncPendingAnswers();
  QCoro::Task<std::shared_ptr<AnswerOutbox>> outbox();

  std::shared_ptr<state::Ref> ref_;
  std::optional<QString> subjectId_;
  std::optional<QStringList> questionIds_;
  int initialIndex_ = 0;
  std::optional<QString> dailyPracticeId_;
  std::optional<QString> examId_;
  bool spacedReview_ = false;
  // When the current question began, for the time an answer took.
  QDateTime questionStart_;
  bool recordReady_ = false;
  std::shared_ptr<AnswerOutbox> outbox_;
  std::vector<QMetaObject::Connection> outboxConnections_;
  // Answers given whose delivery has not ended, and who waits for them.
  int answersUnderWay_ = 0;
  std::vector<OneShot<bool>> settledWaiters_;
  PracticeSessionState state_;
};

// `session->saveDraft(...)`, holding the session until the drawing is stored:
// the screen's last save may outlive the screen and its session.
QCoro::Task<QString> saveDraftKeepingSession(std::shared_ptr<PracticeSession> session, QString drawingJson,
                                             int questionIndex);

// The practice sessions, one per parameter value. A session lives while a
// page uses it and is released after; its unsent answers stay in the outbox.
extern const state::NotifierProviderFamily<PracticeSession, PracticeSessionParams> practiceSessionProvider;

}  // namespace pellbrook
