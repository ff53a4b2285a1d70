#include "data/areas/attempts/practice_progress_saver.h"

#include <QCoreApplication>
#include <QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/state/container.h"
#include "data/models/user_model.h"
#include "data/storage/storage_service.h"

#include "support/wait.h"

namespace pellbrook {
namespace {

QCoro::Task<> markWhenDone(QCoro::Task<> task, bool& done) {
  co_await std::move(task);
  done = true;
}

// A screen reopening a record it just left waits for the position still on its
// way; a record with nothing on the way does not wait.
TEST(PracticeProgressSaversTest, AReopenedRecordWaitsForThePositionStillOnItsWay) {
  QTimer serverReplies;  // the server answers the save when this fires
  serverReplies.setSingleShot(true);
  QStringList delivered;
  const PracticeProgressSaver::Send send = [&](QString progress) -> QCoro::Task<> {
    co_await qCoro(&serverReplies, &QTimer::timeout);
    delivered << progress;
  };
  PracticeProgressSavers savers;
  auto saver = savers.forRecord(QStringLiteral("e1"), send);
  EXPECT_EQ(savers.forRecord(QStringLiteral("e1"), send), saver) << "one saver per record";

  bool saved = false;
  bool settled = false;
  auto saving = markWhenDone(PracticeProgressSaver::save(saver, QStringLiteral("index 2")), saved);
  auto settling = markWhenDone(savers.settled(QStringLiteral("e1")), settled);
  test::waitFor(savers.settled(QStringLiteral("another record")));
  QCoreApplication::processEvents();
  EXPECT_FALSE(settled) << "the position is still on its way";

  serverReplies.start(0);
  ASSERT_TRUE(test::waitUntil([&] { return saved && settled; }));
  EXPECT_EQ(delivered, QStringList{QStringLiteral("index 2")});
  test::waitFor(savers.settled(QStringLiteral("e1")));
}

// A position queued while one user was signed in never goes out once another
// user is: it belonged to the first user's record, and the wire now carries
// the second user's credentials.
class PracticeProgressSaversAcrossUsersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    StorageService::setSharedPreferences(PreferencesStore::open(dir.path()));
  }
  void TearDown() override {
    container.dispose();
    StorageService::setSharedPreferences(nullptr);
  }
  static void signIn(const char* id) {
    User user;
    user.id = QString::fromLatin1(id);
    test::waitFor(StorageService::saveUser(user));
  }
  std::shared_ptr<PracticeProgressSaver> saverOf(const char* examId) {
    const PracticeProgressSaver::Send send = [this](QString progress) -> QCoro::Task<> {
      delivered << progress;
      co_await qCoro(&serverReplies, &QTimer::timeout);
    };
    return container.read(practiceProgressSaversProvider)->forRecord(QString::fromLatin1(examId), send);
  }

  QTemporaryDir dir;
  QTimer serverReplies;  // while it runs, the server answers each save on the way
  QStringList delivered;
  state::Container container;
};

TEST_F(PracticeProgressSaversAcrossUsersTest, AQueuedPositionNeverGoesOutUnderAnotherUser) {
  signIn("u1");
  auto saver = saverOf("e1");
  bool firstSaved = false;
  bool secondSaved = false;
  auto first = markWhenDone(PracticeProgressSaver::save(saver, QStringLiteral("index 1")), firstSaved);
  ASSERT_TRUE(test::waitUntil([&] { return delivered.size() == 1; }));
  auto second = markWhenDone(PracticeProgressSaver::save(saver, QStringLiteral("index 2")), secondSaved);

  signIn("u2");
  serverReplies.start(0);
  ASSERT_TRUE(test::waitUntil([&] { return firstSaved && secondSaved; }));
  EXPECT_EQ(delivered, QStringList{QStringLiteral("index 1")}) << "the queued position stayed behind";
  serverReplies.stop();

  // The new user's own positions go out.
  bool thirdSaved = false;
  auto third = markWhenDone(PracticeProgressSaver::save(saverOf("e2"), QStringLiteral("index 3")), thirdSaved);
  ASSERT_TRUE(test::waitUntil([&] { return delivered.size() == 2; }));
  EXPECT_EQ(delivered.last(), QStringLiteral("index 3"));
  serverReplies.start(0);
  EXPECT_TRUE(test::waitUntil([&] { return thirdSaved; }));
}

}  // namespace
}  // namespace pellbrook
