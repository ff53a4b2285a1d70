/*
 * Exercises the stored on/off switch for swipe paging against an in-memory key-value store whose
 * reads can be held back. A notifier starts out on and reads the stored value asynchronously, so
 * the tests run the event loop before judging what was stored, or keep the gate shut to look at
 * the time in between. The last test goes through the provider, first with the store put in by a
 * container override, then with none.
 */
#include "data/areas/practice/practice_swipe_paging_provider.h"

#include <QCoro/QCoroSignal>
#include <QHash>
#include <gtest/gtest.h>

#include "core/state/container.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

// Lets a test hold a read until it opens the gate.
class Gate : public QObject {
  Q_OBJECT
 public:
  // Remembers the opening, since a signal isn't replayed: a read that starts after open() checks
  // this flag instead of waiting for a release that has already gone out.
  bool opened = false;
  void open() {
    opened = true;
    emit released();
  }
 signals:
  void released();
};

class FakeKeyValueStore : public SettingsKeyValueStore {
 public:
  QHash<QString, QString> rows;
  Gate* gate = nullptr;
  int writes = 0;

  QCoro::Task<std::optional<QString>> getValue(QString key) override {
    if (gate && !gate->opened) co_await qCoro(gate, &Gate::released);
    // Looked up after the wait, so a held read returns the row as it stands once the gate opens.
    const auto it = rows.constFind(key);
    co_return it == rows.constEnd() ? std::nullopt : std::optional<QString>(*it);
  }
  // Doesn't wait for the gate, so a write can finish while a read is still held.
  QCoro::Task<> insertOrUpdate(QString key, QString value) override {
    ++writes;
    rows.insert(key, value);
    co_return;
  }
};

TEST(PracticeSwipePaging, OnlyAStoredZeroTurnsItOff) {
  struct Case {
    std::optional<QString> stored;
    bool expected;
  };
  // Nothing stored and a stored null string are separate cases, the second having a row. Both
  // leave paging on, and so does the text "false", which isn't parsed as a boolean.
  const std::vector<Case> cases = {
      {std::nullopt, true}, {QStringLiteral("1"), true}, {QStringLiteral("0"), false},
      {QStringLiteral("false"), true}, {QString(), true},
  };
  for (const auto& c : cases) {
    auto store = std::make_shared<FakeKeyValueStore>();
    if (c.stored) store->rows.insert(PracticeSwipePagingNotifier::kKey, *c.stored);
    PracticeSwipePagingNotifier notifier(store);
    QCoreApplication::processEvents();
    EXPECT_EQ(notifier.state(), c.expected) << (c.stored ? c.stored->toStdString() : "<none>");
  }
}

TEST(PracticeSwipePaging, AChangeDuringTheInitialReadWins) {
  Gate gate;
  auto store = std::make_shared<FakeKeyValueStore>();
  store->gate = &gate;
  store->rows.insert(PracticeSwipePagingNotifier::kKey, QStringLiteral("1"));
  PracticeSwipePagingNotifier notifier(store);
  EXPECT_TRUE(notifier.state());

  test::waitFor(notifier.setEnabled(false));
  EXPECT_FALSE(notifier.state());
  EXPECT_EQ(store->rows.value(PracticeSwipePagingNotifier::kKey), QStringLiteral("0"));

  gate.open();  // the stored "1" arrives late
  QCoreApplication::processEvents();
  EXPECT_FALSE(notifier.state());
}

TEST(PracticeSwipePaging, SetEnabledStoresOnlyChanges) {
  auto store = std::make_shared<FakeKeyValueStore>();
  PracticeSwipePagingNotifier notifier(store);
  QCoreApplication::processEvents();
  // Nothing is stored and the switch is already on, so turning it on writes nothing. Off and on
  // again are two changes, hence two writes, the last leaving "1".
  test::waitFor(notifier.setEnabled(true));
  EXPECT_EQ(store->writes, 0);
  test::waitFor(notifier.setEnabled(false));
  test::waitFor(notifier.setEnabled(true));
  EXPECT_EQ(store->writes, 2);
  EXPECT_EQ(store->rows.value(PracticeSwipePagingNotifier::kKey), QStringLiteral("1"));

  PracticeSwipePagingNotifier withoutStore(nullptr);
  test::waitFor(withoutStore.setEnabled(false));
  EXPECT_TRUE(withoutStore.state());
}

TEST(PracticeSwipePaging, SettingProviderIsOnUntilTheStoredValueIsRead) {
  Gate gate;
  auto store = std::make_shared<FakeKeyValueStore>();
  store->gate = &gate;
  store->rows.insert(PracticeSwipePagingNotifier::kKey, QStringLiteral("0"));
  state::Container container({state::overrideWithValue(
      settingsKeyValueStoreProvider, std::static_pointer_cast<SettingsKeyValueStore>(store))});
  auto values = std::make_shared<std::vector<bool>>();
  // The final true has the listener called at once, which is why values can be checked before the
  // gate opens, while the stored "0" is still unread.
  auto subscription = container.listen(
      practiceSwipePagingSettingProvider,
      [values](const std::shared_ptr<PracticeSwipePagingNotifier>& n) { values->push_back(n->state()); }, true);
  ASSERT_FALSE(values->empty());
  EXPECT_TRUE(values->front());
  EXPECT_TRUE(container.read(practiceSwipePagingSettingProvider)->state());
  gate.open();
  ASSERT_TRUE(test::waitUntil([&] { return !container.read(practiceSwipePagingSettingProvider)->state(); }));
  EXPECT_TRUE(container.read(practiceSwipePagingSettingProvider)->hasService());

  // Without a user database the switch stays on and changes nothing.
  state::Container bare;
  auto notifier = bare.read(practiceSwipePagingSettingProvider);
  EXPECT_TRUE(notifier->state());
  EXPECT_FALSE(notifier->hasService());
}

}  // namespace
}  // namespace pellbrook

#include "practice_swipe_paging_provider_test.moc"
