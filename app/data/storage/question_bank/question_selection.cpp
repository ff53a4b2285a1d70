/*
 * Describes which questions to read as a set of optional conditions, and converts that description
 * to an SQL condition with bound values and to and from JSON. The factory functions fill in the
 * fields for common cases, and fields left unset add no condition. toSql(), toJson(), fromJson()
 * and isEmpty() each go through the same fields, so a new field has to be added to all four;
 * hash() follows from toJson().
 */
#include "data/storage/question_bank/question_selection.h"

#include <QHash>

#include <cmath>
#include <stdexcept>

#include "core/json/json.h"
#include "core/json/json_variant.h"
#include "data/sqlite/question_text_function.h"

namespace pellbrook {
namespace {

Json listJson(const QStringList& list) {
  Json a = Json::array();
  for (const auto& s : list) a.push_back(s.toStdString());
  return a;
}

// `key` serves only to name the field in the error. One entry that is not a text rejects the whole
// list; an empty list is accepted.
QStringList listFrom(const Json& j, const char* key) {
  if (!j.is_array()) throw std::invalid_argument(std::string("selection: ") + key + " must be a list");
  QStringList out;
  for (const auto& e : j) {
    if (!e.is_string()) throw std::invalid_argument(std::string("selection: ") + key + " must hold texts");
    out << QString::fromStdString(e.get<std::string>());
  }
  return out;
}

}  // namespace

// Goes through JSON so that a map gets the same type checks, and the same exceptions, as
// fromJson().
QuestionSelection QuestionSelection::fromVariantMap(const QVariantMap& map) { return fromJson(jsonFromVariant(map)); }

QuestionSelection QuestionSelection::byChapter(const QString& subjectId, const QString& chapterId) {
  QuestionSelection s;
  s.subjectId = subjectId;
  s.chapterId = chapterId;
  return s;
}

QuestionSelection QuestionSelection::byKnowledgePoint(const QString& subjectId, const QString& knowledgePointId) {
  QuestionSelection s;
  s.subjectId = subjectId;
  s.knowledgePointId = knowledgePointId;
  return s;
}

QuestionSelection QuestionSelection::byTestPaper(const QString& subjectId, const QString& testPaperId) {
  QuestionSelection s;
  s.subjectId = subjectId;
  s.testPaperId = testPaperId;
  return s;
}

// An empty list still counts as set: isEmpty() is then false and toSql() still writes an id
// condition, unlike a selection whose ids were never given.
QuestionSelection QuestionSelection::byIds(const QStringList& ids) {
  QuestionSelection s;
  s.ids = ids;
  return s;
}

QuestionSelection QuestionSelection::bySubject(const QString& subjectId) {
  QuestionSelection s;
  s.subjectId = subjectId;
  return s;
}

QuestionSelection QuestionSelection::search(const QString& subjectId, const QString& term) {
  QuestionSelection s;
  s.subjectId = subjectId;
  s.titleLike = containsPattern(term);
  return s;
}

// Builds a LIKE pattern that finds the text anywhere, with its own wildcards taken literally:
// 50%_a becomes %50\%\_a%. An empty text gives %%, which matches any title that is not NULL.
QString QuestionSelection::containsPattern(const QString& text) {
  QString pattern;
  pattern.reserve(text.size() + 2);
  pattern += QLatin1Char('%');
  for (const QChar ch : text) {
    // The backslash is escaped too, as it is the ESCAPE character in toSql(); left alone it would
    // change the meaning of the character after it.
    if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_')) pattern += QLatin1Char('\\');
    pattern += ch;
  }
  pattern += QLatin1Char('%');
  return pattern;
}

// True exactly when toSql() would return an empty string, which cannot follow a WHERE.
bool QuestionSelection::isEmpty() const {
  return !subjectId && !chapterId && !knowledgePointId && !testPaperId && !ids && excludedIds.isEmpty() &&
         types.empty() && !titleLike && !classifiedOnly;
}

// Appends to `values` without clearing it, in the order of the question marks, so values for
// earlier parts of a statement must already be there. Subject s1 with types 1 and 2 gives a
// subjectid and a type condition joined by AND, and appends s1, 1, 2.
QString QuestionSelection::toSql(std::vector<SqlValue>& values) const {
  QStringList parts;
  auto equals = [&](const char* column, const std::optional<QString>& value) {
    // Only an unset value is skipped; a set but empty text is still compared.
    if (!value) return;
    parts << QLatin1String(column) + QStringLiteral(" = ?");
    values.emplace_back(*value);
  };
  equals("subjectid", subjectId);
  equals("chapterid", chapterId);
  equals("knowledgepointid", knowledgePointId);
  equals("testpaperid", testPaperId);
  if (ids) {
    parts << QStringLiteral("id IN (") + sqlPlaceholders(ids->size()) + QLatin1Char(')');
    for (const auto& id : *ids) values.emplace_back(id);
  }
  if (!excludedIds.isEmpty()) {
    parts << QStringLiteral("id NOT IN (") + sqlPlaceholders(excludedIds.size()) + QLatin1Char(')');
    for (const auto& id : excludedIds) values.emplace_back(id);
  }
  if (!types.empty()) {
    parts << QStringLiteral("type IN (") + sqlPlaceholders(static_cast<qsizetype>(types.size())) + QLatin1Char(')');
    for (qint64 t : types) values.emplace_back(t);
  }
  if (titleLike) {
    // Compares the title as the SQL function returns it, so that function must be registered on
    // the connection running the query. The value is used as a finished pattern, so plain text has
    // to pass through containsPattern() first.
    parts << QString::fromLatin1(kQuestionTextFunction) + QStringLiteral("(title) LIKE ? ESCAPE '\\'");
    values.emplace_back(*titleLike);
  }
  if (classifiedOnly) {
    // The outer parentheses keep the OR together when the parts are joined by AND. NULL and an
    // empty text both count as no classification, and one of the two ids is enough.
    parts << QStringLiteral(
        "((knowledgepointid IS NOT NULL AND knowledgepointid != '') OR (chapterid IS NOT NULL AND chapterid != ''))");
  }
  return parts.join(QStringLiteral(" AND "));
}

Json QuestionSelection::toJson() const {
  Json j = Json::object();
  auto put = [&](const char* key, const std::optional<QString>& v) {
    if (v) j[key] = v->toStdString();
  };
  put("subjectId", subjectId);
  put("chapterId", chapterId);
  put("knowledgePointId", knowledgePointId);
  put("testPaperId", testPaperId);
  // An empty ids list is written, since it differs from an unset one, while empty excludedIds and
  // types mean no condition and are left out.
  if (ids) j["ids"] = listJson(*ids);
  if (!excludedIds.isEmpty()) j["excludedIds"] = listJson(excludedIds);
  if (!types.empty()) j["types"] = types;
  put("titleLike", titleLike);
  if (classifiedOnly) j["classifiedOnly"] = true;
  return j;
}

// A missing key and a null both leave the field at its default, and unknown keys are ignored. A
// value of the wrong type throws std::invalid_argument rather than being dropped, which would
// silently widen the selection.
QuestionSelection QuestionSelection::fromJson(const Json& j) {
  if (!j.is_object()) throw std::invalid_argument("selection: not an object");
  QuestionSelection s;
  auto text = [&](const char* key, std::optional<QString>& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    if (!it->is_string()) throw std::invalid_argument(std::string("selection: ") + key + " must be a text");
    out = QString::fromStdString(it->get<std::string>());
  };
  text("subjectId", s.subjectId);
  text("chapterId", s.chapterId);
  text("knowledgePointId", s.knowledgePointId);
  text("testPaperId", s.testPaperId);
  text("titleLike", s.titleLike);
  if (auto it = j.find("ids"); it != j.end() && !it->is_null()) s.ids = listFrom(*it, "ids");
  if (auto it = j.find("excludedIds"); it != j.end() && !it->is_null()) s.excludedIds = listFrom(*it, "excludedIds");
  if (auto it = j.find("types"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) throw std::invalid_argument("selection: types must be a list");
    for (const auto& t : *it) {
      // Refuses 2.0 and "2" as well; only a JSON integer passes.
      if (!t.is_number_integer()) throw std::invalid_argument("selection: types must hold integers");
      s.types.push_back(t.get<qint64>());
    }
  }
  if (auto it = j.find("classifiedOnly"); it != j.end() && !it->is_null()) {
    if (!it->is_boolean()) throw std::invalid_argument("selection: classifiedOnly must be a flag");
    s.classifiedOnly = it->get<bool>();
  }
  return s;
}

// Hashes the JSON text, so selections with equal fields get equal hashes. List order is part of
// the text: ids a, b and ids b, a are hashed from different texts though they select the same
// rows.
size_t QuestionSelection::hash() const {
  return qHash(QString::fromStdString(toJson().dump()));
}

}  // namespace pellbrook
