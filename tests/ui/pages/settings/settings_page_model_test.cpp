/*
 * Checks which rows the settings menu offers to members and guests, where each row leads, and how
 * a sign-out is confirmed, carried out or reported as failed. Tests sign in first, then open the
 * page, since the model takes its session from the shared container. Outcomes are read from the
 * row keys, the router path, the collected messages and a spy on the confirmation signal.
 */
#include "ui/pages/settings/settings_page_model.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/platform/preferences_store.h"
#include "core/platform/secure_store.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_service.h"
#include "support/account_page_fixture.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

class SettingsPageTest : public test::AccountPageTest {
 protected:
  void SetUp() override {
    AccountPageTest::SetUp();
    // Sign-outs succeed on the server by default, so a failure in a test comes from the device's
    // own storage.
    server->on("POST", "/v1/auth/logout", [](const RecordedRequest&) { return ScriptedReply::ok(); });
  }

  std::unique_ptr<SettingsPageModel> openPage() {
    router->go(QStringLiteral("/profile/settings"));
    auto model = std::make_unique<SettingsPageModel>(container, router.get());
    // The model is also the context object, so the connection ends with it and cannot outlive the
    // page under test.
    QObject::connect(model.get(), &PageModel::message, model.get(),
                     [this](const QString& text) { messages << text; });
    return model;
  }

  // Keeps the menu order, so comparing the lists checks the order of the rows as well as their
  // presence.
  static QStringList keysOf(const SettingsPageModel& model) {
    QStringList keys;
    for (const QVariant& row : model.rows()) keys << row.toMap().value(QStringLiteral("key")).toString();
    return keys;
  }
};

TEST_F(SettingsPageTest, TheMenuAndWhereEachRowLeads) {
  signIn();
  auto model = openPage();
  EXPECT_EQ(keysOf(*model), (QStringList{"editProfile", "changePassword", "questionUpdate", "agreement", "privacy", "about"}));
  // An empty title marks a row that opens a page of the app itself; the loop then skips the web
  // page arguments.
  const struct {
    QString key;
    QString path;
    QString title;  // of a web page
    QString urlEnd;
  } cases[] = {
      {"editProfile", "/edit_profile", "", ""},
      {"changePassword", "/settings/change_password", "", ""},
      {"questionUpdate", "/question-update", "", ""},
      {"agreement", "/webview", "用户协议", "/ql/app_ql_agreement.html"},
      {"privacy", "/webview", "隐私政策", "/ql/app_ql_privacy.html"},
      {"about", "/settings/about", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.toStdString());
    // Each row navigates away, so every case starts again from the settings page.
    router->go(QStringLiteral("/profile/settings"));
    model->openRow(c.key);
    EXPECT_EQ(router->path(), c.path);
    if (c.title.isEmpty()) continue;
    const QVariantMap args = router->visiblePage().arguments;
    EXPECT_EQ(args.value(QStringLiteral("title")).toString(), c.title);
    // Only the end of the address is compared, which leaves the host open.
    EXPECT_TRUE(args.value(QStringLiteral("url")).toString().endsWith(c.urlEnd));
  }
}

// A guest session holds a user record too, but no account of its own: the
// account rows and the sign-out are offered to a signed-in member only.
TEST_F(SettingsPageTest, AGuestIsOfferedNeitherTheAccountRowsNorTheSignOut) {
  auto guest = signInAsGuest();
  // A user record is present, so the refusals below cannot be put down to a missing one.
  ASSERT_TRUE(guest->state().has_value());
  auto model = openPage();
  QSignalSpy asked(model.get(), &SettingsPageModel::signOutConfirmationRequested);
  EXPECT_FALSE(model->signedIn());
  EXPECT_EQ(keysOf(*model), (QStringList{"questionUpdate", "agreement", "privacy", "about"}));
  model->requestSignOut();
  EXPECT_EQ(asked.size(), 0);
  // The hidden rows are opened by key, past the menu: the model itself has to refuse them.
  for (const char* key : {"editProfile", "changePassword"}) {
    router->go(QStringLiteral("/profile/settings"));
    model->openRow(QString::fromLatin1(key));
    EXPECT_EQ(router->path(), QStringLiteral("/profile/settings")) << key;
  }
}

