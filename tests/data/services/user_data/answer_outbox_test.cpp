#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "data/services/database/user_database_bootstrap.h"
#include "data/services/user_data/answer_outbox.h"
#include "data/sqlite/sqlite_database.h"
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

}  // namespace
