/*
 * Brings the local question bank up to date with the server for one subject. The highest stored
 * row version is sent along, the reply is unpacked and converted to rows by tables of column
 * rules, and the rows are written in one transaction. Conversion finishes before writing starts,
 * so a malformed reply changes nothing. The stored questions themselves mark how far the update
 * has come, with no separate version record here. Failures along the way end as a result with a
 * message and not as an exception.
 */
#include "data/areas/question_update/question_update_service.h"

#include <QStringList>

#include <limits>

#include "core/errors/app_error.h"
#include "core/json/json_input.h"
#include "data/areas/question_update/questions_api_service.h"
#include "data/storage/provider_await.h"
#include "data/storage/sqlite_provider.h"
#include "data/sqlite/sqlite_database.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

const QString kUpToDate = QStringLiteral("已经是最新版本");

// How one column is filled from a server row.
struct ColumnRule {
  const char* column;
  const char* key;
  // Used when a new row is inserted. An update skips columns that were not sent, so this default
  // does not overwrite a stored value.
  SqlValue whenAbsent;
};

const SqlValue kNull{};
const SqlValue kZero{qint64(0)};
const SqlValue kEmpty{QString()};

const std::vector<ColumnRule>& chapterRules() {
  // The id rule must come first in each of these tables: renameRow checks the front column for
  // presence, and upsert takes it as the key.
  static const std::vector<ColumnRule> rules{{"id", "id", kNull},
                                             {"name", "name", kNull},
                                             {"subjectid", "subjectId", kNull},
                                             {"orderNum", "order", kZero},
                                             {"bookurl", "bookUrl", kNull}};
  return rules;
}

const std::vector<ColumnRule>& knowledgePointRules() {
  static const std::vector<ColumnRule> rules{
      {"id", "id", kNull}, {"name", "name", kNull}, {"subjectid", "subjectId", kNull}, {"orderNum", "order", kZero}};
  return rules;
}

const std::vector<ColumnRule>& testPaperRules() {
  static const std::vector<ColumnRule> rules{{"id", "id", kNull},
                                             {"name", "name", kNull},
                                             {"subjectid", "subjectId", kNull},
                                             {"orderNum", "order", kZero},
                                             {"year", "year", kZero},
                                             {"score", "score", kZero},
                                             {"passScore", "passScore", kZero},
                                             {"duration", "duration", kZero}};
  return rules;
}

// `content` comes from "lstAnswer" and is handled on its own (see questionRow).
const std::vector<ColumnRule>& questionRules() {
  // Absent texts become empty here where the catalogue tables use null, and absent options become
  // an empty JSON array.
  static const std::vector<ColumnRule> rules{{"id", "id", kNull},
                                             {"title", "title", kEmpty},
                                             {"content", "lstAnswer", SqlValue(QStringLiteral("[]"))},
                                             {"type", "type", kZero},
                                             {"parse", "parse", kEmpty},
                                             {"rightanswer", "rightAnswer", kEmpty},
                                             {"score", "score", kZero},
                                             {"subjectid", "subjectId", kEmpty},
                                             {"knowledgepointid", "knowledgePointId", kEmpty},
                                             {"knowledgepoint", "knowledgePoint", kEmpty},
                                             {"testpaperid", "testpaperId", kEmpty},
                                             {"testpaper", "testpaper", kEmpty},
                                             {"chapterid", "chapterId", kEmpty},
                                             {"chapter", "chapter", kEmpty},
                                             {"orderNum", "order", kZero},
                                             {"rowVersion", "rowVersion", kZero},
                                             {"newest", "newwest", kZero}};
  return rules;
}

[[noreturn]] void wrongKind(const char* what) {
  throw ServiceError(QStringLiteral("题库数据格式错误: ") + QString::fromLatin1(what));
}

// A present JSON value as SQLite stores it: numbers stay numbers, texts texts.
SqlValue sqlValueOf(const Json& value, const char* key) {
  switch (value.type()) {
    case Json::value_t::string: return QString::fromStdString(value.get<std::string>());
    case Json::value_t::number_integer: return qint64(value.get<std::int64_t>());
    // SQLite integers are signed 64-bit. 9223372036854775807 still fits, while 9223372036854775808
    // is stored as a double and may lose exact digits when larger.
    case Json::value_t::number_unsigned: {
      const auto n = value.get<std::uint64_t>();
      if (n > std::uint64_t(std::numeric_limits<qint64>::max())) return double(n);
      return qint64(n);
    }
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::boolean: return qint64(value.get<bool>() ? 1 : 0);
    // Arrays and objects have no column form and abort the update. Null does not get here from
    // renameRow, since present filters it out.
    default: wrongKind(key);
  }
}

// Treats an explicit null like a missing key, so a null from the server does not clear a column
// that is already filled.
const Json* present(const Json& row, const char* key) {
  const auto it = row.find(key);
  return it == row.end() || it->is_null() ? nullptr : &*it;
}

