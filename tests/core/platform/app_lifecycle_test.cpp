/*
 * Checks how a lifecycle object whose state is set by hand answers whether the app is in front,
 * and that its change signal fires only when the state differs from the one before.
 */
#include "core/platform/app_lifecycle.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace pellbrook {
namespace {

TEST(AppLifecycleTest, ResumedAndInactiveCountAsInFront) {
  SettableAppLifecycle lifecycle;
  EXPECT_TRUE(lifecycle.inForeground()) << "no report yet counts as resumed";
  const std::vector<std::pair<AppLifecycleState, bool>> cases = {
      {AppLifecycleState::Inactive, true},
      {AppLifecycleState::Hidden, false},
      {AppLifecycleState::Paused, false},
      {AppLifecycleState::Resumed, true},
  };
  for (const auto& [state, inFront] : cases) {
    lifecycle.set(state);
    EXPECT_EQ(lifecycle.inForeground(), inFront) << static_cast<int>(state);
  }
}

TEST(AppLifecycleTest, ReportsOnlyRealChanges) {
  SettableAppLifecycle lifecycle;
  QSignalSpy changes(&lifecycle, &AppLifecycle::stateChanged);
  // A fresh object already counts as resumed, so this call emits nothing; the second Hidden is
  // also silent, which leaves one signal from three calls.
  lifecycle.set(AppLifecycleState::Resumed);
  lifecycle.set(AppLifecycleState::Hidden);
  lifecycle.set(AppLifecycleState::Hidden);
  ASSERT_EQ(changes.size(), 1);
  EXPECT_EQ(changes.at(0).at(0).value<AppLifecycleState>(), AppLifecycleState::Hidden);
}

}  // namespace
}  // namespace pellbrook
