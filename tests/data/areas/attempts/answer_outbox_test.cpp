#include <gtest/gtest.h>

#include <QTcpServer>

#include <deque>
#include <functional>
#include <stdexcept>

#include "core/async/one_shot.h"
#include "data/areas/attempts/answer_api_service.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/areas/attempts/answer_outbox.h"
#include "data/sqlite/sqlite_database.h"
#include "support/api_test_fixture.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"

using namespace pellbrook;

namespace {

// What the server does with one delivery attempt.
enum class Outcome { Accept, Refuse, Unreachable };

class AnswerOutboxTest : public ::testing::Test {
 protected:
  void SetUp() override { db = openDb(QStringLiteral("user.db")); }

  std::shared_ptr<SqliteDatabase> openDb(const QString& name) {
    return test::waitFor(SqliteDatabase::open(folder.path(name),
                                              SqliteDatabase::Mode::ReadWriteCreate, UserDatabaseBootstrap::prepareSchema));
  }

  // Each send takes the next scripted outcome (accept once the script is used up)
  // and records the item id it carried.
  std::shared_ptr<AnswerOutbox> openOutbox() {
    AnswerOutbox::Sender sender = [this](AnswerOutbox::Kind, Json body) -> QCoro::Task<ApiResponse> {
      sent.push_back(QString::fromStdString(body.value("id", std::string())));
      const Outcome outcome = script.empty() ? Outcome::Accept : script.front();
      if (!script.empty()) script.pop_front();
      if (outcome == Outcome::Unreachable) throw std::runtime_error("connection refused");
      ApiResponse reply;
      reply.statusCode = 200;
      reply.data = Json{{"success", outcome == Outcome::Accept}, {"msg", outcome == Outcome::Accept ? "" : "记录不存在"}};
      co_return reply;
    };
    // A copy: `co_return` of a member would move it out.
    AnswerOutbox::Owner owner = [this]() -> QCoro::Task<QString> { co_return QString(signedIn); };
    auto box = test::waitFor(AnswerOutbox::open(db, std::move(sender), std::move(owner)));
    box->setRetryInterval(0);
    return box;
  }

  void keep(AnswerOutbox& box, const QString& id) {
    test::waitFor(box.enqueue(AnswerOutbox::Kind::Answer, QStringLiteral("exam-1"), id, Json{{"id", id.toStdString()}}));
  }

  QStringList waitingIds(AnswerOutbox& box) {
    QStringList ids;
    for (const auto& e : test::waitFor(box.entries())) ids << e.itemId;
    return ids;
  }

