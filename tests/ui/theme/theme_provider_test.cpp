/*
 * Exercises the theme notifier over a real PreferencesStore in a temporary directory, from reading
 * the stored name to switching, saving and a failing save. Every container made by the fixture is
 * handed that store, so a fresh container acts as an app restart. The last test adds AppRoot,
 * which carries the notifier's state on into the process-wide AppTheme.
 */
#include "ui/theme/theme_provider.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app_bootstrap/app_bootstrap.h"
#include "app_bootstrap/app_root.h"
#include "core/state/container.h"
#include "data/storage/preferences_provider.h"
#include "support/wait.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// Gives each test an empty store of its own, so a name saved by one test cannot reach the next.
class ThemeProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    preferences = PreferencesStore::open(dir.path());
  }
  // Takes whatever preferences points to at the time of the call, so a test that swaps the store
  // must do so before asking for a container.
  std::unique_ptr<state::Container> newContainer() {
    return std::make_unique<state::Container>(
        std::vector<state::Override>{state::overrideWithValue(sharedPreferencesProvider, preferences)});
  }

  // Declared before the store so that it is destroyed after it: the directory is removed once the
  // fixture has let go of the store.
  QTemporaryDir dir;
  std::shared_ptr<PreferencesStore> preferences;
};

TEST_F(ThemeProviderTest, BuildsFromTheStoredName) {
  EXPECT_EQ(newContainer()->read(themeProvider)->state().name, QStringLiteral("Default"));
  preferences->setString(StorageService::kThemeModeKey, QStringLiteral("夜间"));
  EXPECT_TRUE(newContainer()->read(themeProvider)->state().dark());
  // An unknown stored name shows the default colours and stays stored.
  preferences->setString(StorageService::kThemeModeKey, QStringLiteral("Sepia"));
  EXPECT_EQ(newContainer()->read(themeProvider)->state().seed, QColor(0xFF3499FD));
  // Falling back is for display only; building the theme must not overwrite the name on disk.
  EXPECT_EQ(preferences->getString(StorageService::kThemeModeKey), QStringLiteral("Sepia"));
}

TEST_F(ThemeProviderTest, UnknownNameChangesAndStoresNothing) {
  auto container = newContainer();
  auto notifier = container->read(themeProvider);
  int changes = 0;
  QObject::connect(notifier.get(), &ThemeNotifier::changed, [&] { ++changes; });
  // Waiting for the task matters even though nothing should happen, since a late write would
  // otherwise slip past the checks below.
  test::waitFor(notifier->setTheme(QStringLiteral("Unknown")));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(notifier->state().name, QStringLiteral("Default"));
  EXPECT_FALSE(preferences->contains(StorageService::kThemeModeKey));
}

TEST_F(ThemeProviderTest, SetThemeSwitchesAtOnceAndSurvivesARestart) {
  auto container = newContainer();
  auto notifier = container->read(themeProvider);
  auto task = notifier->setTheme(QStringLiteral("Yellow"));
  // Checked before the task is awaited: the state has to switch without waiting for the save.
  EXPECT_EQ(notifier->state().name, QStringLiteral("Yellow"));
  test::waitFor(std::move(task));
  EXPECT_EQ(preferences->getString(StorageService::kThemeModeKey), QStringLiteral("Yellow"));
  container->dispose();

  // The new container shares only the store with the disposed one, so the name must have come from
  // there. The store object itself is not reopened.
  EXPECT_EQ(newContainer()->read(themeProvider)->state().name, QStringLiteral("Yellow"));
}

TEST_F(ThemeProviderTest, AFailedStoreKeepsTheNewThemeAndLogs) {
  // A plain file now occupies the name "blocked", so no preferences.ini can be created beneath it
  // and the save has to fail.
  QFile blocker(dir.filePath(QStringLiteral("blocked")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  preferences = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("blocked/preferences.ini")));
  QStringList lines;
  LogUtils::setSinkForTesting([&](const QString& line) { lines << line; });
  auto notifier = newContainer()->read(themeProvider);
  test::waitFor(notifier->setTheme(QStringLiteral("Red")));
  // The sink refers to the local list, so it is removed before the ASSERT below can leave the
  // function.
  LogUtils::setSinkForTesting(nullptr);
  EXPECT_EQ(notifier->state().name, QStringLiteral("Red"));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines.front().contains(QStringLiteral("❌ 保存主题失败: "))) << lines.front().toStdString();
}

// The app root follows the theme: a switch recolours the shared theme object at once.
TEST_F(ThemeProviderTest, AppRootAppliesTheCurrentTheme) {
  preferences->setString(StorageService::kThemeModeKey, QStringLiteral("Green"));
  auto container = std::shared_ptr<state::Container>(newContainer().release());
  AppRouter router(buildRouteTable());
  // Drops whatever AppRoot schedules, so the checks see only what start() and the switch do
  // directly.
  FrameScheduler never = [](std::function<void()>) {};
  {
    AppRoot app(container, &router, never);
    app.start();
    EXPECT_EQ(AppTheme::instance().name(), QStringLiteral("Green"));
    // Created after start(), so it counts the switch alone and not the initial "Green".
    QSignalSpy spy(&AppTheme::instance(), &AppTheme::changed);
    test::waitFor(container->read(themeProvider)->setTheme(QStringLiteral("夜间")));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(AppTheme::instance().dark());
    EXPECT_EQ(app.theme()->pageBackground(), QColor(Qt::black));
  }
  // Without preferences the theme cannot load: logged, and "Default" is used.
  auto broken = std::make_shared<state::Container>();
  QStringList lines;
  LogUtils::setSinkForTesting([&](const QString& line) { lines << line; });
  AppRoot app(broken, &router, never);
  app.start();
  LogUtils::setSinkForTesting(nullptr);
  // The shared theme was last switched to the night one, so "Default" proves that the fallback is
  // really applied.
  EXPECT_EQ(AppTheme::instance().name(), QStringLiteral("Default"));
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.front().contains(QStringLiteral("⚠️ 主题加载失败，使用默认主题: "))) << lines.front().toStdString();
}

}  // namespace
}  // namespace pellbrook
