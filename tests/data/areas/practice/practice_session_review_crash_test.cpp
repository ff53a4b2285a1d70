// A review session in a process that is killed at each step of its file work
// in turn (every rating is a write of the review card, every answer then a
// write of the outbox), offline, then read again from the same user database:
// - every answer the session had finished with is rated on disk;
// - the ratings kept are those of the first answers, in order, each whole;
// - every answer waiting in the outbox has its rating: the rating is kept first.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/api/api_client.h"
#include "data/areas/spaced_review/spaced_review.h"
#include "data/session/user_data_owner_provider.h"
#include "data/storage/subject_providers.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/areas/attempts/answer_outbox.h"
#include "data/sqlite/sqlite_database.h"
#include "support/data_folder_fixture.h"
#include "support/kill_at_step/kill_at_step.h"
#include "support/practice_session_fixture.h"
#include "support/test_api_server.h"
#include "support/wait.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace practice_session_review_crash_test {

const QString kOwner = QStringLiteral("u1");
const QStringList kQuestions = {QStringLiteral("q1"), QStringLiteral("q4"), QStringLiteral("q5")};
// q1 wrong, q4 and q5 right.
const QStringList kKeys = {QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A")};

QString userDatabaseIn(const QString& folder) { return QDir(folder).filePath(QStringLiteral("user_data.db")); }

std::shared_ptr<state::Container> appOn(ApiClient* client, const QString& bank, const QString& folder) {
  auto questionDb = SqliteDatabase::openBlocking(bank, SqliteDatabase::Mode::ReadWrite);
  auto userDb = SqliteDatabase::openBlocking(userDatabaseIn(folder), SqliteDatabase::Mode::ReadWriteCreate,
                                             UserDatabaseBootstrap::prepareSchema);
  std::vector<state::Override> overrides = test::practiceServiceOverrides(client, questionDb, userDb);
  overrides.push_back(userDataOwnerProvider.overrideWith(
      [](state::Ref&) { return std::make_shared<UserDataOwnerNotifier>(std::optional<QString>(kOwner)); }));
  return std::make_shared<state::Container>(std::move(overrides));
}

// The review of three cards, offline: each answer given once the last has
// been dealt with, and noted (outside the folder) once the session is done with it.
const bool reviewJobRegistered = test::registerHelperJob("review-session", [] {
  int argc = 1;
  char name[] = "review-helper";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  LogUtils::setSinkForTesting([](const QString&) {});
  ApiClient::Options options;
  options.baseUrl = qEnvironmentVariable("PELLBROOK_TEST_BASE_URL");
  ApiClient client(options);
  auto container = appOn(&client, qEnvironmentVariable("PELLBROOK_TEST_BANK"), test::helperFolder());
  PracticeSessionParams params;
  params.subjectId = QStringLiteral("s1");
  params.title = QStringLiteral("今日复习");
  params.questionIds = kQuestions;
  params.action = QStringLiteral("practice_session");
  params.spacedReview = true;
  auto watching = container->listen(practiceSessionProvider(params), [](const auto&) {});
  auto session = container->read(practiceSessionProvider(params));
  if (!test::waitUntil([&] { return !session->state().isLoading; })) return 4;
  if (session->state().questions.size() != kQuestions.size()) return 5;
  QFile progress(qEnvironmentVariable("PELLBROOK_TEST_PROGRESS"));
  if (!progress.open(QIODevice::Append)) return 6;
  for (int i = 0; i < kQuestions.size(); ++i) {
    session->jumpToQuestion(i);
    test::waitFor(session->submitAnswer(kKeys[i]));
    progress.write(QByteArray::number(i + 1) + '\n');
    progress.flush();
  }
  return 0;
});

class PracticeSessionReviewCrashTest : public test::ApiTestFixture {};

TEST_F(PracticeSessionReviewCrashTest, DISABLED_AKillAtAnyStepOfAReviewLosesNoRating) {
  ASSERT_TRUE(reviewJobRegistered);
  // The server is down: every answer waits in the outbox.
  server->on("POST", "/v1/exams/exam/create", [](const test::RecordedRequest&) { return test::unavailable(); });
  server->on("POST", "/v1/answers", [](const test::RecordedRequest&) { return test::unavailable(); });
  QTemporaryDir outside;
  const QString bank = outside.filePath(QStringLiteral("question.db"));
  test::writeQuestionBank(bank, QStringLiteral(R"SQL(
    INSERT INTO Question (id, title, content, type, rightanswer, chapterid, subjectid, orderNum) VALUES
      ('q1', '一', '[{"key":"A","content":"甲"},{"key":"B","content":"乙"}]', 0, 'B', 'c1', 's1', 1),
      ('q4', '四', '[{"key":"A","content":"甲"}]', 0, 'A', 'c2', 's1', 4),
      ('q5', '五', '[{"key":"A","content":"甲"}]', 0, 'A', 'c2', 's1', 5);
  )SQL"));
  const QString progressFile = outside.filePath(QStringLiteral("progress"));
  std::vector<std::unique_ptr<QTemporaryDir>> folders;
  const auto setup = [&] {
    QFile::remove(progressFile);
    folders.push_back(std::make_unique<QTemporaryDir>());
    const QString folder = folders.back()->path();
    SqliteDatabase::openBlocking(userDatabaseIn(folder), SqliteDatabase::Mode::ReadWriteCreate,
                                 UserDatabaseBootstrap::prepareSchema);
    return folder;
  };
  const auto environment = [&] {
    QProcessEnvironment env;
    env.insert(QStringLiteral("PELLBROOK_TEST_BASE_URL"), server->baseUrl());
    env.insert(QStringLiteral("PELLBROOK_TEST_BANK"), bank);
    env.insert(QStringLiteral("PELLBROOK_TEST_PROGRESS"), progressFile);
    return env;
  };
  int answeredAtLeastOnce = 0;
  const int steps = test::killAtEveryStep(QStringLiteral("review-session"), setup, environment,
                                          [&](const QString& folder, int step) {
    SCOPED_TRACE(step);
    QFile progress(progressFile);
    const int finished = progress.open(QIODevice::ReadOnly) ? progress.readAll().count('\n') : 0;
    answeredAtLeastOnce = std::max(answeredAtLeastOnce, finished);
    // Read again as the next start reads it.
    auto container = appOn(client.get(), bank, folder);
    auto store = test::waitFor(state::awaitFuture(*container, reviewCardStoreProvider));
    const std::vector<ReviewCard> cards = test::waitFor(store->cardsOf(kOwner, kQuestions));
    QStringList rated;
    for (const ReviewCard& card : cards) {
      EXPECT_EQ(card.schedule.reviews, 1) << card.questionId.toStdString() << " rated once, whole";
      EXPECT_TRUE(card.schedule.memory.has_value()) << card.questionId.toStdString();
      rated << card.questionId;
    }
    EXPECT_EQ(rated, kQuestions.mid(0, rated.size())) << "the first answers' ratings, in order";
    EXPECT_GE(rated.size(), finished) << "every answer the session was done with is rated";
    auto outbox = test::waitFor(state::awaitFuture(*container, answerOutboxProvider));
    for (const AnswerOutbox::Entry& entry : test::waitFor(outbox->entries())) {
      if (entry.kind != AnswerOutbox::Kind::Answer) continue;
      const QString questionId = QString::fromStdString(entry.body.value("questionId", std::string()));
      EXPECT_TRUE(rated.contains(questionId)) << questionId.toStdString() << " waits unrated";
    }
    container->dispose();
  });
  EXPECT_EQ(answeredAtLeastOnce, kQuestions.size()) << "the run to its end answered every question";
  EXPECT_GE(steps, 2 * kQuestions.size()) << "a rating and an answer kept for each";
}

}  // namespace practice_session_review_crash_test
}  // namespace pellbrook
