/*
 * Scripts the practice endpoints on the test server and builds the databases and container that a
 * practice session runs on. The route handlers read the PracticeServer's fields when a request
 * arrives, so a test can change a switch, a delay or a reply between two requests. They also
 * record what arrived, and tests check those records. SetUp brings up the server, then the two
 * databases, and last the container, which shares the database handles and calls the API through
 * the fixture's client.
 */
#include "support/practice_session_fixture.h"

#include <QTest>

#include <sqlite3.h>

#include "core/json/json_input.h"
#include "support/api_service.h"
#include "data/areas/favorites/favorites_service.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/areas/attempts/answer_outbox.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"

namespace pellbrook::test {
namespace {

// SQLite calls this when a statement starts to run, so a prepared statement executed twice counts
// twice. The counter is atomic because the connection may work on another thread than the test
// that reads it.
int countStatements(unsigned, void* counter, void*, void*) {
  ++*static_cast<std::atomic<int>*>(counter);
  return 0;
}

}  // namespace

// The refusal sits in the JSON body as code 1 with a message and the HTTP status is left alone,
// unlike unavailable(), which fails with status 503.
ScriptedReply refused(const char* msg) {
  ScriptedReply r;
  r.json = Json{{"code", 1}, {"msg", msg}};
  return r;
}

ScriptedReply unavailable() { return ScriptedReply::plain(Json{{"error", "down"}}, 503); }

QStringList idsOf(const PracticeSessionState& s) {
  QStringList ids;
  for (const auto& q : s.questions) ids << q.question.id();
  return ids;
}

// The handlers capture `this`, so the object must stay alive at the same address for as long as
// the server can receive requests.
PracticeServer::PracticeServer(TestApiServer& s) : server(s), comments(s) {
  server.on("POST", "/v1/exams/exam/create", [this](const RecordedRequest& r) {
    if (offline) return unavailable();
    exams.insert(toQString(r.body["examId"].get<std::string>()), r.body);
    return ScriptedReply::ok(Json::object());
  });
  server.on("POST", "/v1/answers", [this](const RecordedRequest& r) {
    if (offline) return unavailable();
    if (refuseAnswers) return refused("答题记录不完整");
    const QString examId = toQString(r.body.value("examId", std::string()));
    // An answer that arrives before its exam has been created is refused, so the order in which
    // the client sends the two matters here.
    if (!exams.contains(examId)) return refused("练题记录不存在");
    const QString id = toQString(r.body["id"].get<std::string>());
    // A resent answer is accepted again but listed once, at the place of its first arrival.
    if (!answerIds.contains(id)) answerIds << id;
    // The answer is already recorded when the delay begins, so a test can see it in answerIds
    // while the client still waits for the reply.
    return ScriptedReply::ok(Json::object()).delayed(answerDelayMs);
  });
  server.on("POST", "/v1/exams/update-progress", [this](const RecordedRequest& r) {
    if (offline) return unavailable();
    // doSeri is JSON text inside the JSON body and needs a second parse. Text holding currentIndex
    // 3 appends 3; text that does not parse, is not an object or lacks the key appends -1, so each
    // save that gets this far still leaves one entry.
    const auto doSeri = tryParseJson(r.body.value("doSeri", std::string("{}")), json_limits::kRequestBody);
    savedPositions << (doSeri && doSeri->is_object() ? doSeri->value("currentIndex", -1) : -1);
    return ScriptedReply::ok(Json::object()).delayed(progressDelayMs);
  });
  server.on("POST", "/v1/user/clear-state", [](const RecordedRequest&) { return ScriptedReply::ok(Json::object()); });
  server.on("GET", "/v1/favorites/list/s1", [this](const RecordedRequest&) {
    Json ids = Json::array();
    for (const auto& id : favorites) ids.push_back(toStd(id));
    return ScriptedReply::ok(Json{{"questionIds", ids}});
  });
  server.on("POST", "/v1/favorites/toggle", [this](const RecordedRequest& r) {
    if (offline) return unavailable();
    const QString id = toQString(r.body["questionId"].get<std::string>());
    // The new state is worked out before the set changes: toggling q1 twice from empty replies
    // true, then false. Only the reply is delayed, not the change.
    const bool on = !favorites.contains(id);
    if (on) favorites.insert(id);
    else favorites.remove(id);
    return ScriptedReply::ok(Json{{"isFavorited", on}}).delayed(favoriteDelayMs);
  });
  server.on("POST", "/v1/daily-practice/complete", [this](const RecordedRequest&) {
    ScriptedReply r;
    r.json = dailyReply;
    return r.delayed(dailyDelayMs);
  });
}

// Registers one exam id, so call it for each id a test resumes. The ids all share detailReply,
// which goes out as it stands and must therefore hold the whole reply body.
void PracticeServer::serveDetail(const QString& examId) {
  server.on("GET", "/v1/exams/detail-optimized/" + examId, [this](const RecordedRequest&) {
    if (offline) return unavailable();
    ScriptedReply r;
    r.json = detailReply;
    return r;
  });
}

void PracticeSessionFixture::SetUp() {
  ApiTestFixture::SetUp();
  storeTokens(server->issueTokens(), true);
  practice = std::make_unique<PracticeServer>(*server);
  const QString bank = dir.filePath(QStringLiteral("question.db"));
  // q1 to q3 belong to chapter c1, q4 and q5 to c2. Knowledge points and papers split elsewhere:
  // q1 and q2 have k1 and p1, the rest k2 and p2. q2 has two right letters and q3 has none, so
  // changing a row shifts the counts that tests expect.
  writeQuestionBank(bank, QStringLiteral(R"SQL(
    INSERT INTO Question (id, title, content, type, rightanswer, knowledgepointid, chapterid, testpaperid, subjectid, orderNum) VALUES
      ('q1', '一', '[{"key":"A","content":"甲"},{"key":"B","content":"乙"}]', 0, 'B', 'k1', 'c1', 'p1', 's1', 1),
      ('q2', '二', '[{"key":"A","content":"甲"},{"key":"B","content":"乙"},{"key":"C","content":"丙"}]', 0, 'AC', 'k1', 'c1', 'p1', 's1', 2),
      ('q3', '三', '[{"key":"问题1","content":"说明"}]', 2, '', 'k2', 'c1', 'p2', 's1', 3),
      ('q4', '四', '[{"key":"A","content":"甲"}]', 0, 'A', 'k2', 'c2', 'p2', 's1', 4),
      ('q5', '五', '[{"key":"A","content":"甲"}]', 0, 'A', 'k2', 'c2', 'p2', 's1', 5);
  )SQL"));
  questionDb = test::waitFor(SqliteDatabase::open(bank, SqliteDatabase::Mode::ReadWrite));
  userDb = test::waitFor(SqliteDatabase::open(dir.filePath(QStringLiteral("user_data.db")),
                                              SqliteDatabase::Mode::ReadWriteCreate,
                                              UserDatabaseBootstrap::prepareSchema));
  // Tracing starts after both databases are open, so the statements that prepare the user schema
  // are not counted. SQLite keeps the raw counter pointers, so the connections must not outlive
  // the fixture.
  for (auto* db : {&questionDb, &userDb}) {
    auto* counter = db == &questionDb ? &questionQueries : &userQueries;
    test::waitFor((*db)->run([counter](SqliteConnection& c) {
      sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, countStatements, counter);
    }));
  }
  container = makeContainer();
}

// The factories keep the raw client pointer, so the client must outlive every container built from
// these overrides. The databases are shared with the container instead.
std::vector<state::Override> practiceServiceOverrides(ApiClient* c, std::shared_ptr<SqliteDatabase> questionDb,
                                                      std::shared_ptr<SqliteDatabase> userDb) {
  return {
      state::overrideWithValue(sqliteProvider, std::move(questionDb)),
      state::overrideWithValue(userSqliteProvider, std::move(userDb)),
      examApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<ExamApiService>(*c); }),
      answerApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<AnswerApiService>(*c); }),
      userApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<UserApiService>(*c); }),
      favoriteApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<FavoriteApiService>(*c); }),
      commentApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<CommentApiService>(*c); }),
      dailyPracticeApiServiceProvider.overrideWith(
          [c](state::Ref&) { return std::make_shared<DailyPracticeApiService>(*c); }),
  };
}

std::unique_ptr<state::Container> PracticeSessionFixture::makeContainer(std::vector<state::Override> extra) {
  std::vector<state::Override> overrides = practiceServiceOverrides(client.get(), questionDb, userDb);
  for (auto& o : extra) overrides.push_back(std::move(o));
  return std::make_unique<state::Container>(std::move(overrides));
}

}  // namespace pellbrook::test
