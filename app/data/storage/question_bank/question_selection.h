#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <vector>

#include "core/json/json_fwd.h"
#include "data/sqlite/sql_row.h"

namespace pellbrook {

// Which questions a practice set holds. It travels between the routes, the
// practice screen and the question service as values, never as SQL text: the
// service turns it into a condition with one placeholder per value. Every
// field that is set narrows the set (conditions joined with AND).
struct QuestionSelection {
  std::optional<QString> subjectId;
  std::optional<QString> chapterId;
  std::optional<QString> knowledgePointId;
  std::optional<QString> testPaperId;
  std::optional<QStringList> ids;  // id is one of these (an empty list selects nothing)
  QStringList excludedIds;         // id is none of these
  std::vector<qint64> types;       // type is one of these (empty: any type)
  // A LIKE pattern on the title as it reads (decoded when stored encoded),
  // bound as given, with \ as its escape character.
  std::optional<QString> titleLike;
  bool classifiedOnly = false;       // only questions with a chapter or a knowledge point

  static QuestionSelection byChapter(const QString& subjectId, const QString& chapterId);
  static QuestionSelection byKnowledgePoint(const QString& subjectId, const QString& knowledgePointId);
  static QuestionSelection byTestPaper(const QString& subjectId, const QString& testPaperId);
  static QuestionSelection byIds(const QStringList& ids);
  static QuestionSelection bySubject(const QString& subjectId);
  // The search page: the subject's questions whose title (as it reads) contains
  // `term` (ASCII letters in either case; % and _ are plain characters).
  static QuestionSelection search(const QString& subjectId, const QString& term);
  // A LIKE pattern for titles containing `text` as written: \, % and _ escaped.
  static QString containsPattern(const QString& text);

  // No condition at all: selects no questions (a set needs a condition).
  bool isEmpty() const;
  // Can match no row whatever the data (an empty id list).
  bool matchesNothing() const { return ids && ids->isEmpty(); }
  // The WHERE condition with its values appended to `values`, in placeholder order.
  QString toSql(std::vector<SqlValue>& values) const;

  // A JSON form for carrying a selection through a route's extra map.
  Json toJson() const;
  // Throws std::invalid_argument for a value of the wrong shape.
  static QuestionSelection fromJson(const Json& json);
  // The same form as Qt values (a route's extra map, a page's arguments):
  // texts, lists of texts, whole numbers and a flag under the keys of toJson.
  // Throws std::invalid_argument for a value of the wrong shape.
  static QuestionSelection fromVariantMap(const QVariantMap& map);

  bool operator==(const QuestionSelection&) const = default;
  size_t hash() const;
};

}  // namespace pellbrook
