#pragma once

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include <functional>

#include "data/models/question_bank_models.h"

namespace pellbrook {

class SqliteDatabase;

// A question's options as decoded from their stored bytes, or why they could
// not be ("" when they could).
struct DecodedOptions {
  std::vector<Answer> answers;
  QString error;
};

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
  // The options of a question read from the bank, from its stored bytes: the
  // one place they are decoded (for the question shown or checked, never for a
  // list). Broken options give none and their error.
  static DecodedOptions decodeOptions(const Question& question);

  // Tests count the decodings: `probe` hears the id of every question whose
  // options are decoded, by any of the calls above (an empty probe: none).
  static void setDecodingProbeForTesting(std::function<void(const QString& questionId)> probe);

 private:
  std::shared_ptr<SqliteDatabase> db_;
};

}  // namespace pellbrook
