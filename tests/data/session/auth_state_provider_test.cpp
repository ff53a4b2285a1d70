/*
 * Pins that the notifier emits on each enterWillLogout and each reset, even when the state stays
 * equal, and that the latest reason stands until a reset restores the default state.
 */
#include "data/session/auth_state_provider.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "support/qt_printers.h"

namespace pellbrook {
namespace {

TEST(AuthStateNotifier, EveryCallNotifiesAlsoWithoutAChange) {
  AuthStateNotifier notifier;
  QSignalSpy spy(&notifier, &AuthStateNotifier::changed);
  notifier.enterWillLogout(QStringLiteral("session_revoked"));
  notifier.enterWillLogout(QStringLiteral("session_revoked"));
  EXPECT_EQ(spy.count(), 2);
  EXPECT_EQ(notifier.state().reason, QStringLiteral("session_revoked"));
  notifier.enterWillLogout(QStringLiteral("ver_mismatch"));
  EXPECT_EQ(notifier.state().reason, QStringLiteral("ver_mismatch")) << "a later reason replaces the earlier";
  notifier.reset();
  notifier.reset();
  // Three enterWillLogout calls and two resets make five, so the second reset emits as well.
  EXPECT_EQ(spy.count(), 5);
  EXPECT_EQ(notifier.state(), AuthStateModel{});
}

}  // namespace
}  // namespace pellbrook
