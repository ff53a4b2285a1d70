/*
 * Turns the option list stored with a question into Answer values, marking the correct ones from
 * the rightanswer column. Both lookups run their query through the database's run() and parse the
 * rows inside it, one id at a time or many in a single statement. They end in parseAnswersUtf8,
 * which decodes encoded content when needed, parses the JSON and yields an empty list for content
 * it cannot read.
 */
#include "data/services/question_bank/answer_service_sqlite.h"

#include "core/json/json.h"
#include "core/json/json_fields.h"
#include "data/models/row_reader.h"
#include "data/services/console_print.h"
#include "data/services/question_bank/question_service_sqlite.h"
#include "data/sqlite/sqlite_database.h"
#include "utils/content_decoding.h"

namespace pellbrook {
namespace {

QString jsonText(const Json& object, const char* key) { return lenientText(object, key).value_or(QString()); }

// False when a byte rules Base64 out (anything but its alphabet and blanks).
bool mayBeBase64(QByteArrayView bytes) {
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    const bool base64 = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '/' || c == '=';
    // Non-ASCII bytes may be Unicode blanks: leave those to the full check.
    if (!base64 && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c < 0x80) return false;
  }
  return true;
}

}  // namespace

std::vector<Answer> AnswerServiceSqlite::parseAnswers(const std::optional<QString>& content,
                                                      const QString& rightanswer, const QString& questionId) {
  if (!content || content->isEmpty()) return {};
  // Held in a named local because the parser receives only a view of these bytes.
  const QByteArray utf8 = content->toUtf8();
  return parseAnswersUtf8(utf8, rightanswer, questionId);
}

std::vector<Answer> AnswerServiceSqlite::parseAnswersUtf8(QByteArrayView content, const QString& rightanswer,
                                                          const QString& questionId) {
  if (content.isEmpty()) return {};
  try {
    // Options JSON starts with "["; only text that could be Base64 goes
    // through the (slower) decoding check.
    QByteArray decoded;
    // Plain options JSON is ruled out at its first byte, since "[" is not in the Base64 alphabet.
    if (mayBeBase64(content)) {
      decoded = decodeQuestionContent(QString::fromUtf8(content)).toUtf8();
      content = decoded;
    }
    const Json json = Json::parse(content.begin(), content.end());
    // Valid JSON of another shape, such as a single object, gives no answers and no log line.
    if (!json.is_array()) return {};
    std::vector<Answer> answers;
    answers.reserve(json.size());
    for (const Json& element : json) {
      if (!element.is_object()) continue;  // no key: dropped
      Answer a;
      a.key = jsonText(element, "key");
      if (a.key.isEmpty()) continue;
      a.content = jsonText(element, "content");
      // A case-sensitive substring test: with rightanswer "AC" the keys A, B and C get 1, 0 and 1.
      // An empty rightanswer marks none as right.
      a.isright = rightanswer.contains(a.key) ? 1 : 0;
      answers.push_back(std::move(a));
    }
    return answers;
  } catch (const std::exception& e) {
    // One malformed question costs only its own options; in the bulk lookup the other rows are
    // still parsed.
    consolePrint(QStringLiteral("[AnswerService] Error parsing answers for question %1: %2")
                     .arg(questionId, QString::fromUtf8(e.what())));
    return {};
  }
}

QCoro::Task<std::vector<Answer>> AnswerServiceSqlite::getAnswersByQuestionId(QString questionId) {
  auto readingAnswers = db_->run([questionId](SqliteConnection& c) -> std::vector<Answer> {
    const SqlRows rows = c.query(QStringLiteral("SELECT content, rightanswer FROM Question WHERE id = ?"), {questionId});
    // An unknown id gives an empty list, the same result as a question without options.
    if (rows.empty()) return {};
    return parseAnswers(row_reader::optionalText(rows.front(), u"content"),
                        row_reader::text(rows.front(), u"rightanswer"), questionId);
  });
  auto answers = co_await readingAnswers;
  co_return answers;
}

QCoro::Task<QHash<QString, std::vector<Answer>>> AnswerServiceSqlite::getAnswersByQuestionIds(QStringList questionIds) {
  // Returns early, as there is nothing to look up and no placeholder to generate.
  if (questionIds.isEmpty()) co_return QHash<QString, std::vector<Answer>>{};
  auto readingAnswers = db_->run([questionIds](SqliteConnection& c) {
    auto stmt = c.prepare(QStringLiteral("SELECT id, content, rightanswer FROM Question WHERE id IN (") +
                          sqlPlaceholders(questionIds.size()) + QLatin1Char(')'));
    // SQLite numbers parameters from 1, so the id at index 0 is bound to parameter 1.
    for (qsizetype i = 0; i < questionIds.size(); ++i) stmt.bind(static_cast<int>(i) + 1, questionIds[i]);
    QHash<QString, std::vector<Answer>> byId;
    byId.reserve(questionIds.size());
    while (stmt.step()) {
      const QString id = sqlValueText(stmt.column(0));
      const SqlValue right = stmt.column(2);
      // A number or blob in rightanswer is refused instead of converted. Unlike malformed content,
      // this throws out of the loop and fails the whole batch.
      if (!isNull(right) && !std::holds_alternative<QString>(right)) {
        throw RowTypeError(QStringLiteral("rightanswer"), QStringLiteral("String?"), row_reader::typeName(right));
      }
      const QString rightanswer = isNull(right) ? QString() : std::get<QString>(right);
      // Content goes to the parser as UTF-8, without the QString conversion of the single lookup.
      // Ids with no row get no entry in the hash, and an id given twice still yields one row.
      byId.insert(id, parseAnswersUtf8(stmt.columnUtf8(1), rightanswer, id));
    }
    return byId;
  });
  auto result = co_await readingAnswers;
  co_return result;
}

}  // namespace pellbrook
