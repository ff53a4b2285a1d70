// The native mock exam in a process that is killed at each step of its file
// work in turn, then started again on the same data folder (a new container
// over the same user database) against the dev server:
// - killed while answering, before 提交考试: the entry page offers the exam
//   with "继续" and the answers given up to the kill (each answer is kept whole
//   or not at all, in order), and it is handed in once;
// - killed while handing in (the server took the exam, the kept copy is being
//   dropped): the exam is listed once, and handing it in again keeps it once
//   on the server under the same id.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/platform/secure_store.h"
#include "data/api/api_client.h"
#include "support/api_service.h"
#include "data/areas/mock_exam/mock_exam_draft.h"
#include "data/areas/mock_exam/mock_exam_session.h"
#include "data/storage/subject_providers.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/user_data_owner_provider.h"
#include "data/sqlite/sqlite_database.h"
#include "support/dev_server_app_fixture.h"
#include "support/kill_at_step/kill_at_step.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/pages/mock_exam/mock_exam_page_model.h"
#include "ui/pages/mock_exam/mock_exam_practice_page_model.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace mock_exam_crash_test {

const QString kOwner = QStringLiteral("u1");
const QString kSubject = QStringLiteral("sub-rs");
constexpr int kAnswers = 4;

QString userDatabaseIn(const QString& folder) { return QDir(folder).filePath(QStringLiteral("user_data.db")); }

// The app's services over `client`, the bank and the user database of
// `folder`, as a start of the app makes them: the subject chosen, the user signed in.
std::shared_ptr<state::Container> appOn(ApiClient* client, const QString& bank, const QString& folder) {
  auto questionDb = SqliteDatabase::openBlocking(bank, SqliteDatabase::Mode::ReadWrite);
  auto userDb = SqliteDatabase::openBlocking(userDatabaseIn(folder), SqliteDatabase::Mode::ReadWriteCreate,
                                             UserDatabaseBootstrap::prepareSchema);
  std::vector<state::Override> overrides = test::practiceServiceOverrides(client, questionDb, userDb);
  overrides.push_back(
      statsApiServiceProvider.overrideWith([client](state::Ref&) { return std::make_shared<StatsApiService>(*client); }));
  overrides.push_back(currentSubjectProvider.overrideWith([](state::Ref&) {
    return std::make_shared<CurrentSubjectNotifier>(Subject{kSubject, QStringLiteral("中级 软件设计师"), 1});
  }));
  overrides.push_back(userDataOwnerProvider.overrideWith(
      [](state::Ref&) { return std::make_shared<UserDataOwnerNotifier>(std::optional<QString>(kOwner)); }));
  return std::make_shared<state::Container>(std::move(overrides));
}

// A helper's client, signed in with the tokens the test hands over.
std::unique_ptr<ApiClient> helperClient() {
  SecureStorageService::resetForTesting(std::make_shared<MemorySecureStore>());
  test::waitFor(SecureStorageService::saveAccessToken(qEnvironmentVariable("PELLBROOK_TEST_ACCESS_TOKEN")));
  test::waitFor(SecureStorageService::saveRefreshToken(qEnvironmentVariable("PELLBROOK_TEST_REFRESH_TOKEN")));
  test::waitFor(SecureStorageService::saveIsGuest(true));
  ApiClient::Options options;
  options.baseUrl = qEnvironmentVariable("PELLBROOK_TEST_BASE_URL");
  return std::make_unique<ApiClient>(options);
}

// The kept copy of `examId` as it stands on disk; none when there is none.
std::optional<MockExamDraft> keptCopy(MockExamDraftStore& store, const QString& examId) {
  return test::waitFor(store.find(kOwner, examId));
}

// A new paper, its first questions answered one after another, each waited
// for until it is on disk; then the process ends, as a kill before 提交考试 would.
const bool answerJobRegistered = test::registerHelperJob("mock-exam-answer", [] {
  int argc = 1;
  char name[] = "mock-exam-helper";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  LogUtils::setSinkForTesting([](const QString&) {});
  auto client = helperClient();
  auto container = appOn(client.get(), qEnvironmentVariable("PELLBROOK_TEST_BANK"), test::helperFolder());
  auto watching = container->listen(mockExamSessionProvider(QString()), [](const auto&) {});
  auto session = container->read(mockExamSessionProvider(QString()));
  if (!test::waitUntil([&] { return !session->state().isLoading; })) return 4;
  if (session->state().questions.size() < kAnswers || !session->state().examId) return 5;
  const QString examId = *session->state().examId;
  auto store = test::waitFor(state::awaitFuture(*container, mockExamDraftStoreProvider));
  for (int i = 0; i < kAnswers; ++i) {
    session->addTimeSpent(30);
    session->selectAnswer(session->state().questions[i].question.id(), QStringLiteral("A"));
    for (int tries = 0; tries < 500; ++tries) {
      const auto kept = keptCopy(*store, examId);
      if (kept && static_cast<int>(kept->answers.size()) == i + 1) break;
    }
  }
  return 0;
});

