#pragma once

// Small readers and counts shared by the practice session's files
// (pellbrook_provider.cpp, pellbrook_loading.cpp, pellbrook_answering.cpp,
// pellbrook_daily_completion.cpp, pellbrook_favorites_drafts.cpp).

#include <QString>

#include <algorithm>
#include <exception>

#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "ui/pages/pellbrook/pellbrook_state.h"

namespace pellbrook::notifier_internal {

inline const QString kDaily = QStringLiteral("daily");

// The failure as text: a state error prints "Bad state: ...", a service error "Exception: ...".
inline QString failureText(const std::exception& e) {
  if (dynamic_cast<const AppError*>(&e)) return errorText(e);
  return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
}

inline int answeredCount(const QList<QuestionViewModel>& questions) {
  return static_cast<int>(std::count_if(questions.begin(), questions.end(), [](const auto& q) { return q.isAnswered; }));
}

inline int rightCountOf(const QList<QuestionViewModel>& questions) {
  return static_cast<int>(
      std::count_if(questions.begin(), questions.end(), [](const auto& q) { return q.isCorrect == true; }));
}

// Answered questions divided by the number of questions loaded.
inline double progressOf(const QList<QuestionViewModel>& questions, int total) {
  return total > 0 ? static_cast<double>(answeredCount(questions)) / total : 0.0;
}

}  // namespace pellbrook::notifier_internal