TEST_F(SettingsPageTest, ASignOutIsConfirmedThenShowsTheSignedOutProfile) {
  auto user = signIn();
  auto model = openPage();
  QSignalSpy asked(model.get(), &SettingsPageModel::signOutConfirmationRequested);
  model->requestSignOut();
  ASSERT_EQ(asked.size(), 1);
  model->cancelSignOut();
  EXPECT_TRUE(user->state().has_value()) << "cancelled: still signed in";

  // Holds the busy state at each change signal; the sign-out must begin with true and end with
  // false.
  QList<bool> busy;
  // Asking again from inside the signal hits the moment when the sign-out is running. If that were
  // accepted, the spy would count more than two: one for the cancelled request and one for the
  // confirmed.
  QObject::connect(model.get(), &SettingsPageModel::changed, model.get(), [&] {
    busy << model->signingOut();
    if (model->signingOut()) model->requestSignOut();  // while it runs no second confirmation opens
  });
  model->requestSignOut();
  model->confirmSignOut();
  // The emptiness test comes first because last() may not be called on an empty list.
  ASSERT_TRUE(test::waitUntil([&] { return !busy.isEmpty() && !busy.last(); }));
  EXPECT_EQ(busy.first(), true);
  EXPECT_EQ(asked.size(), 2);
  EXPECT_FALSE(user->state().has_value());
  EXPECT_EQ(router->path(), QStringLiteral("/profile"));
  // The same model drops the account rows; the page need not be opened again.
  EXPECT_EQ(keysOf(*model), (QStringList{"questionUpdate", "agreement", "privacy", "about"}));
  EXPECT_FALSE(model->signedIn());
  // The sign-out moved to the profile, so the router is brought back to make a wrongly opened row
  // visible as a changed path.
  router->go(QStringLiteral("/profile/settings"));
  model->openRow(QStringLiteral("editProfile"));  // no longer offered: nothing happens
  EXPECT_EQ(router->path(), QStringLiteral("/profile/settings"));
  EXPECT_TRUE(messages.isEmpty());
}

// A member whose record has no nickname is still signed in: the account
// rows and the sign-out stay offered.
TEST_F(SettingsPageTest, AMemberWithABlankNicknameCanSignOut) {
  // Has to be set before signIn(), so that the record signed in with carries the blank nickname.
  userJson["nickname"] = "  ";
  auto user = signIn();
  ASSERT_TRUE(user->state().has_value());
  auto model = openPage();
  EXPECT_TRUE(model->signedIn());
  EXPECT_EQ(keysOf(*model), (QStringList{"editProfile", "changePassword", "questionUpdate", "agreement", "privacy", "about"}));
  QSignalSpy asked(model.get(), &SettingsPageModel::signOutConfirmationRequested);
  model->requestSignOut();
  EXPECT_EQ(asked.size(), 1);
}

TEST_F(SettingsPageTest, AFailedSignOutIsReportedAndTheButtonComesBack) {
  signIn();
  auto model = openPage();
  // No keyring, and the preferences it falls back on cannot be written (a
  // file is where their folder would be): the sign-out cannot be recorded.
  QFile blocker(dir.filePath(QStringLiteral("blocked")));
  // Opening for writing creates the file whose name the preferences path below needs as a folder.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The broken stores are put in only now, after the sign-in and the opening of the page, so that
  // the sign-out is the step that meets them.
  StorageService::setSharedPreferences(
      std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("blocked/preferences.ini"))));
  SecureStorageService::resetForTesting(std::make_shared<FailingSecureStore>());
  // Called directly, without the confirmation, because its result can be waited for.
  test::waitFor(model->signOut());
  EXPECT_FALSE(model->signingOut());
  ASSERT_EQ(messages.size(), 1);
  // Only the start of the text is fixed; the cause that follows may vary.
  EXPECT_TRUE(messages.first().startsWith(QStringLiteral("退出登录失败"))) << messages.first().toStdString();
  EXPECT_EQ(router->path(), QStringLiteral("/profile/settings"));
}

}  // namespace
}  // namespace pellbrook
