/*
 * Serves the question bank update over two POST routes: one reports a subject's highest row
 * version, the other sends the questions above the version the client names. Questions come from
 * the server's seed bank, but a few per subject are given a version one above the bank's highest,
 * so that a client holding the whole bank still has something to fetch. Which questions those are
 * is chosen on the first request for the subject and saved in the state file; both routes read
 * that saved choice, so the version one announces is the version the other sends.
 */
#include "routes/questions_routes.h"

#include <QByteArray>

#include <optional>
#include <set>

#include "core/json/json_input.h"

namespace pellbrook::devserver {
namespace {

// How many questions of a subject the server holds in a newer revision.
constexpr int kRevisedPerSubject = 3;

std::string str(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The options or sub-questions of a question row as the update sends them:
// {key, name} per element.
Json answersOf(const Json& content) {
  // The column is tried as plain JSON text first and as Base64 of JSON second. Anything that
  // yields no array either way ends as an empty list, so one unreadable row does not stop the
  // update.
  std::optional<Json> list = tryParseJson(str(content), json_limits::kStored);
  if (!list || !list->is_array()) {
    // With the abort flag, invalid Base64 gives an empty byte array instead of a partly decoded
    // one, so half-read text never reaches the parser.
    const QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(str(content)),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    list = tryParseJson(decoded.toStdString(), json_limits::kStored);
  }
  Json answers = Json::array();
  if (!list || !list->is_array()) return answers;
  for (const Json& item : *list) {
    // Elements that are not objects are dropped, so the result can be shorter than the stored
    // list. What the row calls "content" goes out as "name".
    if (!item.is_object()) continue;
    answers.push_back(Json{{"key", item.value("key", "")}, {"name", item.value("content", "")}});
  }
  return answers;
}

// The revisions the server holds, fixed on its first start and kept in
// "questions.json": {subjectId: {"rowVersion", "ids"}}.
class QuestionsArea {
 public:
  explicit QuestionsArea(DevServer& server) : server_(server), file_(server.stateFile(QStringLiteral("questions"))) {}

  void install() {
    server_.route(QStringLiteral("POST"), QStringLiteral("/v1/questions/max-version"),
                  [this](const ServerRequest& request) { return maxVersion(request); });
    server_.route(QStringLiteral("POST"), QStringLiteral("/v1/questions/list"),
                  [this](const ServerRequest& request) { return list(request); });
  }

 private:
  // Returns the subject's saved revision, making it on the first call. The reference points into
  // the state file's data, so it must not be kept across a change to that data. Callers check that
  // the subject exists first, since any string passed here gets an entry.
  const Json& revisionOf(const std::string& subject) {
    Json& revisions = file_->data()["revisions"];
    if (!revisions.is_object()) revisions = Json::object();
    if (!revisions.contains(subject)) {
      const SeedBank& bank = server_.seedBank();
      // COALESCE turns the NULL that MAX gives for a subject without questions into 0. Such a
      // subject gets rowVersion 1 and no ids.
      const Json top = bank.rows("SELECT COALESCE(MAX(rowVersion), 0) AS top FROM Question WHERE subjectid = ?",
                                 {subject});
      Json ids = Json::array();
      // Picks the last questions in the subject's order, with the id deciding between equal
      // orderNum values so that the choice does not depend on the bank's row order.
      for (const Json& row : bank.rows("SELECT id FROM Question WHERE subjectid = ? ORDER BY orderNum DESC, id DESC "
                                       "LIMIT ?",
                                       {subject, kRevisedPerSubject})) {
        ids.push_back(row["id"]);
      }
      // One above the highest stored version: if the bank's top is 41, the revised questions
      // become 42 and a client at 41 is offered just those.
      revisions[subject] = Json{{"rowVersion", top[0]["top"].get<qint64>() + 1}, {"ids", ids}};
      // Saved at once, so a restart keeps the same ids and version; a new choice would go unseen
      // by clients that already hold this version.
      file_->save();
    }
    return revisions[subject];
  }

  // The subject's highest row version on the server, or none when the bank
  // does not hold the subject.
  std::optional<qint64> serverMaxVersion(const std::string& subject) {
    // The existence check comes before revisionOf(), which would otherwise write an entry to the
    // state file for an unknown subject.
    if (server_.seedBank().rows("SELECT 1 FROM Subject WHERE id = ?", {subject}).empty()) return std::nullopt;
    return revisionOf(subject)["rowVersion"].get<qint64>();
  }

  ServerReply maxVersion(const ServerRequest& request) {
    const std::string subject = request.text("subjectId").trimmed().toStdString();
    if (subject.empty()) return ServerReply::refuse(QStringLiteral("缺少科目参数"));
    const auto top = serverMaxVersion(subject);
    // An unknown subject is answered with 0 and not refused, which tells the client that there is
    // nothing to fetch.
    return ServerReply::ok(Json{{"questionMaxDate", top.value_or(0)}});
  }

  ServerReply list(const ServerRequest& request) {
    const std::string subject = request.text("subjectId").trimmed().toStdString();
    if (subject.empty()) return ServerReply::refuse(QStringLiteral("缺少科目参数"));
    bool valid = false;
    const Json& sent = request.body.is_object() ? request.body.value("lastClientRowVersion", Json()) : Json();
    // A JSON integer in the body is used directly; any other form goes through the text parameter
    // and must parse as a whole number. `valid` is set just on that second path, which is why the
    // check below looks at both.
    const qint64 after = sent.is_number_integer() ? sent.get<qint64>() : request.text("lastClientRowVersion").toLongLong(&valid);
    if (!sent.is_number_integer() && !valid) return ServerReply::refuse(QStringLiteral("版本参数错误"));
    // With a top version of 42, a client at 41 goes on to the update and a client at 42 stops
    // here. An unknown subject stops here too, with the same plain reply.
    if (!serverMaxVersion(subject) || after >= *serverMaxVersion(subject)) {
      return ServerReply::ok();  // "msg" "ok": nothing newer
    }
    // The four keys are present in every update. For a client that already has rows, the three
    // catalogue arrays stay empty.
    Json payload = {{"chapters", Json::array()},
                    {"knowledgePoints", Json::array()},
                    {"testpapers", Json::array()},
                    {"questions", questionsAfter(subject, after)}};
    // A client without rows of the subject gets its catalogue as well.
    if (after <= 0) addCatalogue(subject, payload);
    server_.log(QStringLiteral("题库更新 %1: %2 道题 (客户端版本 %3)")
                    .arg(QString::fromStdString(subject))
                    .arg(payload["questions"].size())
                    .arg(after));
    // The update travels as JSON text in "msg".
    ServerReply reply;
    // "msg" holds a string, not an object, so a client has to parse the reply and then parse "msg"
    // again.
    reply.json = Json{{"code", 0}, {"msg", payload.dump()}};
    return reply;
  }

  // Goes through all questions of the subject and filters here instead of in SQL, because the
  // version that counts for a revised question is the one in the state file, not the one in the
  // bank.
  Json questionsAfter(const std::string& subject, qint64 after) {
    const Json& revision = revisionOf(subject);
    std::set<std::string> revised;
    for (const Json& id : revision["ids"]) revised.insert(str(id));
    const qint64 revisedVersion = revision["rowVersion"].get<qint64>();
    Json questions = Json::array();
    for (const Json& row : server_.seedBank().rows(
             "SELECT id, title, content, type, parse, rightanswer, score, subjectid, knowledgepointid, knowledgepoint, "
             "testpaperid, testpaper, chapterid, chapter, orderNum, rowVersion, newest FROM Question "
             "WHERE subjectid = ? ORDER BY orderNum, id",
             {subject})) {
      const bool isRevised = revised.count(str(row["id"])) > 0;
      // A version that is not an integer, such as NULL, counts as 0 and so is not newer than a
      // client at 0.
      const qint64 seedVersion = row["rowVersion"].is_number_integer() ? row["rowVersion"].get<qint64>() : 0;
      const qint64 rowVersion = isRevised ? revisedVersion : seedVersion;
      // Take a bank topping out at 41 with revisions at 42. A client at 41 gets just the revised
      // rows, and a client at 0 gets each row with a version of 1 or more.
      if (rowVersion <= after) continue;
      // The keys are the names on the wire and differ from the columns in places, such as "order"
      // for orderNum. A revised question goes out with "newwest" set to 1 whatever the bank
      // stores.
      questions.push_back(Json{{"id", row["id"]},
                               {"title", row["title"]},
                               {"lstAnswer", answersOf(row["content"])},
                               {"type", row["type"]},
                               {"parse", row["parse"]},
                               {"rightAnswer", row["rightanswer"]},
                               {"score", row["score"]},
                               {"subjectId", row["subjectid"]},
                               {"knowledgePointId", row["knowledgepointid"]},
                               {"knowledgePoint", row["knowledgepoint"]},
                               {"testpaperId", row["testpaperid"]},
                               {"testpaper", row["testpaper"]},
                               {"chapterId", row["chapterid"]},
                               {"chapter", row["chapter"]},
                               {"order", row["orderNum"]},
                               {"rowVersion", rowVersion},
                               {"newwest", isRevised ? Json(1) : row["newest"]}});
    }
    return questions;
  }

  // Appends to the three arrays that list() put into the payload. The rows come straight from the
  // bank, as revisions touch questions alone.
  void addCatalogue(const std::string& subject, Json& payload) {
    const SeedBank& bank = server_.seedBank();
    for (const Json& row : bank.rows("SELECT id, name, subjectid, orderNum, bookurl FROM Chapter WHERE subjectid = ? "
                                     "ORDER BY orderNum, id",
                                     {subject})) {
      payload["chapters"].push_back(Json{{"id", row["id"]}, {"name", row["name"]}, {"subjectId", row["subjectid"]},
                                         {"order", row["orderNum"]}, {"bookUrl", row["bookurl"]}});
    }
    for (const Json& row : bank.rows("SELECT id, name, subjectid, orderNum FROM KnowledgePoint WHERE subjectid = ? "
                                     "ORDER BY orderNum, id",
                                     {subject})) {
      payload["knowledgePoints"].push_back(
          Json{{"id", row["id"]}, {"name", row["name"]}, {"subjectId", row["subjectid"]}, {"order", row["orderNum"]}});
    }
    for (const Json& row : bank.rows("SELECT id, name, subjectid, orderNum, year, score, passScore, duration "
                                     "FROM TestPaper WHERE subjectid = ? ORDER BY orderNum, id",
                                     {subject})) {
      payload["testpapers"].push_back(Json{{"id", row["id"]},
                                           {"name", row["name"]},
                                           {"subjectId", row["subjectid"]},
                                           {"order", row["orderNum"]},
                                           {"year", row["year"]},
                                           {"score", row["score"]},
                                           {"passScore", row["passScore"]},
                                           {"duration", row["duration"]}});
    }
  }

  DevServer& server_;
  std::unique_ptr<StateFile> file_;
};

}  // namespace

void installQuestionsRoutes(DevServer& server) {
  // The server takes ownership before the routes are installed. The handlers capture the area's
  // `this`, so it has to live as long as they can be called.
  server.keep(std::make_unique<QuestionsArea>(server)).install();
}

}  // namespace pellbrook::devserver
