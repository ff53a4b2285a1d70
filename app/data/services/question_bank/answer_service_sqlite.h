#pragma once

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/models/question_bank_models.h"

namespace pellbrook {

class SqliteDatabase;

// The answer options of questions, derived from their options JSON.
class AnswerServiceSqlite {
 public:
  explicit AnswerServiceSqlite(std::shared_ptr<SqliteDatabase> db) : db_(std::move(db)) {}

  QCoro::Task<std::vector<Answer>> getAnswersByQuestionId(QString questionId);
  // One entry per question found; unknown ids have none.
  QCoro::Task<QHash<QString, std::vector<Answer>>> getAnswersByQuestionIds(QStringList questionIds);

  // The options of one question: `content` (possibly Base64) as a JSON list of
  // {key, content}; an option is right when `rightanswer` contains its key.
  // Broken options give an empty list and a console line, never an error.
  static std::vector<Answer> parseAnswers(const std::optional<QString>& content, const QString& rightanswer,
                                          const QString& questionId);
  // The same from the stored UTF-8 bytes (no conversion unless they may be Base64).
  static std::vector<Answer> parseAnswersUtf8(QByteArrayView content, const QString& rightanswer,
                                              const QString& questionId);

 private:
  std::shared_ptr<SqliteDatabase> db_;
};

}  // namespace pellbrook
