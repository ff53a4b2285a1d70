/*
 * Runs a question update against a scripted HTTP server and a real SQLite file, then checks the
 * result, the version sent and the rows left on disk. The fixture seeds the file before each test;
 * a test sets the reply with serve(), runs update(), and reads the file back through separate
 * read-only connections. serve() has to come first, because the service sends its request inside
 * update(). Expected values lean on the seeded rows, so a change to the seed moves many of them.
 */
#include "data/areas/question_update/question_update_service.h"

#include <gtest/gtest.h>

#include "data/areas/question_update/questions_api_service.h"
#include "data/sqlite/sqlite_connection.h"
#include "data/sqlite/sqlite_database.h"
#include "support/api_test_fixture.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

using test::ScriptedReply;

// The s1 question has rowVersion 5 while the s2 question has 99, so a version taken across all
// subjects would show up as 99. Columns such as bookurl, pid and parse hold recognisable values,
// so that an update which drops them is noticed.
const QString kBank = QStringLiteral(R"(
INSERT INTO Subject (id, name, orderNum) VALUES ('s1', '中级 软件设计师', 1), ('s2', '初级 程序员', 2);
INSERT INTO Chapter (id, name, subjectid, bookurl, orderNum, pid) VALUES ('c1', '旧章', 's1', 'book.pdf', 1, 'p0');
INSERT INTO KnowledgePoint (id, name, subjectid, chapterid, orderNum, pid) VALUES ('k1', '旧点', 's1', 'c1', 1, 'kp0');
INSERT INTO TestPaper (id, name, subjectid, year, score, passScore, duration, orderNum)
  VALUES ('t1', '旧卷', 's1', 2020, 75, 45, 150, 1);
INSERT INTO Question (id, title, content, type, parse, analysis, score, rightanswer, subjectid, rowVersion, orderNum, newest)
  VALUES ('q1', '旧题', '[]', 0, 'enc:p', '解析一', 1, 'B', 's1', 5, 1, 0),
         ('q0', '别科', '[]', 0, '', '', 1, 'A', 's2', 99, 1, 0);
)");

const QString kUpToDate = QStringLiteral("已经是最新版本");

class QuestionUpdateServiceTest : public test::ApiTestFixture {
 protected:
  // The order matters: the base class supplies the folder and the client, and the bank file must
  // exist with its rows before it is opened for writing.
  void SetUp() override {
    ApiTestFixture::SetUp();
    dbPath = dir.filePath(QStringLiteral("question.db"));
    test::writeQuestionBank(dbPath, kBank);
    db = test::waitFor(SqliteDatabase::open(dbPath, SqliteDatabase::Mode::ReadWrite));
    api = std::make_shared<QuestionsApiService>(*client);
  }
  void TearDown() override {
    // The database is closed while the base fixture, which supplied the folder it lives in, is
    // still up.
    db->close();
    ApiTestFixture::TearDown();
  }

