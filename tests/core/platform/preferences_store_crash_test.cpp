// The preferences file written by a process that is killed at each step of
// the write in turn (the lock, the temporary copy, its flush, the rename):
// the next start reads every value that was there before, the value being
// written is either the old or the new one, and writing works again.
#include "core/platform/preferences_store.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/kill_at_step/kill_at_step.h"

namespace pellbrook {
namespace {

// The helper's job: three writes of one key, each synced to the file.
const bool preferencesJobRegistered = test::registerHelperJob("preferences-write", [] {
  const auto store = PreferencesStore::open(test::helperFolder());
  for (const char* value : {"第一次", "第二次", "第三次"}) store->setString(QStringLiteral("answer"), QString::fromUtf8(value));
  return 0;
});

TEST(PreferencesStoreCrashTest, AKillAtAnyStepOfAWriteLosesNothingThatWasThere) {
  ASSERT_TRUE(preferencesJobRegistered);
  std::vector<std::unique_ptr<QTemporaryDir>> folders;
  const auto setup = [&] {
    folders.push_back(std::make_unique<QTemporaryDir>());
    const QString folder = folders.back()->path();
    const auto store = PreferencesStore::open(folder);
    store->setString(QStringLiteral("theme_mode"), QStringLiteral("夜间"));
    store->setBool(QStringLiteral("privacy_agreement_accepted"), true);
    store->setStringList(QStringLiteral("recent"), {QStringLiteral("a"), QStringLiteral("b")});
    return folder;
  };
  const QStringList written = {QStringLiteral("第一次"), QStringLiteral("第二次"), QStringLiteral("第三次")};
  const int steps = test::killAtEveryStep(
      QStringLiteral("preferences-write"), setup, [] { return QProcessEnvironment(); },
      [&](const QString& folder, int) {
        const auto store = PreferencesStore::open(folder);
        EXPECT_EQ(store->getString(QStringLiteral("theme_mode")), QStringLiteral("夜间"));
        EXPECT_EQ(store->getBool(QStringLiteral("privacy_agreement_accepted")), true);
        EXPECT_EQ(store->getStringList(QStringLiteral("recent")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        const auto answer = store->getString(QStringLiteral("answer"));
        if (answer) {
          EXPECT_TRUE(written.contains(*answer)) << answer->toStdString();
        }
        // The next start writes: no lock or temporary file of the killed one stands in the way.
        EXPECT_NO_THROW(store->setString(QStringLiteral("answer"), QStringLiteral("之后")));
        EXPECT_EQ(PreferencesStore::open(folder)->getString(QStringLiteral("answer")), QStringLiteral("之后"));
      });
  EXPECT_GE(steps, 9);  // three writes, each at least lock, write and rename
}

}  // namespace
}  // namespace pellbrook
