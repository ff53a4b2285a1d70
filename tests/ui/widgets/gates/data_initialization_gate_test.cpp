/*
 * Drives the start-up gate model through a real state container, with preferences opened from a
 * temporary folder, and checks when it reports ready, failed or covered. The tests hand the
 * container to the gate, then wait for it to settle, since the bank is prepared asynchronously.
 * Where a slow or failing bank is needed, sqliteProvider is overridden with a coroutine that
 * sleeps or throws. One test adds a router to see Back being held, and the last loads the QML gate
 * in a window to see that input stays away from the covered shell.
 */
#include "ui/widgets/gates/data_initialization_gate_model.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"

#include "data/storage/preferences_provider.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/subject_providers.h"
#include "support/temp_data_folder.h"
#include "support/wait.h"

using namespace pellbrook;

namespace {

TEST(DataInitializationGate, OpensOnceTheBankIsPreparedAndTheSubjectRestored) {
  test::TempDataFolder folder;
  auto container = std::make_shared<state::Container>(
      std::vector<state::Override>{state::overrideWithValue(sharedPreferencesProvider, folder.openPreferences())});
  DataInitializationGateModel gate(container);
  EXPECT_FALSE(gate.ready());
  EXPECT_FALSE(gate.failed());
  ASSERT_TRUE(test::waitUntil([&] { return gate.ready(); }));
  EXPECT_FALSE(gate.failed());
  EXPECT_EQ(gate.finishedSteps(), 1);
  container->dispose();
}

// The shell is covered from the start; the barrier and card are drawn only
// for a wait that outlasts the delay, or at once for a failure.
TEST(DataInitializationGate, TheCoverIsDrawnOnlyForAWaitThatLastsOrFails) {
  test::TempDataFolder folder;
  // A bank, user database and subject as an earlier start left them.
  DatabaseHandle bank;
  DatabaseHandle user;
  std::optional<Subject> subject;
  {
    // This first start runs the real preparation once; its results are kept in the outer variables
    // because its container is disposed at the end of the block.
    auto first = std::make_shared<state::Container>(
        std::vector<state::Override>{state::overrideWithValue(sharedPreferencesProvider, folder.openPreferences())});
    DataInitializationGateModel gate(first);
    ASSERT_TRUE(test::waitUntil([&] { return gate.ready(); }));
    bank = *first->read(sqliteProvider).valueOrNull();
    user = *first->read(userSqliteProvider).valueOrNull();
    subject = *first->read(initialSubjectProvider).valueOrNull();
    first->dispose();
  }
  // The bank opens after `openAfter`, or fails.
  auto bankAfter = [bank](std::chrono::milliseconds openAfter, bool fails) {
    // The values are captured by copy because the coroutine resumes after bankAfter has returned.
    // A coroutine lambda reads its captures through the closure object, so that object must
    // outlive the sleep.
    return sqliteProvider.overrideWith([bank, openAfter, fails](state::Ref&) -> QCoro::Task<DatabaseHandle> {
      co_await QCoro::sleepFor(openAfter);
      if (fails) throw DatabaseError("disk I/O error", 10);
      co_return bank;
    });
  };
  using std::chrono::milliseconds;
  const milliseconds delay = DataInitializationGateModel::kCoverDelay;
  struct Case {
    const char* name;
    milliseconds openAfter;
    bool fails;
    bool covered;  // whether the cover is ever drawn
  };
  // The 20 ms cases rely on kCoverDelay being longer than that, while delay * 3 outlasts it for
  // any positive value.
  const Case cases[] = {
      {"an ordinary start", milliseconds(20), false, false},
      {"a preparation that takes a while", delay * 3, false, true},
      {"a failure within the delay", milliseconds(20), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto container = std::make_shared<state::Container>(std::vector<state::Override>{
        state::overrideWithValue(sharedPreferencesProvider, folder.openPreferences()), bankAfter(c.openAfter, c.fails),
        state::overrideWithValue(userSqliteProvider, user), state::overrideWithValue(initialSubjectProvider, subject)});
    DataInitializationGateModel gate(container);
    // The flag latches at each change signal, because in the slow case the cover appears and is
    // gone again by the time the gate is ready; looking only at the end would miss it.
    bool everCovered = gate.coverShown();
    QObject::connect(&gate, &DataInitializationGateModel::changed, [&] { everCovered |= gate.coverShown(); });
    EXPECT_FALSE(gate.coverShown()) << "nothing is drawn over the shell at first";
    EXPECT_FALSE(gate.ready());
    ASSERT_TRUE(test::waitUntil([&] { return gate.ready() || gate.failed(); }));
    EXPECT_EQ(gate.failed(), c.fails);
    EXPECT_EQ(everCovered, c.covered);
    EXPECT_EQ(gate.coverShown(), c.fails) << "an open gate draws nothing; a failed one keeps its card";
    container->dispose();
  }
}

TEST(DataInitializationGate, AFailedPreparationOffersARetryThatRunsItAgain) {
  test::TempDataFolder folder;
  int attempts = 0;
  auto container = std::make_shared<state::Container>(std::vector<state::Override>{
      state::overrideWithValue(sharedPreferencesProvider, folder.openPreferences()),
      sqliteProvider.overrideWith([&](state::Ref&) -> QCoro::Task<DatabaseHandle> {
        ++attempts;
        throw DatabaseError("disk I/O error", 10);
        // Never reached, but a co_return makes this lambda a coroutine, so the exception is stored
        // in the returned task instead of escaping from the provider call.
        co_return DatabaseHandle{};
      })});
  DataInitializationGateModel gate(container);
  ASSERT_TRUE(test::waitUntil([&] { return gate.failed(); }));
  EXPECT_FALSE(gate.ready());
  const int before = attempts;
  gate.retry();
  // Waits on the counter, since failed() is already true from the first run and could end the wait
  // before the retry had run.
  ASSERT_TRUE(test::waitUntil([&] { return attempts > before; }));
  EXPECT_TRUE(gate.failed());
  container->dispose();
}

TEST(DataInitializationGate, BackIsRefusedWhileTheGateIsUp) {
  test::TempDataFolder folder;
  auto container = std::make_shared<state::Container>(
      std::vector<state::Override>{state::overrideWithValue(sharedPreferencesProvider, folder.openPreferences())});
  AppRouter router(buildRouteTable());
  router.go("/profile/favorites");
  {
    DataInitializationGateModel gate(container, &router);
    ASSERT_FALSE(gate.ready());
    EXPECT_FALSE(router.back());
    EXPECT_EQ(router.location(), "/profile/favorites");

    ASSERT_TRUE(test::waitUntil([&] { return gate.ready(); }));
    EXPECT_TRUE(router.back());
    EXPECT_EQ(router.location(), "/profile");
    // Gives the last back() a page to leave, as /profile has just been reached by going back.
    router.push("/profile/notes");
  }
  EXPECT_TRUE(router.back()) << "a gate that went away holds nothing";
  container->dispose();
}

TEST(DataInitializationGate, TheCoveredShellTakesNoPointerOrKeys) {
  // Without a mounted app the gate never opens.
  QQmlEngine engine;
  configureQmlEngine(engine);
  QQuickWindow window;
  window.resize(400, 300);
  QQmlComponent component(&engine);
  // The counters sit on the gate itself. From the button, parent.parent reaches them, because the
  // gate places its children inside one inner item.
  component.setData(R"(
import QtQuick
import QtQuick.Controls
import Pellbrook
DataInitializationGate {
    width: 400; height: 300
    property int clicks: 0
    property int keys: 0
    Button {
        objectName: "shellButton"
        anchors.fill: parent
        focus: true
        onClicked: parent.parent.clicks++
        Keys.onPressed: parent.parent.keys++
    }
})", QUrl());
  // The unique_ptr owns the item; setParentItem() below sets the visual parent without taking
  // ownership. Being declared after the engine and window, the gate is destroyed before them.
  std::unique_ptr<QQuickItem> gate(qobject_cast<QQuickItem*>(component.create()));
  ASSERT_TRUE(gate) << component.errorString().toStdString();
  auto* button = test::findQuickItem(gate.get(), "shellButton");
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isVisible()) << "the shell is not drawn while the wait is short";
  gate->setParentItem(window.contentItem());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_FALSE(gate->property("ready").toBool());

  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(200, 150));
  QTest::keyClick(&window, Qt::Key_A);
  QCoreApplication::processEvents();
  EXPECT_EQ(gate->property("clicks").toInt(), 0);
  EXPECT_EQ(gate->property("keys").toInt(), 0);
  // The button asks for focus with focus: true, yet a disabled item does not get active focus,
  // which keeps the key press away from it.
  EXPECT_FALSE(button->hasActiveFocus());
  EXPECT_FALSE(button->isEnabled());
}

}  // namespace
