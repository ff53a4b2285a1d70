// The answer outbox delivered by a process that is killed at each step of its
// file work in turn (a delivered entry's removal, its journal, the flushes),
// then started again: every answer reaches the server, each exactly once
// under its own id, and nothing is left waiting.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/platform/secure_store.h"
#include "data/api/api_client.h"
#include "data/areas/attempts/answer_api_service.h"
#include "data/areas/attempts/exam_api_service.h"
#include "data/areas/profile/user_api_service.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/storage/secure_storage_service.h"
#include "data/areas/attempts/answer_outbox.h"
#include "data/sqlite/sqlite_database.h"
#include "support/dev_server_fixture.h"
#include "support/kill_at_step/kill_at_step.h"
#include "support/wait.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

const QStringList kAnswers = {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")};

AnswerOutbox::Sender senderOn(ApiClient& client) {
  auto exams = std::make_shared<ExamApiService>(client);
  auto answers = std::make_shared<AnswerApiService>(client);
  auto users = std::make_shared<UserApiService>(client);
  return [exams, answers, users](AnswerOutbox::Kind kind, Json body) {
    switch (kind) {
      case AnswerOutbox::Kind::ExamRecord: return exams->create(std::move(body));
      case AnswerOutbox::Kind::ClearState: return users->clearState(toQString(body.value("id", std::string())));
      case AnswerOutbox::Kind::Answer: break;
    }
    return answers->create(std::move(body));
  };
}

std::shared_ptr<SqliteDatabase> openUserDatabase(const QString& folder) {
  return SqliteDatabase::openBlocking(QDir(folder).filePath(QStringLiteral("user_data.db")),
                                      SqliteDatabase::Mode::ReadWriteCreate, UserDatabaseBootstrap::prepareSchema);
}

// The helper's job, as a start of the app would do it: open the user
// database and deliver what waits in its outbox.
const bool outboxJobRegistered = test::registerHelperJob("outbox-flush", [] {
  int argc = 1;
  char name[] = "outbox-helper";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  LogUtils::setSinkForTesting([](const QString&) {});
  SecureStorageService::resetForTesting(std::make_shared<MemorySecureStore>());
  test::waitFor(SecureStorageService::saveAccessToken(qEnvironmentVariable("PELLBROOK_TEST_ACCESS_TOKEN")));
  test::waitFor(SecureStorageService::saveRefreshToken(qEnvironmentVariable("PELLBROOK_TEST_REFRESH_TOKEN")));
  test::waitFor(SecureStorageService::saveIsGuest(true));
  ApiClient::Options options;
  options.baseUrl = qEnvironmentVariable("PELLBROOK_TEST_BASE_URL");
  ApiClient client(options);
  auto outbox = test::waitFor(AnswerOutbox::open(openUserDatabase(test::helperFolder()), senderOn(client)));
  return test::waitFor(outbox->flush()) ? 0 : 3;
});

class AnswerOutboxCrashTest : public test::DevServerTest {
 protected:
  // A fresh guest on the server (so its practice records start empty) and a
  // user database whose outbox holds a practice record and three answers.
  QString prepare() {
    ++run;
    const Json guest = post(QStringLiteral("/v1/auth/guest"),
                            Json{{"DeviceId", "device-" + std::to_string(run)}, {"ClientType", "APP"}});
    EXPECT_EQ(guest["success"], true) << guest.dump();
    accessToken = QString::fromStdString(guest.value("access_token", std::string()));
    refreshToken = QString::fromStdString(guest.value("refresh_token", std::string()));
    keepTokens(guest, true);

    folders.push_back(std::make_unique<QTemporaryDir>());
    const QString folder = folders.back()->path();
    auto db = openUserDatabase(folder);
    const AnswerOutbox::Sender offline = [](AnswerOutbox::Kind, Json) -> QCoro::Task<ApiResponse> {
      throw std::runtime_error("offline");
      co_return ApiResponse{};
    };
    auto outbox = test::waitFor(AnswerOutbox::open(db, offline));
    test::waitFor(outbox->enqueue(AnswerOutbox::Kind::ExamRecord, QStringLiteral("e1"), QStringLiteral("e1"),
                                  Json{{"examId", "e1"}, {"subjectId", "s1"}, {"objectName", "第一章"},
                                       {"totalQuestions", 3}, {"action", "chapter"}}));
    for (const QString& id : kAnswers) {
      test::waitFor(outbox->enqueue(AnswerOutbox::Kind::Answer, QStringLiteral("e1"), id,
                                    Json{{"id", id.toStdString()}, {"questionId", "q-" + id.toStdString()},
                                         {"examId", "e1"}, {"result", 1}, {"content", "A"}}));
    }
    return folder;
  }

  QProcessEnvironment environment() const {
    QProcessEnvironment env;
    env.insert(QStringLiteral("PELLBROOK_TEST_BASE_URL"), devServer->baseUrl());
    env.insert(QStringLiteral("PELLBROOK_TEST_ACCESS_TOKEN"), accessToken);
    env.insert(QStringLiteral("PELLBROOK_TEST_REFRESH_TOKEN"), refreshToken);
    return env;
  }

  // The answers the server keeps for this run's guest, in order.
  QStringList answersOnTheServer() {
    const Json detail = get(QStringLiteral("/v1/exams/detail-optimized/e1"));
    QStringList ids;
    for (const Json& answer : detail.value("answers", Json::array())) ids << QString::fromStdString(answer.value("id", ""));
    return ids;
  }

  int run = 0;
  QString accessToken;
  QString refreshToken;
  std::vector<std::unique_ptr<QTemporaryDir>> folders;
};

TEST_F(AnswerOutboxCrashTest, EveryAnswerReachesTheServerOnceUnderItsIdWhereverTheDeliveryIsKilled) {
  ASSERT_TRUE(outboxJobRegistered);
  const int steps = test::killAtEveryStep(
      QStringLiteral("outbox-flush"), [this] { return prepare(); }, [this] { return environment(); },
      [this](const QString& folder, int) {
        // The next start delivers the rest.
        const test::HelperRun next = test::runHelper(QStringLiteral("outbox-flush"), folder, environment(), std::nullopt);
        ASSERT_FALSE(next.killed);
        EXPECT_EQ(next.exitCode, 0) << next.output.toStdString();
        EXPECT_EQ(answersOnTheServer(), kAnswers);
        auto outbox = test::waitFor(AnswerOutbox::open(openUserDatabase(folder), {}));
        EXPECT_EQ(outbox->pendingCount(), 0);
      });
  // The run that was never killed delivered everything too.
  EXPECT_EQ(answersOnTheServer(), kAnswers);
  EXPECT_GE(steps, 4);  // at least one step for each delivered entry's removal
}

}  // namespace
}  // namespace pellbrook
