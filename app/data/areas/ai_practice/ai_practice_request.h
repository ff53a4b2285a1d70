#pragma once

#include <QString>
#include <QStringList>

#include "core/json/json_fwd.h"

namespace pellbrook {

// Which questions by whether the user answered them; the wire code is the position.
enum class AiQuestionState { all, unanswered, answered };
// Which question types; the wire code is the position minus one (-1 any,
// else the question bank's type: 0 choice, 1 case analysis, 2 essay).
enum class AiQuestionType { all, choice, caseStudy, essay };

int questionStateCode(AiQuestionState state);
int questionTypeCode(AiQuestionType type);

// The quantity slider's range and step.
inline constexpr int kAiQuantityMin = 5;
inline constexpr int kAiQuantityMax = 100;
inline constexpr int kAiQuantityStep = 5;
// A slider value as the quantity asked for: the nearest step within the range.
int aiQuantityOf(double sliderValue);

// The request for the ids of an AI practice set, as sent.
struct AiPracticeRequest {
  QString subjectId;
  QString keyWord;  // trimmed; not sent when empty
  int questionState = 0;
  int questionType = -1;
  int questionQuantity = 50;

  bool operator==(const AiPracticeRequest&) const = default;
};

AiPracticeRequest buildAiPracticeRequest(const QString& subjectId, const QString& keyword, AiQuestionState state,
                                         AiQuestionType type, double quantity);

// The ids of the reply's `questionIds` as texts, empty ones dropped, in order;
// none when it is absent. Throws std::invalid_argument when it is not a list.
QStringList readAiQuestionIds(const Json& reply);

}  // namespace pellbrook