// The options as stored: [{key, content}] from the server's [{key, name}].
QString optionsText(const Json& options) {
  if (!options.is_array()) wrongKind("lstAnswer");
  Json out = Json::array();
  for (const Json& option : options) {
    if (!option.is_object()) wrongKind("lstAnswer");
    const Json* key = present(option, "key");
    const Json* name = present(option, "name");
    // The option {key: "A", name: "Yes"} is stored as {key: "A", content: "Yes"}. A missing part
    // becomes an empty text, and values are copied without checking their type.
    out.push_back(Json{{"key", key ? *key : Json("")}, {"content", name ? *name : Json("")}});
  }
  return QString::fromStdString(out.dump());
}

// Builds one column per rule, in rule order, whether or not the server sent it. The sent flag
// records the difference for upsert.
QuestionUpdateRow renameRow(const Json& row, const std::vector<ColumnRule>& rules, const char* list) {
  if (!row.is_object()) wrongKind(list);
  QuestionUpdateRow out;
  out.reserve(rules.size());
  for (const ColumnRule& rule : rules) {
    QuestionUpdateColumn column{QString::fromLatin1(rule.column), rule.whenAbsent, false};
    if (const Json* value = present(row, rule.key)) {
      // The options arrive as an array, which sqlValueOf would reject, so this column is turned
      // into JSON text first.
      column.value = column.name == QLatin1String("content") ? SqlValue(optionsText(*value))
                                                               : sqlValueOf(*value, rule.key);
      column.sent = true;
    }
    out.push_back(std::move(column));
  }
  // Without an id the row could be neither matched nor inserted under its key. The exception stops
  // the whole conversion, not just this row.
  if (!out.front().sent) throw ServiceError(QStringLiteral("题库数据缺少编号"));
  return out;
}

std::vector<QuestionUpdateRow> renameList(const Json& payload, const char* list, const std::vector<ColumnRule>& rules) {
  std::vector<QuestionUpdateRow> rows;
  const Json* items = present(payload, list);
  // A missing list means no changes of that kind, whereas a list of another type is an error.
  if (!items) return rows;
  if (!items->is_array()) wrongKind(list);
  rows.reserve(items->size());
  for (const Json& item : *items) rows.push_back(renameRow(item, rules, list));
  return rows;
}

// An existing row (same id) takes only the columns sent; a new row takes every
// column. Updating first keeps the row's NOT NULL columns out of the way when
// the server leaves them out.
void upsert(SqliteConnection& c, const QString& table, const QuestionUpdateRow& row) {
  const SqlValue& id = row.front().value;
  QStringList sets;
  std::vector<SqlValue> values;
  for (const auto& column : row) {
    // The id is the search key and is not rewritten. For a chapter sent with only id and name this
    // leaves a single "name = ?".
    if (!column.sent || column.name == QLatin1String("id")) continue;
    sets << column.name + QStringLiteral(" = ?");
    values.push_back(column.value);
  }
  bool exists = false;
  // A row with nothing but an id would give an UPDATE with an empty SET list, which is not valid
  // SQL, so its existence is looked up instead.
  if (sets.isEmpty()) {
    exists = !c.query(QStringLiteral("SELECT 1 FROM %1 WHERE id = ? LIMIT 1").arg(table), {id}).empty();
  } else {
    // Added last because the WHERE placeholder follows those of the SET list.
    values.push_back(id);
    // SQLite counts a matched row as changed even if the new values equal the old, so zero means
    // that the id is not there yet.
    exists = c.execute(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table, sets.join(QStringLiteral(", "))),
                       values) > 0;
  }
  if (exists) return;

  // Here the defaults come in: a new chapter sent with only id and name gets a null subjectid,
  // orderNum 0 and a null bookurl.
  QStringList names;
  std::vector<SqlValue> all;
  all.reserve(row.size());
  for (const auto& column : row) {
    names << column.name;
    all.push_back(column.value);
  }
  c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, names.join(QStringLiteral(", ")), sqlPlaceholders(qsizetype(all.size()))),
            all);
}

// Holds its own shares of the database and the API and uses static helpers, so it needs no living
// QuestionUpdateService while suspended.
QCoro::Task<QuestionUpdateResult> runUpdate(std::shared_ptr<SqliteDatabase> db,
                                            std::shared_ptr<QuestionsApiService> api, QString subjectId) {
  try {
    auto pendingVersion = QuestionUpdateService::lastRowVersion(db, subjectId);
    const QString lastVersion = co_await pendingVersion;
    auto pendingReply = api->getUpdate(lastVersion, subjectId);
    const ApiResponse reply = co_await pendingReply;
    const auto payload = QuestionUpdateService::updatePayload(reply.data);
    // Being up to date sets neither success nor failed, which leaves callers three outcomes to
    // tell apart.
    if (!payload) co_return QuestionUpdateResult{.message = kUpToDate, .count = std::nullopt};
    QuestionUpdateRows rows = QuestionUpdateService::processData(*payload);
    // rows is moved away here, so the count has to come from the write's result.
    auto pendingWrite = QuestionUpdateService::batchWrite(db, std::move(rows));
    const qint64 count = co_await pendingWrite;
    co_return QuestionUpdateResult{
        .success = true, .message = QStringLiteral("更新%1道题").arg(count), .count = count};
  } catch (const std::exception& error) {
    LogUtils::log(QStringLiteral("题库更新失败: ") + errorText(error));
    co_return QuestionUpdateResult{
        .failed = true, .message = QStringLiteral("获取题库失败: ") + friendlyErrorMessage(error), .count = std::nullopt};
  }
}

}  // namespace

