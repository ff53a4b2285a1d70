#include "ui/pages/practice/session/practice_progress_saver.h"

#include <QCoreApplication>
#include <QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pellbrook
