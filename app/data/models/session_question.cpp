#include "data/models/session_question.h"

#include "core/json/json.h"
#include "core/json/json_fields.h"

namespace pellbrook {
namespace {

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
