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
#include "data/areas/mock_exam/mock_exam_paper.h"
#include "data/areas/mock_exam/mock_exam_service.h"
#include "data/models/session_question.h"

namespace pellbrook {

// The immutable state of one mock exam.
struct MockExamSessionState {
  QList<SessionQuestion> questions;  // the paper in display order
  int totalQuestions = 0;
  // The keys chosen per question, in the order first chosen.
  std::vector<MockExamChoice> userAnswers;
  QDateTime startTime = AppClock::get().now();
  bool isLoading = false;
  bool isSubmitting = false;
  int currentQuestionIndex = 0;  // the question answered last
  std::optional<QString> examId;  // once known: the resumed id, or the one the exam was sent under

  // The keys chosen for `questionId`, none when it is unanswered.
  std::optional<QString> answerOf(const QString& questionId) const;
  // Only the paper's questions count: saved answers to other questions never
  // push the counts below zero or the progress past 1.
  int answeredCount() const;
  int unansweredCount() const { return totalQuestions - answeredCount(); }
  double progress() const;
};

// One mock exam: assembles a new paper (or reads a saved one and its answers
// back), keeps the choices, and hands the whole exam in with one request.
// Shows no verdicts while it runs and saves nothing before the hand-in.
class MockExamSession : public QObject {
  Q_OBJECT
 public:
  // `examId` empty: a new paper.
  MockExamSession(state::Ref& ref, QString examId);

  const MockExamSessionState& state() const { return state_; }

  // Chooses `key` for the question. A question with several right keys takes
  // several: a key chosen again is taken back. Otherwise the choice replaces
  // the earlier one.
  void selectAnswer(const QString& questionId, const QString& key);
  // Hands the exam in and gives the exam id it went under. The id is kept on
  // the session first, so a retry after a failure goes under the same id.
  // Throws when the exam cannot be handed in (refused, failed, or saved
  // answers on an empty paper); the choices stay.
  QCoro::Task<QString> submitExam();

 signals:
  void changed();

 private:
  void publish(MockExamSessionState next);
  QCoro::Task<> initialize();
  QCoro::Task<std::vector<SessionQuestion>> newPaper();
  QCoro::Task<std::vector<SessionQuestion>> savedPaper();
  // The saved choices; none when the server refuses or the request fails (logged).
  QCoro::Task<std::optional<std::vector<MockExamChoice>>> loadSavedAnswers();
  QCoro::Task<std::vector<MockExamAnswerLine>> answerLines();

  std::shared_ptr<state::Ref> ref_;
  QString examId_;
  MockExamSessionState state_;
};

// The seed of each new paper's random source; tests fix it.
extern const state::Provider<std::function<quint64()>> mockExamSeedProvider;

// The mock exams, one per exam id ("" for a new paper), of the signed-in
// user. A member outlives its page: the entry page invalidates the new
// paper's member before it starts one; members of saved exams stay.
extern const state::NotifierProviderFamily<MockExamSession, QString> mockExamSessionProvider;

}  // namespace pellbrook
