/*
 * Produces changed copies of the session state, finds the question on screen and writes the state
 * as JSON. A change goes through copyWith, which starts from the present state and overlays the
 * fields that were set, so the original object stays as it was.
 */
#include "data/areas/practice/practice_session_state.h"

#include "core/json/json.h"

namespace pellbrook {
PracticeSessionState PracticeSessionState::copyWith(const Changes& c) const {
  PracticeSessionState s = *this;
  if (c.questions) s.questions = *c.questions;
  if (c.currentIndex) s.currentIndex = *c.currentIndex;
  if (c.totalQuestions) s.totalQuestions = *c.totalQuestions;
  if (c.progress) s.progress = *c.progress;
  if (c.rightCount) s.rightCount = *c.rightCount;
  if (c.isLoading) s.isLoading = *c.isLoading;
  if (c.showAnswerCard) s.showAnswerCard = *c.showAnswerCard;
  // Unlike the other fields, error is taken over even when unset, so a copy that does not mention
  // it clears the previous message. Pass the error again to keep it.
  s.error = c.error;
  if (c.fontMultiple) s.fontMultiple = *c.fontMultiple;
  if (c.isReciteMode) s.isReciteMode = *c.isReciteMode;
  if (c.showDraftPaper) s.showDraftPaper = *c.showDraftPaper;
  if (c.pendingAnswers) s.pendingAnswers = *c.pendingAnswers;
  if (c.resumeFailed) s.resumeFailed = *c.resumeFailed;
  if (c.startTime) s.startTime = *c.startTime;
  // These four are reset on each copy whatever the source held, and toJson writes them out.
  s.totalScore = 0;
  s.currentScore = 0;
  s.doType = 0;
  s.isDarkMode = false;
  return s;
}

// Returns nullptr for an index outside the list, which includes an empty list. The pointer refers
// into this state's own list, so it must not outlive the state.
const SessionQuestion* PracticeSessionState::current() const {
  if (currentIndex < 0 || currentIndex >= questions.size()) return nullptr;
  return &questions[currentIndex];
}

Json PracticeSessionState::toJson() const {
  Json list = Json::array();
  for (const auto& q : questions) list.push_back(q.toJson());
  Json j = Json::object();
  j["objectName"] = toStd(objectName);
  j["filter"] = filter ? filter->toJson() : Json(nullptr);
  j["action"] = toStd(action);
  // Stored as the enumerator's number, so reordering SessionStart changes what is written.
  j["loadState"] = static_cast<int>(start);
  j["currentIndex"] = currentIndex;
  j["totalQuestions"] = totalQuestions;
  j["progress"] = progress;
  j["rightCount"] = rightCount;
  j["totalScore"] = totalScore;
  j["currentScore"] = currentScore;
  j["fontMultiple"] = fontMultiple;
  j["doType"] = doType;
  j["isDarkMode"] = isDarkMode;
  j["isReciteMode"] = isReciteMode;
  j["startTime"] = toStd(startTime.toString(Qt::ISODateWithMs));
  j["questions"] = std::move(list);
  return j;
}

}  // namespace pellbrook
