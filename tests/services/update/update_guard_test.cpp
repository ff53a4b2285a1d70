/*
 * Checks when an update guard allows a restart: not on certain exam, practice and horizontal web
 * view routes, and not while an activity is held. Signal spies count its change notifications.
 */
#include "services/update/update_guard.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace pellbrook;

namespace {

class UpdateGuardTest : public ::testing::Test {
 protected:
  // The guard is a process-wide singleton, so a path or activity left by one test would otherwise
  // leak into the next.
  void SetUp() override { guard.resetForTesting(); }
  void TearDown() override { guard.resetForTesting(); }
  UpdateGuard& guard = UpdateGuard::instance();
};

TEST_F(UpdateGuardTest, BlockedRoutePaths) {
  // Practice routes match by prefix, exam routes need something after "exam/", and
  // "/webview-horizontal" blocks only as a whole path.
  const std::vector<std::pair<QString, bool>> cases = {
      {"", true},
      {"/home", true},
      {"/question_bank/mock_exam/practice", false},
      {"/question_bank/mock_exam/practice_v2/9", false},
      {"/question_bank/mock_exam/exam/12", false},
      {"/question_bank/mock_exam/exam", true},
      {"/webview-horizontal", false},
      {"/webview_horizontal_mock_exam", false},
      {"/webview-horizontal/extra", true},
      {"/question_bank/mock_exam", true},
  };
  for (const auto& [path, allowed] : cases) {
    guard.setCurrentPath(path);
    EXPECT_EQ(guard.canRestart(), allowed) << path.toStdString();
  }
}

TEST_F(UpdateGuardTest, ActivitiesBlockUntilTheLastEnds) {
  QSignalSpy changed(&guard, &UpdateGuard::changed);
  const auto first = guard.beginActivity();
  const auto second = guard.beginActivity();
  EXPECT_FALSE(first == second);
  EXPECT_FALSE(guard.canRestart());
  guard.endActivity(first);
  EXPECT_FALSE(guard.canRestart());
  guard.endActivity(first);  // not held any more: no notification
  guard.endActivity(second);
  EXPECT_TRUE(guard.canRestart());
  // Two begins and two effective ends make 4; ending the first activity again adds nothing.
  EXPECT_EQ(changed.count(), 4);
}

TEST_F(UpdateGuardTest, OnlyADifferentPathNotifies) {
  QSignalSpy changed(&guard, &UpdateGuard::changed);
  guard.setCurrentRoutePath("/home");
  guard.setCurrentRoutePath("/home");
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(guard.currentPath(), "/home");
}

}  // namespace