// Hands in the one exam kept in the folder.
const bool handInJobRegistered = test::registerHelperJob("mock-exam-hand-in", [] {
  int argc = 1;
  char name[] = "mock-exam-helper";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  LogUtils::setSinkForTesting([](const QString&) {});
  auto client = helperClient();
  auto container = appOn(client.get(), qEnvironmentVariable("PELLBROOK_TEST_BANK"), test::helperFolder());
  const std::vector<MockExamDraft> kept = test::waitFor(keptMockExams(*container, kSubject));
  if (kept.size() != 1) return 4;
  auto watching = container->listen(mockExamSessionProvider(kept.front().examId), [](const auto&) {});
  auto session = container->read(mockExamSessionProvider(kept.front().examId));
  if (!test::waitUntil([&] { return !session->state().isLoading; })) return 5;
  test::waitFor(session->submitExam());
  return 0;
});

class MockExamCrashTest : public test::DevServerAppTest {
 protected:
  void TearDown() override {
    answering.reset();
    entry.reset();
    router.reset();
    if (container) container->dispose();
    container.reset();
    DevServerAppTest::TearDown();
  }

  // A fresh guest on the server, and an empty data folder whose user
  // database is made as a first start makes it.
  QString freshFolder() {
    const Json guest = post(QStringLiteral("/v1/auth/guest"),
                            Json{{"DeviceId", "crash-device-" + std::to_string(++run)}, {"ClientType", "APP"}});
    EXPECT_EQ(guest["success"], true) << guest.dump();
    accessToken = QString::fromStdString(guest.value("access_token", std::string()));
    refreshToken = QString::fromStdString(guest.value("refresh_token", std::string()));
    keepTokens(guest, true);
    folders.push_back(std::make_unique<QTemporaryDir>());
    const QString folder = folders.back()->path();
    SqliteDatabase::openBlocking(userDatabaseIn(folder), SqliteDatabase::Mode::ReadWriteCreate,
                                 UserDatabaseBootstrap::prepareSchema);
    return folder;
  }

  QProcessEnvironment environment() const {
    QProcessEnvironment env;
    env.insert(QStringLiteral("PELLBROOK_TEST_BASE_URL"), devServer->baseUrl());
    env.insert(QStringLiteral("PELLBROOK_TEST_ACCESS_TOKEN"), accessToken);
    env.insert(QStringLiteral("PELLBROOK_TEST_REFRESH_TOKEN"), refreshToken);
    env.insert(QStringLiteral("PELLBROOK_TEST_BANK"), dir.filePath(QStringLiteral("question.db")));
    return env;
  }

  // The app started again on `folder`: its entry page, once it has read the
  // server's history and what this machine keeps.
  MockExamPageModel& restartOn(const QString& folder) {
    answering.reset();
    entry.reset();
    router.reset();
    if (container) container->dispose();
    container = appOn(client.get(), dir.filePath(QStringLiteral("question.db")), folder);
    router = std::make_unique<AppRouter>(buildRouteTable(), QStringLiteral("/question_bank/mock_exam"));
    entry = std::make_unique<MockExamPageModel>(container, router.get());
    kept = test::waitFor(keptMockExams(*container, kSubject));
    const int expected = static_cast<int>(kept.size()) + static_cast<int>(serverExams().size());
    EXPECT_TRUE(test::waitUntil([&] { return expected == 0 || entry->history().size() >= 1; }));
    return *entry;
  }

  // The guest's exams on the server, by id.
  QStringList serverExams() {
    QStringList ids;
    const Json history = get(QStringLiteral("/v1/exams/exam/history?subjectId=") + kSubject);
    for (const Json& exam : history.value("data", Json::array())) ids << QString::fromStdString(exam.value("Id", ""));
    return ids;
  }

  // "继续" on the entry page's only exam, then 提交考试: the server keeps it once, with `answers` answers.
  void continueAndHandIn(const QString& examId, int answers) {
    entry->continueExam(examId);
    ASSERT_TRUE(test::waitUntil(
        [&] { return router->location() == QStringLiteral("/question_bank/mock_exam/practice?examId=") + examId; }));
    answering = std::make_unique<MockExamPracticePageModel>(container, router.get(), examId);
    ASSERT_TRUE(test::waitUntil([&] { return answering->ready() && !answering->loading(); }));
    EXPECT_TRUE(answering->countsText().startsWith(QStringLiteral("已答: %1 ").arg(answers)))
        << answering->countsText().toStdString();
    answering->confirmSubmit();
    ASSERT_TRUE(test::waitUntil(
        [&] { return router->location() == QStringLiteral("/question_bank/mock_exam/result/") + examId; }));
    EXPECT_EQ(serverExams(), QStringList{examId}) << "handed in once, under the id it was kept under";
    const Json detail = get(QStringLiteral("/v1/exams/detail-optimized/") + examId);
    EXPECT_EQ(detail.value("answers", Json::array()).size(), static_cast<size_t>(answers));
    auto store = test::waitFor(state::awaitFuture(*container, mockExamDraftStoreProvider));
    EXPECT_FALSE(keptCopy(*store, examId).has_value()) << "no longer kept once handed in";
  }

