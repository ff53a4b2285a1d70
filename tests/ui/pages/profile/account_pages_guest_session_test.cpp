// The 我 page and the settings page tell a guest from a member by the
// session's own state, which the sign-in and the sign-out set: what the
// secure store holds meanwhile is not read again on each change.
#include <gtest/gtest.h>

#include <functional>

#include "data/storage/secure_storage_service.h"
#include "support/account_page_fixture.h"
#include "ui/pages/profile/profile_page_model.h"
#include "ui/pages/settings/settings_page_model.h"

namespace pellbrook {
namespace {

class AccountPagesGuestSessionTest : public test::AccountPageTest {};

TEST_F(AccountPagesGuestSessionTest, TheProfileAndSettingsPagesFollowTheSessionsGuestState) {
  serveSignInAndSignOut();
  // A guest session whose user record the server gave.
  auto user = signInAsGuest();
  ProfilePageModel profile(container, router.get());
  SettingsPageModel settings(container, router.get());
  ASSERT_TRUE(test::waitUntil([&] { return profile.loaded(); }));

  struct Step {
    const char* what;
    std::function<void()> act;
    bool member;
  };
  const Step steps[] = {
      {"a guest session", [] {}, false},
      {"signed in", [&] { test::waitFor(user->login(QStringLiteral("13800000000"), QStringLiteral("pw"))); }, true},
      // Nothing but the session's sign-in and sign-out decides: a stale flag
      // in the store is not taken up when the user is read again.
      {"the user read again over a stale stored flag",
       [&] {
         test::waitFor(SecureStorageService::saveIsGuest(true));
         test::waitFor(user->refreshUser());
       },
       true},
      {"signed out", [&] { test::waitFor(user->logout()); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(profile.member(), step.member);
    EXPECT_EQ(profile.guestBannerShown(), !step.member);
    EXPECT_EQ(settings.signedIn(), step.member);
    EXPECT_EQ(settings.rows().size(), step.member ? 6 : 4);
  }
}

}  // namespace
}  // namespace pellbrook