  test::DataFolderFixture folder;
  std::shared_ptr<SqliteDatabase> db;
  std::deque<Outcome> script;
  QStringList sent;
  QString signedIn = QStringLiteral("user-a");
};

// A refusal counts against the entry; an unreachable server never does, so a
// long time offline cannot cost an answer.
TEST_F(AnswerOutboxTest, OnlyRepeatedRefusalsSetAnEntryAside) {
  struct Case {
    const char* name;
    std::vector<Outcome> first;  // the outcomes for entry "a", one per flush
    QStringList waitingAfter;
    int flushes;
  };
  const std::vector<Case> cases{
      {"refused every time", {Outcome::Refuse, Outcome::Refuse, Outcome::Refuse}, {}, 3},
      {"refused twice, then accepted", {Outcome::Refuse, Outcome::Refuse, Outcome::Accept}, {}, 3},
      {"unreachable every time", {Outcome::Unreachable, Outcome::Unreachable, Outcome::Unreachable}, {"a", "b"}, 3},
      {"refused twice, then unreachable",
       {Outcome::Refuse, Outcome::Refuse, Outcome::Unreachable, Outcome::Unreachable},
       {"a", "b"},
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db = openDb(QString::fromLatin1(c.name) + QStringLiteral(".db"));
    auto box = openOutbox();
    keep(*box, QStringLiteral("a"));
    keep(*box, QStringLiteral("b"));
    script.assign(c.first.begin(), c.first.end());
    sent.clear();
    for (int i = 0; i < c.flushes; ++i) test::waitFor(box->flush());
    EXPECT_EQ(waitingIds(*box), c.waitingAfter);
    EXPECT_EQ(box->pendingCount(), c.waitingAfter.size());
    // "b" only ever goes out after "a" has left the queue, one way or the other.
    const qsizetype firstB = sent.indexOf(QStringLiteral("b"));
    if (c.waitingAfter.isEmpty()) {
      ASSERT_GE(firstB, 0);
      EXPECT_EQ(sent.mid(0, firstB), QStringList(c.flushes, QStringLiteral("a")));
    } else {
      EXPECT_EQ(firstB, -1);
    }
  }
}

TEST_F(AnswerOutboxTest, SetAsideEntriesStayInTheFileAndAreNotSentAgain) {
  auto box = openOutbox();
  keep(*box, QStringLiteral("a"));
  script = {Outcome::Refuse, Outcome::Refuse, Outcome::Refuse};
  for (int i = 0; i < AnswerOutbox::kMaxRefusals; ++i) test::waitFor(box->flush());
  EXPECT_EQ(box->pendingCount(), 0);

  const qint64 rows = test::waitFor(db->run([](SqliteConnection& c) {
    return std::get<qint64>(c.query(QStringLiteral("SELECT COUNT(*) FROM answer_outbox")).front().value(0));
  }));
  EXPECT_EQ(rows, 1);  // kept for a later look, never dropped silently

  sent.clear();
  auto reopened = openOutbox();
  EXPECT_EQ(reopened->pendingCount(), 0);
  EXPECT_TRUE(test::waitFor(reopened->flush()));
  EXPECT_TRUE(sent.isEmpty());
}

// Answers kept on a shared computer must never reach the server under the
// next account's token.
TEST_F(AnswerOutboxTest, EntriesGoOutOnlyWhileTheirUserIsSignedIn) {
  auto box = openOutbox();
  script = {Outcome::Unreachable, Outcome::Unreachable};
  keep(*box, QStringLiteral("a1"));
  test::waitFor(box->flush());  // offline: a1 stays

  signedIn = QStringLiteral("user-b");
  keep(*box, QStringLiteral("b1"));
  test::waitFor(box->flush());  // offline again: b1 stays
  sent.clear();
  EXPECT_TRUE(test::waitFor(box->flush()));  // back online: only b1 goes
  EXPECT_EQ(sent, QStringList{QStringLiteral("b1")});
  EXPECT_EQ(waitingIds(*box), QStringList{QStringLiteral("a1")});
  EXPECT_EQ(box->pendingCount(), 1);

  signedIn.clear();
  EXPECT_TRUE(test::waitFor(box->flush()));
  EXPECT_EQ(sent, QStringList{QStringLiteral("b1")});

  signedIn = QStringLiteral("user-a");
  EXPECT_TRUE(test::waitFor(box->flush()));
  EXPECT_EQ(sent, (QStringList{QStringLiteral("b1"), QStringLiteral("a1")}));
  EXPECT_EQ(box->pendingCount(), 0);
}

TEST_F(AnswerOutboxTest, AnOutboxTableFromBeforeTheNewColumnsIsUpgraded) {
  const QString path = folder.path(QStringLiteral("old.db"));
  {
    SqliteConnection c(path, SqliteConnection::Mode::ReadWriteCreate);
    c.executeScript(QStringLiteral(
        "CREATE TABLE answer_outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, examId TEXT NOT NULL, "
        "itemId TEXT NOT NULL, body TEXT NOT NULL, createTime INTEGER NOT NULL);"
        "INSERT INTO answer_outbox (kind, examId, itemId, body, createTime) VALUES ('answer', 'e', 'old', '{\"id\":\"old\"}', 1);"));
  }
  db = openDb(QStringLiteral("old.db"));
  signedIn = QStringLiteral("whoever");
  auto box = openOutbox();
  EXPECT_EQ(box->pendingCount(), 1);
  EXPECT_TRUE(test::waitFor(box->flush()));  // kept before entries had a user: goes with anyone
  EXPECT_EQ(sent, QStringList{QStringLiteral("old")});
}

// What a reply says about an entry, whatever its path through the client.
TEST(AnswerOutboxVerdict, OnlyAnEnvelopeThatOpenedSaysYesOrNo) {
  using Verdict = AnswerOutbox::Verdict;
  struct Case {
    const char* name;
    Json data;
    Verdict verdict;
  };
  const std::vector<Case> cases = {
      {"accepted envelope", Json{{"code", 0}, {"msg", "ok"}, {"success", true}}, Verdict::Accepted},
      {"refusing envelope", Json{{"code", 1}, {"msg", "记录不存在"}, {"success", false}}, Verdict::Refused},
      {"not JSON (an HTML page)", Json{{"error", "JSON parse failed"}, {"raw", "<html></html>"}}, Verdict::Unreadable},
      {"an envelope that did not open", Json{{"encrypted", "bm90IHNlYWxlZA=="}}, Verdict::Unreadable},
      {"bytes that are not text", Json::binary({0xff, 0xfe}), Verdict::Unreadable},
      {"a list", Json::array({1, 2}), Verdict::Unreadable},
      {"success that is not a boolean", Json{{"success", "false"}}, Verdict::Unreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ApiResponse reply;
    reply.statusCode = 200;
    reply.data = c.data;
    EXPECT_EQ(AnswerOutbox::verdictOf(reply), c.verdict);
  }
}

// The whole way out: the app's client against a server on 127.0.0.1 that
// answers in each of the ways a real one (or whatever stands in front of it)
// may. Only the server saying no counts against an answer; everything else is
// tried again and never sets the answer aside.
class AnswerOutboxOverTheWireTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), true);
    server->on("POST", "/v1/answers", [this](const test::RecordedRequest& r) { return answer(r); });
    ApiClient::Options quick;
    quick.baseUrl = server->baseUrl();
    quick.receiveTimeout = std::chrono::milliseconds(300);
    impatient = std::make_unique<ApiClient>(quick);
    // A port nothing listens on any more.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    ApiClient::Options closed;
    closed.baseUrl = QStringLiteral("http://127.0.0.1:%1/qlv4").arg(port);
    nowhere = std::make_unique<ApiClient>(closed);
  }

  std::shared_ptr<AnswerOutbox> openOutbox(const QString& name) {
    auto db = test::waitFor(SqliteDatabase::open(folder.path(name), SqliteDatabase::Mode::ReadWriteCreate,
                                                 UserDatabaseBootstrap::prepareSchema));
    AnswerOutbox::Sender sender = [this](AnswerOutbox::Kind, Json body) -> QCoro::Task<ApiResponse> {
      AnswerApiService answers(*via);
      auto sending = answers.create(std::move(body));
      ApiResponse reply = co_await sending;
      co_return reply;
    };
    auto box = test::waitFor(AnswerOutbox::open(db, std::move(sender)));
    box->setRetryInterval(0);
    return box;
  }

  test::ScriptedReply answer(const test::RecordedRequest& r) {
    if (!replyWith) {
      accepted << QString::fromStdString(r.body.value("id", std::string()));
      return test::ScriptedReply::ok(Json::object());
    }
    return replyWith();
  }

  test::DataFolderFixture folder;
  std::unique_ptr<ApiClient> impatient;
  std::unique_ptr<ApiClient> nowhere;
  ApiClient* via = nullptr;
  std::function<test::ScriptedReply()> replyWith;  // none: the answer is taken
  QStringList accepted;
};

