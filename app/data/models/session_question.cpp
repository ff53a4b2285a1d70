/*
 * Keeps a practice question's options undecoded until they are first read, and derives answer keys
 * and JSON from a session question. Reading the list or the error decodes the stored question once
 * and keeps the result in the shared state.
 */
#include "data/models/session_question.h"

#include <algorithm>

#include "core/json/json.h"
#include "core/json/json_fields.h"
#include "data/services/question_bank/answer_service_sqlite.h"

namespace pellbrook {
namespace {

// A blob goes in as a string of its raw bytes, with no text conversion; NULL becomes JSON null.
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

struct SessionOptions::State {
  std::optional<Question> source;  // still to decode
  std::vector<Answer> answers;
  QString error;
};

SessionOptions::SessionOptions(std::vector<Answer> answers)
    : state_(std::make_shared<State>(State{std::nullopt, std::move(answers), {}})) {}

// Keeps its own copy of the question, so the options can be decoded after the caller's object is
// gone.
SessionOptions SessionOptions::decodedWhenRead(const Question& question) {
  SessionOptions options;
  options.state_ = std::make_shared<State>(State{question, {}, {}});
  return options;
}

const std::vector<Answer>& SessionOptions::list() const {
  static const std::vector<Answer> none;
  if (!state_) return none;
  if (state_->source) {
    DecodedOptions decoded = AnswerServiceSqlite::decodeOptions(*state_->source);
    state_->answers = std::move(decoded.answers);
    state_->error = std::move(decoded.error);
    // Dropping the source marks the state as decoded, also when decoding reported an error, so
    // later reads never decode again.
    state_->source.reset();
  }
  return state_->answers;
}

const QString& SessionOptions::error() const {
  static const QString none;
  // The error is known only after decoding, so the list is read first.
  list();
  return state_ ? state_->error : none;
}

// Asks without starting the decoding; options without a state count as decoded.
bool SessionOptions::isDecoded() const { return !state_ || !state_->source; }

void SessionOptions::push_back(Answer answer) {
  // Works on a copy of the list and then takes a new state, so the old state's list stays
  // unchanged for whoever else holds it.
  std::vector<Answer> answers = list();
  answers.push_back(std::move(answer));
  *this = SessionOptions(std::move(answers));
}

void decodeOptionsAround(const QList<SessionQuestion>& questions, int index) {
  const int last = static_cast<int>(questions.size()) - 1;
  // Clamped at both ends: with 10 questions, index 0 decodes 0 and 1, index 9 decodes 8 and 9. An
  // empty list gives last = -1 and no pass.
  for (int i = std::max(0, index - 1); i <= std::min(last, index + 1); ++i) questions[i].answers.list();
}

SessionQuestion SessionQuestion::copyWith(const Changes& c) const {
  SessionQuestion q = *this;
  if (c.content) q.content = c.content;
  if (c.isAnswered) q.isAnswered = *c.isAnswered;
  // An unset change means "keep", so a mark once set cannot be taken back to none this way.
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

// With options A to D, "CAXA" first gives "AC" from the option loop; the second loop then appends
// only X, giving "ACX".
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
  j["isCorrect"] = valueOrNull(isCorrect);
  j["questionIndex"] = questionIndex;
  j["isFavorite"] = isFavorite;
  j["note"] = textOrNull(note);
  return j;
}

}  // namespace pellbrook
