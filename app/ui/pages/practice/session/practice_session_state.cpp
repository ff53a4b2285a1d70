/*
 * Makes changed copies of a session's state and of its questions, works out answer keys, and
 * writes both as JSON. A change comes as a Changes value, and the object it is applied to stays as
 * it was. The state's toJson calls that of its questions, which write their database row column by
 * column.
 */
#include "ui/pages/practice/session/practice_session_state.h"

#include "core/json/json.h"

namespace pellbrook {
namespace {

// A value of none of the four types, such as SQL null, becomes JSON null; bytes go out as a plain
// string, without base64.
Json sqlValueJson(const SqlValue& v) {
  if (const auto* i = std::get_if<qint64>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* s = std::get_if<QString>(&v)) return toStd(*s);
  if (const auto* b = std::get_if<QByteArray>(&v)) return b->toStdString();
  return nullptr;
}

Json rowJson(const SqlRow& row) {
  Json j = Json::object();
  for (int i = 0; i < row.size(); ++i) j[toStd(row.name(i))] = sqlValueJson(row.value(i));
  return j;
}

}  // namespace

// A field left out keeps its value, so content, isCorrect and note can be replaced here but not
// cleared.
SessionQuestion SessionQuestion::copyWith(const Changes& c) const {
  SessionQuestion q = *this;
  if (c.content) q.content = c.content;
  if (c.isAnswered) q.isAnswered = *c.isAnswered;
  if (c.isCorrect) q.isCorrect = c.isCorrect;
  if (c.isFavorite) q.isFavorite = *c.isFavorite;
  if (c.note) q.note = c.note;
  return q;
}

QString SessionQuestion::rightAnswer() const {
  QString keys;
  for (const Answer& a : answers) {
    if (a.isright == 1) keys += a.key;
  }
  return keys;
}

// Two passes: keys of known options in option order, then the remaining characters in the order
// given, without repeats. With options A, B and C, "CXA" gives "AC" after the first pass and "ACX"
// at the end.
QString SessionQuestion::normalizedAnswer(const QString& keys) const {
  QString picked;
  for (const Answer& a : answers) {
    if (!a.key.isEmpty() && keys.contains(a.key) && !picked.contains(a.key)) picked += a.key;
  }
  for (const QChar c : keys) {
    if (!picked.contains(c)) picked += c;
  }
  return picked;
}

Json SessionQuestion::toJson() const {
  Json options = Json::array();
  for (const Answer& a : answers) {
    options.push_back(Json{{"key", toStd(a.key)}, {"content", toStd(a.content)}, {"isright", a.isright}});
  }
  Json j = Json::object();
  j["question"] = rowJson(question.toMap());
  j["answers"] = std::move(options);
  j["content"] = content ? content->toMap() : Json(nullptr);
  j["isAnswered"] = isAnswered;
  j["isCorrect"] = isCorrect ? Json(*isCorrect) : Json(nullptr);
  j["questionIndex"] = questionIndex;
  j["isFavorite"] = isFavorite;
  j["note"] = note ? Json(toStd(*note)) : Json(nullptr);
  return j;
}

PracticeSessionState PracticeSessionState::copyWith(const Changes& c) const {
  PracticeSessionState s = *this;
  // The counts and the progress are not worked out from the list, so a caller that replaces the
  // questions has to pass them too.
  if (c.questions) s.questions = *c.questions;
  if (c.currentIndex) s.currentIndex = *c.currentIndex;
  if (c.totalQuestions) s.totalQuestions = *c.totalQuestions;
  if (c.progress) s.progress = *c.progress;
  if (c.rightCount) s.rightCount = *c.rightCount;
  if (c.isLoading) s.isLoading = *c.isLoading;
  if (c.showAnswerCard) s.showAnswerCard = *c.showAnswerCard;
  // Assigned without a test, unlike its neighbours: moving currentIndex from 2 to 3 also drops an
  // earlier error, and keeping it means passing it again.
  s.error = c.error;
  if (c.fontMultiple) s.fontMultiple = *c.fontMultiple;
  if (c.isReciteMode) s.isReciteMode = *c.isReciteMode;
  if (c.showDraftPaper) s.showDraftPaper = *c.showDraftPaper;
  if (c.pendingAnswers) s.pendingAnswers = *c.pendingAnswers;
  if (c.resumeFailed) s.resumeFailed = *c.resumeFailed;
  s.totalScore = 0;
  s.currentScore = 0;
  s.doType = 0;
  s.isDarkMode = false;
  return s;
}

const SessionQuestion* PracticeSessionState::current() const {
  if (currentIndex < 0 || currentIndex >= questions.size()) return nullptr;
  // Points into this state's own list, so the pointer must not outlive the state.
  return &questions[currentIndex];
}

Json PracticeSessionState::toJson() const {
  Json list = Json::array();
  for (const auto& q : questions) list.push_back(q.toJson());
  Json j = Json::object();
  j["objectName"] = toStd(objectName);
  j["filter"] = filter ? filter->toJson() : Json(nullptr);
  j["action"] = toStd(action);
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
  // Milliseconds are kept; a time in local time is written without a zone offset.
  j["startTime"] = toStd(startTime.toString(Qt::ISODateWithMs));
  j["questions"] = std::move(list);
  return j;
}

}  // namespace pellbrook