  int run = 0;
  QString accessToken;
  QString refreshToken;
  std::vector<std::unique_ptr<QTemporaryDir>> folders;
  std::shared_ptr<state::Container> container;
  std::unique_ptr<AppRouter> router;
  std::unique_ptr<MockExamPageModel> entry;
  std::unique_ptr<MockExamPracticePageModel> answering;
  std::vector<MockExamDraft> kept;
};

TEST_F(MockExamCrashTest, AnExamKilledBeforeItIsHandedInIsOfferedWithItsAnswersAfterARestart) {
  ASSERT_TRUE(answerJobRegistered);
  QList<int> keptCounts;
  QString lastFolder;
  const int steps = test::killAtEveryStep(
      QStringLiteral("mock-exam-answer"), [&] { return lastFolder = freshFolder(); }, [this] { return environment(); },
      [&](const QString& folder, int) {
        auto& page = restartOn(folder);
        ASSERT_LE(kept.size(), 1u);
        if (kept.empty()) {
          keptCounts << 0;
          EXPECT_TRUE(page.history().isEmpty()) << "nothing answered yet, nothing offered";
          return;
        }
        const MockExamDraft& exam = kept.front();
        const int answered = static_cast<int>(exam.answers.size());
        keptCounts << answered;
        ASSERT_GE(answered, 1) << "a kept exam holds the answer that made it";
        ASSERT_LE(answered, kAnswers);
        for (int i = 0; i < answered; ++i) {
          EXPECT_EQ(exam.answers[static_cast<size_t>(i)].questionId, exam.paper[static_cast<size_t>(i)].questionId)
              << "the answers given first, in order";
        }
        EXPECT_EQ(exam.timeSpentSeconds, 30 * answered) << "with the time spent up to the last of them";
        ASSERT_EQ(page.history().size(), 1);
        const QVariantMap row = page.history().first().toMap();
        EXPECT_EQ(row.value("id"), exam.examId);
        EXPECT_TRUE(row.value("notHandedIn").toBool());
        EXPECT_EQ(row.value("progress"), QStringLiteral("进度 %1/%2 · 未交卷").arg(answered).arg(exam.paper.size()));
        continueAndHandIn(exam.examId, answered);
      });
  EXPECT_GE(steps, kAnswers) << "at least one step for each answer kept";
  // The later the kill, the more answers are kept; none is ever lost again.
  EXPECT_TRUE(std::is_sorted(keptCounts.begin(), keptCounts.end()));
  EXPECT_TRUE(keptCounts.contains(kAnswers - 1));
  // The run that was never killed: every answer offered again.
  auto& page = restartOn(lastFolder);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept.front().answers.size(), static_cast<size_t>(kAnswers));
  ASSERT_EQ(page.history().size(), 1);
  continueAndHandIn(kept.front().examId, kAnswers);
}

TEST_F(MockExamCrashTest, AnExamKilledWhileItIsHandedInIsKeptOnceOnTheServer) {
  ASSERT_TRUE(answerJobRegistered && handInJobRegistered);
  // One exam answered and kept, copied into a fresh folder for each run.
  const QString answered = freshFolder();
  const test::HelperRun prepared = test::runHelper(QStringLiteral("mock-exam-answer"), answered, environment(), std::nullopt);
  ASSERT_FALSE(prepared.killed);
  ASSERT_EQ(prepared.exitCode, 0) << prepared.output.toStdString();
  const QString examId = [&] {
    auto& page = restartOn(answered);
    EXPECT_EQ(page.history().size(), 1);
    return kept.empty() ? QString() : kept.front().examId;
  }();
  ASSERT_FALSE(examId.isEmpty());
  QString lastFolder;
  const auto setup = [&] {
    lastFolder = freshFolder();  // a new guest: the server holds nothing of this exam yet
    QFile::remove(userDatabaseIn(lastFolder));
    EXPECT_TRUE(QFile::copy(userDatabaseIn(answered), userDatabaseIn(lastFolder)));
    return lastFolder;
  };
  const int steps = test::killAtEveryStep(
      QStringLiteral("mock-exam-hand-in"), setup, [this] { return environment(); },
      [&](const QString& folder, int) {
        auto& page = restartOn(folder);
        ASSERT_EQ(page.history().size(), 1) << "listed once";
        const QVariantMap row = page.history().first().toMap();
        EXPECT_EQ(row.value("id"), examId);
        if (row.value("notHandedIn").toBool()) {
          continueAndHandIn(examId, kAnswers);
        } else {
          EXPECT_TRUE(kept.empty());
          EXPECT_EQ(serverExams(), QStringList{examId});
        }
      });
  EXPECT_GE(steps, 1) << "dropping the kept copy is a step at least";
  // The run that was never killed: handed in once, nothing kept.
  auto& page = restartOn(lastFolder);
  EXPECT_TRUE(kept.empty());
  ASSERT_EQ(page.history().size(), 1);
  EXPECT_FALSE(page.history().first().toMap().value("notHandedIn").toBool());
  EXPECT_EQ(serverExams(), QStringList{examId});
}

}  // namespace mock_exam_crash_test
}  // namespace pellbrook
