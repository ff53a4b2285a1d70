/*
 * Puts one state container over two sources of past papers: SQLite services on a freshly written
 * bank file, and API services that talk to the scripted test server. SetUp signs in, writes and
 * opens the bank, builds the container with its overrides and then installs the list handler, all
 * before a test first reads the notifier through loaded(). The handler looks at the fixture's
 * fields on each request, so a test steers the server by changing them, and ids() reads back the
 * papers the notifier holds.
 */
#pragma once

// The past papers of subject s1 in a local bank and on the test server, with
// the notifier's container over both: the owner of the session's data fixed
// to u1 (tests switch it), the server's list per subject (slow for s1 on
// demand).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/api_service.h"
#include "data/areas/past_papers/past_papers_providers.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/preferences_provider.h"
#include "data/storage/subject_providers.h"
#include "data/storage/question_bank/catalog_services_sqlite.h"
#include "data/storage/question_bank/question_service_sqlite.h"
#include "data/sqlite/sqlite_database.h"
#include "support/api_test_fixture.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"

namespace pellbrook::test {

inline const QString kPapers = QStringLiteral("/v1/testpapers/list-flat");

// Local papers of subject s1: p-a (3 questions), p-b and p-b2 (two each, same
// name once with the data-source note), p-c (one, named with the note), p-empty
// (no questions); p-old of 2016 and p-new of 2024 for the year filters.
inline const char* kLocalBank = R"SQL(
  INSERT INTO Subject (id, name, orderNum) VALUES ('s1', '中级 软件设计师', 1), ('s2', '高级 系统架构设计师', 2);
  INSERT INTO TestPaper (id, name, subjectid, duration, orderNum) VALUES
    ('p-a', '2023年上半年 软件设计师 上午卷', 's1', 150, 1),
    ('p-b', '2022年 案例分析（数据源2不一定准）', 's1', 150, 5),
    ('p-b2', '2022年案例分析', 's1', 150, 3),
    ('p-c', '2021年论文（数据源1不一定准）', 's1', 120, 4),
    ('p-empty', '空卷', 's1', 90, 6),
    ('p-old', '2016年 综合知识', 's1', 150, 7),
    ('p-new', '2024年 综合知识', 's1', 150, 8),
    ('q-s2', '2020年 论文', 's2', 120, 1);
  INSERT INTO Question (id, title, type, subjectid, testpaperid) VALUES
    ('a1', '一', 0, 's1', 'p-a'), ('a2', '二', 0, 's1', 'p-a'), ('a3', '三', 0, 's1', 'p-a'),
    ('b1', '一', 0, 's1', 'p-b'), ('b2', '二', 0, 's1', 'p-b'),
    ('c1', '一', 0, 's1', 'p-b2'), ('c2', '二', 0, 's1', 'p-b2'),
    ('d1', '一', 2, 's1', 'p-c'),
    ('o1', '一', 0, 's1', 'p-old'), ('n1', '一', 0, 's1', 'p-new'),
    ('s2q', '一', 2, 's2', 'q-s2');
)SQL";

// Only id, name, order and count vary; each paper reports 2 done and an accuracy of 50.
inline Json serverPaper(const QString& id, const QString& name, qint64 order = 1, qint64 count = 10) {
  return Json{{"id", id.toStdString()}, {"name", name.toStdString()}, {"count", count},
              {"doCount", 2},           {"accuracy", 50},             {"order", order}};
}

class PastPapersNotifierTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), true);
    // The bank has to be written before it is opened, since the services below work on this one
    // open database.
    test::writeQuestionBank(path, QString::fromUtf8(kLocalBank));
    db = test::waitFor(SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite));
    auto init = std::shared_ptr<InitApiService>(new InitApiService(*client));
    auto questions = std::make_shared<QuestionServiceSqlite>(db);
    auto papers = std::make_shared<TestPaperServiceSqlite>(db);
    // Kept in a member as well as handed to the container, so a test can switch the subject on the
    // very object the container uses.
    subject = std::make_shared<CurrentSubjectNotifier>(Subject{"s1", "中级 软件设计师", 1});
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        state::overrideWithValue(sharedPreferencesProvider, prefs), fixedUserDataOwner(QStringLiteral("u1")),
        initApiServiceProvider.overrideWith([init](state::Ref&) { return init; }),
        statsApiServiceProvider.overrideWith(
            [this](state::Ref&) { return std::shared_ptr<StatsApiService>(new StatsApiService(*client)); }),
        examApiServiceProvider.overrideWith(
            [this](state::Ref&) { return std::shared_ptr<ExamApiService>(new ExamApiService(*client)); }),
        state::overrideWithValue(questionServiceProvider, questions),
        state::overrideWithValue(testPaperServiceProvider, papers),
        currentSubjectProvider.overrideWith([this](state::Ref&) { return subject; })});
    // `replies` and `slowFirstSubject` are read when a request arrives, not when the handler is
    // installed, so changes made after SetUp count from the next request.
    server->on("POST", kPapers, [this](const RecordedRequest& r) {
      const std::string subjectId = r.body.value("subjectId", Json("")).get<std::string>();
      // A subject without an entry gets a successful but empty list; with the default replies that
      // is every subject except s1.
      const Json reply = replies.value(subjectId, Json{{"success", true}, {"data", Json::array()}});
      // The first subject's list is slow, so a switch away from it overtakes it.
      return subjectId == "s1" && slowFirstSubject ? ScriptedReply::plain(reply).delayed(300)
                                                    : ScriptedReply::plain(reply);
    });
  }
  // The container goes first, while the server and client its services were built on still exist.
  void TearDown() override {
    container->dispose();
    container.reset();
    ApiTestFixture::TearDown();
  }

  // Waits for loading to end, not for a list to be there. When the wait times out the test is
  // marked failed but goes on with the notifier as it stands.
  std::shared_ptr<PastPapersNotifier> loaded() {
    auto notifier = container->read(pastPapersProvider);
    EXPECT_TRUE(test::waitUntil([&] { return !notifier->state().isLoading(); }));
    return notifier;
  }
  // Doesn't wait, so call loaded() first. The order is the one the notifier holds; a state without
  // a value gives an empty list, just like a list with no papers.
  QStringList ids() {
    QStringList out;
    const auto& list = container->read(pastPapersProvider)->state().valueOrNull();
    if (list) for (const auto& p : *list) out << p.id;
    return out;
  }

  // Declared before `path`, which is initialised from it, and before `db`: members are destroyed
  // in reverse order, so the folder outlives the database handle held here.
  test::DataFolderFixture folder;
  QString path = folder.path(QStringLiteral("bank.db"));
  std::shared_ptr<SqliteDatabase> db;
  std::shared_ptr<CurrentSubjectNotifier> subject;
  std::shared_ptr<state::Container> container;
  // Differs from the local bank on purpose of comparison: by server order p-old (1) comes before
  // p-a (2) and p-new (3), while locally p-a (1) comes before p-old (7) and p-new (8). p-b2 has
  // count 0 here but two local questions, "zz" has no local paper, and p-b, p-c and p-empty are
  // not in the server's list.
  Json replies = Json{{"s1", Json{{"success", true},
                                  {"data", Json::array({serverPaper("p-a", "2023年上半年 软件设计师 上午卷", 2),
                                                        serverPaper("p-new", "2024年 综合知识", 3),
                                                        serverPaper("p-old", "2016年 综合知识", 1),
                                                        serverPaper("p-b2", "2022年案例分析", 9, 0),
                                                        serverPaper("zz", "不存在", 8)})}}}};
  bool slowFirstSubject = false;
};

}  // namespace pellbrook::test