QuestionUpdateService::QuestionUpdateService(std::shared_ptr<SqliteDatabase> db,
                                             std::shared_ptr<QuestionsApiService> api)
    : db_(std::move(db)), api_(std::move(api)) {}

QCoro::Task<QuestionUpdateResult> QuestionUpdateService::checkQuestionUpdate(QString subjectId) {
  // The update finishes even when its page (and this service) goes away first.
  return runUpdate(db_, api_, std::move(subjectId));
}

QCoro::Task<QString> QuestionUpdateService::lastRowVersion(std::shared_ptr<SqliteDatabase> db, QString subjectId) {
  auto pending = db->run([subjectId](SqliteConnection& c) {
    // MAX without matching rows still yields one row, holding null. That case becomes "0", the
    // starting version for a subject with no questions stored.
    const SqlRows rows =
        c.query(QStringLiteral("SELECT MAX(rowVersion) as maxVersion FROM Question WHERE subjectid = ?"), {subjectId});
    const SqlValue* value = rows.empty() ? nullptr : rows.front().find(u"maxVersion");
    return !value || isNull(*value) ? QStringLiteral("0") : sqlValueText(*value);
  });
  QString version = co_await pending;
  co_return version;
}

// The update may arrive in msg as an object or as a text containing one. An empty text, "ok", a
// missing msg or a reply that is not an object yields nullopt, which runUpdate reports as up to
// date.
std::optional<Json> QuestionUpdateService::updatePayload(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  const Json* msg = present(reply, "msg");
  if (!msg) return std::nullopt;
  if (msg->is_object()) return *msg;
  if (!msg->is_string()) wrongKind("msg");
  const std::string text = msg->get<std::string>();
  if (text.empty() || text == "ok") return std::nullopt;
  auto decoded = tryParseJson(text, json_limits::kReply);
  // Any other text must parse to an object; a plain sentence in msg is thus an error and not taken
  // for "no update".
  if (!decoded || !decoded->is_object()) wrongKind("msg");
  return decoded;
}

// Converts the four lists completely in memory, so that a bad row in the last one is found before
// the first is written.
QuestionUpdateRows QuestionUpdateService::processData(const Json& payload) {
  if (!payload.is_object()) wrongKind("msg");
  return QuestionUpdateRows{
      .chapters = renameList(payload, "chapters", chapterRules()),
      .knowledgePoints = renameList(payload, "knowledgePoints", knowledgePointRules()),
      .testPapers = renameList(payload, "testpapers", testPaperRules()),
      .questions = renameList(payload, "questions", questionRules()),
  };
}

QCoro::Task<qint64> QuestionUpdateService::batchWrite(std::shared_ptr<SqliteDatabase> db, QuestionUpdateRows rows) {
  // One transaction covers the four tables. The next check starts from the highest stored question
  // version, so questions committed without their chapters or papers could leave those behind for
  // good. The lambda owns the rows it writes.
  auto pending = db->transaction([rows = std::move(rows)](SqliteConnection& c) {
    for (const auto& row : rows.chapters) upsert(c, QStringLiteral("Chapter"), row);
    for (const auto& row : rows.knowledgePoints) upsert(c, QStringLiteral("KnowledgePoint"), row);
    for (const auto& row : rows.testPapers) upsert(c, QStringLiteral("TestPaper"), row);
    for (const auto& row : rows.questions) upsert(c, QStringLiteral("Question"), row);
    // Counts question rows received, new and updated alike, and leaves out the catalogue rows: two
    // chapters and three questions report 3.
    return qint64(rows.questions.size());
  });
  const qint64 count = co_await pending;
  co_return count;
}

namespace {

// Takes a shared Ref by value because it is used again after the await, when a plain reference
// might no longer be valid.
QCoro::Task<std::shared_ptr<QuestionUpdateService>> makeQuestionUpdateService(std::shared_ptr<state::Ref> ref) {
  auto opening = watchFuture(ref, sqliteProvider);
  DatabaseHandle db = co_await opening;
  co_return std::make_shared<QuestionUpdateService>(db, ref->watch(questionsApiServiceProvider));
}

}  // namespace

const state::FutureProvider<std::shared_ptr<QuestionUpdateService>> questionUpdateServiceProvider(
    [](state::Ref& ref) { return makeQuestionUpdateService(ref.shared()); },
    QStringLiteral("questionUpdateServiceProvider"));

}  // namespace pellbrook
