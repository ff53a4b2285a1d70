#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/async/clock.h"
#include "core/state/provider.h"
#include "data/areas/mock_exam/mock_exam_draft.h"
#include "data/areas/mock_exam/mock_exam_paper.h"
#include "data/areas/mock_exam/mock_exam_service.h"
#include "data/storage/question_bank/session_question.h"

namespace pellbrook {

// The immutable state of one mock exam.
struct MockExamSessionState {
  QList<SessionQuestion> questions;  // the paper in display order
  // How each question's options are shuffled on screen (mockExamOptionOrder),
  // beside `questions`. Answers, grading and the hand-in keep the stored keys.
  std::vector<quint32> optionSeeds;
  int totalQuestions = 0;
  // The keys chosen per question, in the order first chosen.
  std::vector<MockExamChoice> userAnswers;
  QDateTime startTime = AppClock::get().now();
  bool isLoading = false;
  bool isSubmitting = false;
  int currentQuestionIndex = 0;  // the question answered last
  // The exam's id: a new paper gets one as it is assembled and keeps it
  // through every hand-in; a resumed exam has its own.
  std::optional<QString> examId;
  // Answers not handed in are kept in the user database (the exam is offered
  // with "继续" until it is handed in).
  bool kept = false;
  // Why the last answer could not be kept there ("" when it was).
  QString keepFailure;

  // The options of question `index` in the order they are shown.
  std::vector<Answer> shownOptions(int index) const;
  // The keys chosen for `questionId`, none when it is unanswered.
  std::optional<QString> answerOf(const QString& questionId) const;
  // Only the paper's questions count: saved answers to other questions never
  // push the counts below zero or the progress past 1.
  int answeredCount() const;
  int unansweredCount() const { return totalQuestions - answeredCount(); }
  double progress() const;
};

// One mock exam: assembles a new paper (or reads a kept or saved one and its
// answers back), keeps every choice in the user database as it is made, and
// hands the whole exam in with one request; the kept copy goes once the
// server took it. Shows no verdicts while it runs.
class MockExamSession : public QObject {
  Q_OBJECT
 public:
  // `examId` empty: a new paper.
  MockExamSession(state::Ref& ref, QString examId, QString owner);

  const MockExamSessionState& state() const { return state_; }

  // Chooses `key` for the question. A question with several right keys takes
  // several: a key chosen again is taken back. Otherwise the choice replaces
  // the earlier one.
  void selectAnswer(const QString& questionId, const QString& key);
  // Hands the exam in and gives the exam id it went under: always the
  // session's, so a retry after a failure (or after a crash, from the kept
  // copy) goes under the same id and the server keeps the exam once.
  // Throws when the exam cannot be handed in (refused, failed, or saved
  // answers on an empty paper); the choices stay, and so does the kept copy.
  QCoro::Task<QString> submitExam();

  // The time spent answering: what an earlier visit spent plus this one's.
  qint64 timeSpentSeconds() const { return timeSpent_; }
  void addTimeSpent(qint64 seconds) { timeSpent_ += seconds; }
  // Writes the time spent to the kept copy, when there is one.
  void keepProgress();

 signals:
  void changed();

 private:
  struct Paper {
    std::vector<SessionQuestion> questions;
    std::vector<quint32> optionSeeds;
  };
  void publish(MockExamSessionState next);
  QCoro::Task<> initialize();
  QCoro::Task<Paper> newPaper();
  QCoro::Task<Paper> keptPaper(const MockExamDraft& draft);
  QCoro::Task<Paper> savedPaper();
  // Writes the exam as it stands to the user database.
  void keep();
  QCoro::Task<> write(MockExamDraft draft);
  MockExamDraft draft() const;
  // The saved choices; none when the server refuses or the request fails (logged).
  QCoro::Task<std::optional<std::vector<MockExamChoice>>> loadSavedAnswers();
  QCoro::Task<std::vector<MockExamAnswerLine>> answerLines();

  std::shared_ptr<state::Ref> ref_;
  QString examId_;
  QString owner_;  // whose kept exams these are
  std::shared_ptr<MockExamDraftStore> store_;
  qint64 timeSpent_ = 0;
  int writesInFlight_ = 0;
  bool progressPending_ = false;  // the time spent changed while a write was out
  MockExamSessionState state_;
};

// The seed of each new paper's random source; tests fix it.
extern const state::Provider<std::function<quint64()>> mockExamSeedProvider;

// The mock exams, one per exam id ("" for a new paper), of the signed-in
// user. A member outlives its page: the entry page invalidates the new
// paper's member before it starts one; members of saved exams stay. A
// member of an exam id reads the user's kept copy first, else the server's.
extern const state::NotifierProviderFamily<MockExamSession, QString> mockExamSessionProvider;

}  // namespace pellbrook
