/*
 * Turns the choices for an AI practice set into the values sent to the server, and reads the
 * question ids out of the reply.
 */
#include "data/areas/ai_practice/ai_practice_request.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/json/json.h"
#include "core/json/json_fields.h"

namespace pellbrook {

int questionStateCode(AiQuestionState state) { return static_cast<int>(state); }

// The enum starts at 0, so taking one off gives all = -1 and choice = 0; reordering the enum
// changes what is sent.
int questionTypeCode(AiQuestionType type) { return static_cast<int>(type) - 1; }

int aiQuantityOf(double sliderValue) {
  // Casting NaN or infinity to int is undefined, so neither may reach the line below.
  if (!std::isfinite(sliderValue)) return kAiQuantityMin;
  const double steps = std::round(sliderValue / kAiQuantityStep);
  // 13.0 gives 2.6 steps, rounded to 3, so 15; 0 gives 0, raised to 5.
  return std::clamp(static_cast<int>(steps) * kAiQuantityStep, kAiQuantityMin, kAiQuantityMax);
}

AiPracticeRequest buildAiPracticeRequest(const QString& subjectId, const QString& keyword, AiQuestionState state,
                                         AiQuestionType type, double quantity) {
  AiPracticeRequest r;
  r.subjectId = subjectId;
  r.keyWord = keyword.trimmed();
  r.questionState = questionStateCode(state);
  r.questionType = questionTypeCode(type);
  r.questionQuantity = aiQuantityOf(quantity);
  return r;
}

QStringList readAiQuestionIds(const Json& reply) {
  QStringList ids;
  const Json* list = presentField(reply, "questionIds");
  if (!list) return ids;
  if (!list->is_array()) throw std::invalid_argument("questionIds is not a list");
  for (const Json& id : *list) {
    const QString text = textForm(id);
    if (!text.isEmpty()) ids << text;
  }
  return ids;
}

}  // namespace pellbrook
