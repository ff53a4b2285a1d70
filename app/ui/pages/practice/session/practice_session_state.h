#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

#include "core/async/clock.h"
#include "core/json/json_fwd.h"
#include "data/models/practice_records.h"
#include "data/models/question_bank_models.h"
#include "data/storage/question_bank/session_question.h"
#include "data/storage/question_bank/question_selection.h"
#include "ui/pages/practice/session/practice_session_params.h"

namespace pellbrook {

// This session's answers that are not on the server, as the answer outbox
// (the one place that knows) holds them.
struct PendingAnswers {
  int waiting = 0;           // kept, going out as soon as the server answers
  int setAside = 0;          // refused by the server; sent again when the user retries
  QSet<QString> questions;   // the questions those answers belong to
  bool keptOffline = true;   // the outbox keeps them on disk, beyond this run
  bool operator==(const PendingAnswers&) const = default;
};

// The immutable state of one practice session.
struct PracticeSessionState {
  QString objectName;
  std::optional<QuestionSelection> filter;
  QString action;
  SessionStart start = SessionStart::NewPractice;
  QList<SessionQuestion> questions;
  int currentIndex = 0;
  int totalQuestions = 0;
  double progress = 0.0;
  int rightCount = 0;
  int totalScore = 0;
  int currentScore = 0;
  bool isLoading = true;
  bool showAnswerCard = false;
  std::optional<QString> error;
  double fontMultiple = 1.0;
  int doType = 0;
  bool isDarkMode = false;
  bool isReciteMode = false;
  bool showDraftPaper = false;
  bool removeOnRight = false;
  // When the clock of the set started: now for a new set, the time already
  // spent before now for a continued one.
  QDateTime startTime = AppClock::get().now();
  PendingAnswers pendingAnswers;
  // Loading the saved attempt failed; the screen offers a retry or a new attempt.
  bool resumeFailed = false;

  struct Changes {
    std::optional<QList<SessionQuestion>> questions{};
    std::optional<int> currentIndex{};
    std::optional<int> totalQuestions{};
    std::optional<double> progress{};
    std::optional<int> rightCount{};
    std::optional<bool> isLoading{};
    std::optional<bool> showAnswerCard{};
    std::optional<QString> error{};  // not given: the copy has no error
    std::optional<double> fontMultiple{};
    std::optional<bool> isReciteMode{};
    std::optional<bool> showDraftPaper{};
    std::optional<PendingAnswers> pendingAnswers{};
    std::optional<bool> resumeFailed{};
    std::optional<QDateTime> startTime{};
  };
  // Every copy clears `error` unless it sets one; the identity fields are
  // kept, and the start time unless it is given; the unused scores and
  // switches are reset.
  PracticeSessionState copyWith(const Changes& c) const;

  // The current question, or null when the set is empty.
  const SessionQuestion* current() const;

  Json toJson() const;
};

}  // namespace pellbrook
