#pragma once

// Small readers and counts shared by the practice session's files
// (practice_session.cpp, practice_session_loading.cpp, practice_session_answering.cpp,
// practice_session_daily_completion.cpp, practice_session_favorites_drafts.cpp).

#include <QString>

#include <algorithm>
#include <exception>

#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "data/areas/practice/practice_session_state.h"

namespace pellbrook::session_internal {

inline const QString kDaily = QStringLiteral("daily");

// The failure as text: a state error prints "Bad state: ...", a service error "Exception: ...".
inline QString failureText(const std::exception& e) {
  if (dynamic_cast<const AppError*>(&e)) return errorText(e);
  return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
}

inline int answeredCount(const QList<SessionQuestion>& questions) {
  return static_cast<int>(std::count_if(questions.begin(), questions.end(), [](const auto& q) { return q.isAnswered; }));
}

inline int rightCountOf(const QList<SessionQuestion>& questions) {
  return static_cast<int>(
      std::count_if(questions.begin(), questions.end(), [](const auto& q) { return q.isCorrect == true; }));
}

// Answered questions divided by the number of questions loaded.
inline double progressOf(const QList<SessionQuestion>& questions, int total) {
  return total > 0 ? static_cast<double>(answeredCount(questions)) / total : 0.0;
}

}  // namespace pellbrook::session_internal