  // The list endpoint answers with this body (sealed, as the server does).
  void serve(const Json& body, int status = 200) {
    // The handler runs when the request arrives, after serve() has returned, so it captures the
    // body and status by value. Tests call serve() repeatedly and count on the latest reply being
    // used.
    server->on(QStringLiteral("POST"), QStringLiteral("/v1/questions/list"), [body, status](const auto&) {
      ScriptedReply reply;
      reply.json = body;
      reply.status = status;
      return reply;
    });
  }
  // Each call builds a new service, so nothing kept in a service object can carry over to the next
  // update. waitFor() finishes before the local service is destroyed, so the running task does not
  // outlive it.
  QuestionUpdateResult update(const QString& subjectId = QStringLiteral("s1")) {
    QuestionUpdateService service(db, api);
    return test::waitFor(service.checkQuestionUpdate(subjectId));
  }
  // Gives the body of the latest list request as text, which makes a comparison cover the key
  // order as well as the values.
  QString sentVersion() {
    const auto sent = server->requests(QStringLiteral("/v1/questions/list"));
    return sent.isEmpty() ? QString() : QString::fromStdString(sent.last().body.dump());
  }
  // One row as "column=value" texts, in column order; empty when there is none.
  QStringList row(const QString& table, const QString& id, const QStringList& columns) {
    // A second connection sees what was committed to the file, not what the service's own
    // connection may still hold in an open transaction.
    SqliteConnection c(dbPath, SqliteConnection::Mode::ReadOnly);
    // SQL cannot bind table and column names, so these are put into the text and just the id is
    // bound. Pass fixed names here.
    const auto rows = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(columns.join(','), table), {id});
    QStringList out;
    if (rows.empty()) return out;
    // The SELECT lists the columns in the order given, so value i belongs to columns[i]. A
    // database null reads as "null" and an empty text as nothing after the equals sign, which
    // keeps the two apart.
    for (int i = 0; i < rows.front().size(); ++i) out << columns[i] + '=' + sqlValueText(rows.front().value(i));
    return out;
  }
  // Snapshot of the four tables that an update writes. Sorting by id makes two snapshots
  // comparable even if rows were rewritten in another order.
  QStringList wholeBank() {
    SqliteConnection c(dbPath, SqliteConnection::Mode::ReadOnly);
    QStringList out;
    for (const char* table : {"Chapter", "KnowledgePoint", "TestPaper", "Question"}) {
      for (const auto& r : c.query(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table))) out << r.toString();
    }
    return out;
  }

  QString dbPath;
  std::shared_ptr<SqliteDatabase> db;
  std::shared_ptr<QuestionsApiService> api;
};

