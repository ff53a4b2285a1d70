#pragma once

// A practice session against a test API server: the practice endpoints with
// state of their own, a question bank of five questions (three chapters' worth)
// and a user database, and a container wired to them.

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTest>

#include <atomic>
#include <memory>
#include <vector>

#include "core/json/json.h"
#include "core/state/container.h"
#include "data/sqlite/sqlite_database.h"
#include "support/api_test_fixture.h"
#include "support/comment_server.h"
#include "support/wait.h"
#include "data/areas/practice/practice_session_params.h"
#include "data/areas/attempts/answer_outbox.h"
#include "data/areas/practice/practice_session.h"

namespace pellbrook::test {

ScriptedReply refused(const char* msg);
ScriptedReply unavailable();
QStringList idsOf(const PracticeSessionState& s);

// The practice services over `client` and the two databases.
std::vector<state::Override> practiceServiceOverrides(ApiClient* client, std::shared_ptr<SqliteDatabase> questionDb,
                                                      std::shared_ptr<SqliteDatabase> userDb);

// The practice endpoints with state of their own: records, answers (one per id),
// favourites, the question threads, and a switch that makes every practice
// endpoint unreachable.
struct PracticeServer {
  TestApiServer& server;
  bool offline = false;
  bool refuseAnswers = false;  // answers are refused as the server refuses a bad one
  QHash<QString, Json> exams;
  QStringList answerIds;       // accepted answers, in arrival order
  QSet<QString> favorites;
  int favoriteDelayMs = 0;
  int dailyDelayMs = 0;
  int progressDelayMs = 0;
  int answerDelayMs = 0;       // an accepted answer's reply comes this much later
  QList<int> savedPositions;   // currentIndex of each progress save, in arrival order
  Json detailReply;            // what detail-optimized answers (null: the stored record)
  Json dailyReply = Json{{"code", 0}, {"msg", "ok"}, {"data", {{"completed", true}, {"streak", 3}}}};
  CommentServer comments;  // the question threads

  explicit PracticeServer(TestApiServer& s);

  void serveDetail(const QString& examId);
};

class PracticeSessionFixture : public ApiTestFixture {
 protected:
  void SetUp() override;

  void TearDown() override {
    subscriptions.clear();
    container.reset();
    questionDb.reset();
    userDb.reset();
    ApiTestFixture::TearDown();
  }

  // The practice services over the test server and the two databases, then `extra`.
  std::unique_ptr<state::Container> makeContainer(std::vector<state::Override> extra = {});

  // The session for `params`, kept alive by a listener as a page would.
  std::shared_ptr<PracticeSession> open(const PracticeSessionParams& params) {
    subscriptions.push_back(container->listen(practiceSessionProvider(params), [](const auto&) {}));
    auto n = container->read(practiceSessionProvider(params));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !n->state().isLoading; }, 10000));
    return n;
  }

  // A new set whose record creation has landed.
  std::shared_ptr<PracticeSession> openNew(const PracticeSessionParams& params) {
    auto n = open(params);
    EXPECT_TRUE(QTest::qWaitFor([&] { return n->recordReady(); }, 10000));
    return n;
  }

  static PracticeSessionParams byIds(QStringList ids, const QString& action = QStringLiteral("practice_session")) {
    PracticeSessionParams p;
    p.subjectId = QStringLiteral("s1");
    p.title = QStringLiteral("练习");
    p.questionIds = ids;
    p.action = action;
    return p;
  }

  // Continuing the practice record `examId` of subject s1.
  static PracticeSessionParams resuming(const QString& examId) {
    PracticeSessionParams p = byIds({});
    p.questionIds.reset();
    p.start = SessionStart::ResumeAttempt;
    p.examId = examId;
    return p;
  }

  std::shared_ptr<AnswerOutbox> outbox() { return test::waitFor(state::awaitFuture(*container, answerOutboxProvider)); }

  std::unique_ptr<PracticeServer> practice;
  std::shared_ptr<SqliteDatabase> questionDb;
  std::shared_ptr<SqliteDatabase> userDb;
  std::atomic<int> questionQueries{0};
  std::atomic<int> userQueries{0};
  std::unique_ptr<state::Container> container;
  std::vector<state::Subscription> subscriptions;
};

}  // namespace pellbrook::test