TEST_F(AnswerOutboxOverTheWireTest, OnlyARefusalSetsAnAnswerAsideEverythingElseIsTriedAgain) {
  struct Case {
    const char* name;
    std::function<test::ScriptedReply()> reply;
    ApiClient* via;
    bool refusal;
  };
  const std::vector<Case> cases = {
      {"the server says no", [] { return test::ScriptedReply::refuse(QStringLiteral("练题记录不存在")); }, client.get(),
       true},
      {"an HTML page with 200",
       [] { return test::ScriptedReply::bytes("<!DOCTYPE html><html><body>请先登录网络</body></html>", 200); },
       client.get(), false},
      {"an envelope that does not open",
       [] { return test::ScriptedReply::plain(Json{{"encrypted", "bm90IGEgc2VhbGVkIHJlcGx5"}}); }, client.get(), false},
      {"not JSON at all", [] { return test::ScriptedReply::bytes("OK", 200); }, client.get(), false},
      {"no reply in time", [] { return test::ScriptedReply::ok(Json::object()).delayed(3000); }, impatient.get(), false},
      {"connection refused", [] { return test::ScriptedReply::ok(Json::object()); }, nowhere.get(), false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto box = openOutbox(QStringLiteral("kinds-%1.db").arg(++n));
    const QString id = QStringLiteral("answer-%1").arg(n);
    Json body{{"id", id.toStdString()}, {"questionId", "q1"}, {"examId", "e1"}};
    replyWith = c.reply;
    via = c.via;
    const AnswerOutbox::Fate first = test::waitFor(box->send(AnswerOutbox::Kind::Answer, "e1", id, body));
    for (int i = 1; i < AnswerOutbox::kMaxRefusals; ++i) test::waitFor(box->flush());

    const AnswerOutbox::RecordStatus status = box->statusOf(QStringLiteral("e1"));
    EXPECT_EQ(first, AnswerOutbox::Fate::Waiting);
    EXPECT_EQ(status.setAside, c.refusal ? 1 : 0) << "only a refusal counts against the answer";
    EXPECT_EQ(status.waiting, c.refusal ? 0 : 1);
    EXPECT_EQ(status.unsavedQuestions, QSet<QString>{QStringLiteral("q1")});
    EXPECT_EQ(box->fateOf(AnswerOutbox::Kind::Answer, id),
              c.refusal ? AnswerOutbox::Fate::SetAside : AnswerOutbox::Fate::Waiting);
    EXPECT_EQ(test::waitFor(box->setAsideAnswers()), c.refusal ? 1 : 0);

    // The server answers properly again: what waited goes out by itself; what
    // was set aside goes out when the user retries.
    replyWith = nullptr;
    via = client.get();
    test::waitFor(box->flush());
    EXPECT_EQ(accepted.contains(id), !c.refusal);
    if (c.refusal) { EXPECT_TRUE(test::waitFor(box->retrySetAside(QStringLiteral("e1")))); }
    EXPECT_TRUE(accepted.contains(id));
    EXPECT_EQ(box->statusOf(QStringLiteral("e1")), AnswerOutbox::RecordStatus{});
    EXPECT_EQ(box->pendingCount(), 0);
  }
}

// A flush that finds a delivery running waits for that delivery (no timer)
// and returns its outcome; what was kept meanwhile goes out in the same round.
TEST_F(AnswerOutboxTest, AFlushDuringADeliveryWaitsForItAndSeesItsOutcome) {
  OneShot<bool> gate;  // holds the first send until the test lets it go
  AnswerOutbox::Sender sender = [&](AnswerOutbox::Kind, Json body) -> QCoro::Task<ApiResponse> {
    sent.push_back(QString::fromStdString(body.value("id", std::string())));
    if (sent.size() == 1) {
      auto waiting = gate.wait(std::chrono::milliseconds(-1));
      co_await waiting;
    }
    ApiResponse reply;
    reply.statusCode = 200;
    reply.data = Json{{"success", true}};
    co_return reply;
  };
  auto box = test::waitFor(AnswerOutbox::open(db, std::move(sender)));
  box->setRetryInterval(0);
  keep(*box, QStringLiteral("a"));
  auto first = box->flush();   // sends "a" and waits for the server
  auto second = box->flush();  // joins the running delivery
  keep(*box, QStringLiteral("b"));
  EXPECT_EQ(sent, QStringList{QStringLiteral("a")});
  gate.complete(true);
  EXPECT_TRUE(test::waitFor(std::move(second)));
  EXPECT_TRUE(test::waitFor(std::move(first)));
  EXPECT_EQ(sent, (QStringList{"a", "b"}));
  EXPECT_EQ(box->pendingCount(), 0);
}

// A table that cannot take entries does not cost the answer: it waits in
// memory, goes out, and the outbox says it is not kept beyond this run.
TEST_F(AnswerOutboxTest, AnUnwritableTableKeepsEntriesInMemory) {
  struct Case {
    const char* name;
    const char* damage;
    bool keptAtOpen;
  };
  const std::vector<Case> cases = {
      {"writes refused",
       "CREATE TRIGGER refuse_outbox BEFORE INSERT ON answer_outbox BEGIN SELECT RAISE(FAIL, 'disk I/O error'); END;",
       true},
      {"table gone", "DROP TABLE answer_outbox;", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db = openDb(QString::fromLatin1(c.name) + QStringLiteral(".db"));
    test::waitFor(db->run([&](SqliteConnection& conn) { conn.executeScript(QString::fromLatin1(c.damage)); }));
    auto box = openOutbox();
    EXPECT_EQ(box->keepsOffline(), c.keptAtOpen);
    script = {Outcome::Unreachable};
    sent.clear();
    keep(*box, QStringLiteral("a"));
    EXPECT_FALSE(box->keepsOffline());
    EXPECT_FALSE(test::waitFor(box->flush()));
    EXPECT_EQ(waitingIds(*box), QStringList{QStringLiteral("a")}) << "kept in memory";
    EXPECT_TRUE(test::waitFor(box->flush()));
    EXPECT_EQ(sent, (QStringList{"a", "a"}));
    EXPECT_EQ(box->pendingCount(), 0);
  }
}

}  // namespace