TEST_F(QuestionUpdateServiceTest, RowsAreReplacedAndWhatTheServerLeavesOutIsKept) {
  // Mixes existing rows (c1, k1, t1, q1) with new ones (t2, q2). The existing ones arrive with
  // some columns missing, and q1 has an option without a key and one with an extra field.
  serve({{"code", 0}, {"msg", Json::parse(R"({
    "chapters": [{"id": "c1", "name": "新章", "subjectId": "s1", "order": 7}],
    "knowledgePoints": [{"id": "k1", "name": "新点", "order": 2}],
    "testpapers": [{"id": "t1", "name": "新卷", "subjectId": "s1", "order": 3},
                   {"id": "t2", "name": "2022上", "subjectId": "s1", "year": 2022, "bookUrl": "x"}],
    "questions": [{"id": "q1", "title": "新题", "lstAnswer": [{"key": "A", "name": "甲"}, {"name": "乙", "extra": 1}],
                   "type": 0, "rightAnswer": "A", "score": 2, "subjectId": "s1", "rowVersion": 9, "newwest": 1,
                   "order": 7, "chapterId": null},
                  {"id": "q2", "subjectId": "s1", "rowVersion": 10}]
  })")}});

  const QuestionUpdateResult result = update();
  // The version is the highest rowVersion among the subject's own questions, sent as text: 5 from
  // q1.
  EXPECT_EQ(sentVersion(), R"({"subjectId":"s1","lastClientRowVersion":"5"})");
  EXPECT_TRUE(result.success);
  EXPECT_FALSE(result.failed);
  // The reply carries six rows: one chapter, one knowledge point, two papers and two questions. A
  // count of every written row would give 6.
  EXPECT_EQ(result.count, 2) << "question rows only";
  EXPECT_EQ(result.message, "更新2道题");

  EXPECT_EQ(row("Chapter", "c1", {"name", "subjectid", "orderNum", "bookurl", "pid"}),
            (QStringList{"name=新章", "subjectid=s1", "orderNum=7", "bookurl=book.pdf", "pid=p0"}));
  // k1 arrives without a subject or chapter, and its chapterid stays c1.
  EXPECT_EQ(row("KnowledgePoint", "k1", {"name", "chapterid", "orderNum", "pid"}),
            (QStringList{"name=新点", "chapterid=c1", "orderNum=2", "pid=kp0"}));
  const QStringList paper{"name", "orderNum", "year", "score", "passScore", "duration"};
  EXPECT_EQ(row("TestPaper", "t1", paper),
            (QStringList{"name=新卷", "orderNum=3", "year=2020", "score=75", "passScore=45", "duration=150"}));
  // t2 did not exist, so the numbers missing from its row become 0, whereas t1 above keeps its old
  // 75, 45 and 150.
  EXPECT_EQ(row("TestPaper", "t2", paper),
            (QStringList{"name=2022上", "orderNum=0", "year=2022", "score=0", "passScore=0", "duration=0"}));
  const QStringList question{"title", "content", "type", "parse", "analysis", "rightanswer", "score",
                             "chapterid", "rowVersion", "newest", "orderNum"};
  // An option's "name" is stored as "content", a missing key becomes an empty text and "extra" is
  // dropped. The newest column is filled from the reply's "newwest" key. parse and analysis were
  // not sent and keep their old texts.
  EXPECT_EQ(row("Question", "q1", question),
            (QStringList{"title=新题", R"(content=[{"key":"A","content":"甲"},{"key":"","content":"乙"}])", "type=0",
                         "parse=enc:p", "analysis=解析一", "rightanswer=A", "score=2", "chapterid=null", "rowVersion=9",
                         "newest=1", "orderNum=7"}));
  // A key left out differs from a key sent as null: q2 has no chapterId and gets an empty text,
  // while q1's explicit null is stored as null.
  EXPECT_EQ(row("Question", "q2", question),
            (QStringList{"title=", "content=[]", "type=0", "parse=", "analysis=null", "rightanswer=", "score=0",
                         "chapterid=", "rowVersion=10", "newest=0", "orderNum=0"}))
      << "a new row starts from the defaults";

  // The highest version in s1 is now q2's 10, above q1's 9, so the second request has to send 10.
  serve({{"code", 0}, {"msg", "ok"}});
  EXPECT_EQ(update().message, kUpToDate);
  EXPECT_EQ(sentVersion(), R"({"subjectId":"s1","lastClientRowVersion":"10"})") << "derived from the rows again";
}

TEST_F(QuestionUpdateServiceTest, OneFailingStatementLeavesEveryTableUnchanged) {
  const QStringList before = wholeBank();
  // Chapters are written first; the nameless new paper then breaks the update.
  serve({{"code", 0}, {"msg", R"({"chapters": [{"id": "c1", "name": "新章"}, {"id": "c9", "name": "九", "subjectId": "s1"}],
        "testpapers": [{"id": "t3", "subjectId": "s1"}],
        "questions": [{"id": "q1", "title": "新题"}]})"}});
  // The sink shares ownership of the list, so the list lives as long as the sink that writes to
  // it.
  auto lines = std::make_shared<QStringList>();
  LogUtils::setSinkForTesting([lines](const QString& line) { *lines << line; });
  const QuestionUpdateResult result = update();
  // The sink is set through a static call and would go on receiving lines from later code, so it
  // is taken out before the checks.
  LogUtils::setSinkForTesting(nullptr);
  EXPECT_TRUE(lines->join('\n').contains("题库更新失败: ")) << lines->join('\n').toStdString();
  // The error names the paper's column, so the chapters had already been accepted, c1 without a
  // subject included. That makes the unchanged snapshot below a proof of rollback.
  EXPECT_TRUE(lines->join('\n').contains("TestPaper.name")) << "the existing chapter was updated without its subject";
  EXPECT_TRUE(result.failed);
  EXPECT_FALSE(result.success);
  EXPECT_TRUE(result.message.startsWith("获取题库失败: ")) << result.message.toStdString();
  // A failed update has no count at all. Zero is a valid count for a successful update that
  // brought no questions.
  EXPECT_EQ(result.count, std::nullopt);
  EXPECT_EQ(wholeBank(), before);
}

TEST_F(QuestionUpdateServiceTest, RepliesWithoutRowsMeanUpToDate) {
  const QStringList before = wholeBank();
  // msg may be an object, a JSON text, or a plain word such as "ok"; these replies hold no rows in
  // any of those forms.
  const std::vector<std::pair<const char*, Json>> replies{
      {"msg ok", {{"code", 0}, {"msg", "ok"}}},
      {"msg empty", {{"code", 0}, {"msg", ""}}},
      {"msg null", {{"code", 0}, {"msg", nullptr}}},
      {"no msg", {{"success", true}}},
      {"not an object", Json::array({1, 2})},
  };
  for (const auto& [name, body] : replies) {
    SCOPED_TRACE(name);
    serve(body);
    const QuestionUpdateResult result = update();
    // Up to date is a third outcome, with success and failed both false, so callers cannot treat
    // "not successful" as an error.
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(result.message, kUpToDate);
  }
  EXPECT_EQ(wholeBank(), before);
}

TEST_F(QuestionUpdateServiceTest, PayloadsThatAreNotRowObjectsFailWithoutWriting) {
  const QStringList before = wholeBank();
  // A msg text that parses to something other than an object, such as "42", is a failure, and so
  // is broken JSON. The plain "ok" and the empty text of the previous test are not.
  const std::vector<std::pair<const char*, Json>> replies{
      {"msg text of a list", {{"code", 0}, {"msg", "[1, 2]"}}},
      {"msg text of a number", {{"code", 0}, {"msg", "42"}}},
      {"msg a number", {{"code", 0}, {"msg", 42}}},
      {"msg broken JSON", {{"code", 0}, {"msg", "{\"questions\": ["}}},
      {"a list that is not a list", Json::parse(R"({"code": 0, "msg": {"questions": "q1"}})")},
      {"a row without id", Json::parse(R"({"code": 0, "msg": {"chapters": [{"name": "x", "subjectId": "s1"}]}})")},
      {"an object for a column", Json::parse(R"({"code": 0, "msg": {"questions": [{"id": "q1", "title": {"a": 1}}]}})")},
      {"options that are not a list", Json::parse(R"({"code": 0, "msg": {"questions": [{"id": "q1", "lstAnswer": "A"}]}})")},
      {"a row that is not an object", Json::parse(R"({"code": 0, "msg": {"knowledgePoints": ["k1"]}})")},
  };
  for (const auto& [name, body] : replies) {
    SCOPED_TRACE(name);
    serve(body);
    const QuestionUpdateResult result = update();
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(result.message.startsWith("获取题库失败: ")) << result.message.toStdString();
  }
  // With HTTP status 500 the user sees a fixed text, and the server's "boom" does not reach the
  // message.
  serve(Json{{"code", 500}, {"msg", "boom"}}, 500);
  EXPECT_EQ(update().message, "获取题库失败: 服务暂时不可用，请稍后重试");
  // One comparison after all the replies is enough, since a write by any of them would still be in
  // the tables.
  EXPECT_EQ(wholeBank(), before);
}

// Subject s3 has no questions in the seed, so its version falls back to "0". One written chapter
// is enough for success, although the question count stays 0.
TEST_F(QuestionUpdateServiceTest, ASubjectWithoutRowsAsksForAllAndChaptersAloneCountZero) {
  serve({{"code", 0}, {"msg", R"({"chapters": [{"id": "c5", "name": "第一章", "subjectId": "s3"}]})"}});
  const QuestionUpdateResult result = update(QStringLiteral("s3"));
  EXPECT_EQ(sentVersion(), R"({"subjectId":"s3","lastClientRowVersion":"0"})");
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.count, 0);
  EXPECT_EQ(result.message, "更新0道题");
  EXPECT_EQ(row("Chapter", "c5", {"name", "orderNum", "bookurl", "pid"}),
            (QStringList{"name=第一章", "orderNum=0", "bookurl=null", "pid=null"}));
}

}  // namespace
}  // namespace pellbrook
