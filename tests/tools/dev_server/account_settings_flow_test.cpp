// The account pages' models against the dev server: what each page changes is
// read back from the server's own state.
#include <gtest/gtest.h>

#include "support/api_service.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/current_user_provider.h"
#include "support/dev_server_fixture.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/pages/auth/bind_phone_page_model.h"
#include "ui/pages/auth/change_phone_page_model.h"
#include "ui/pages/profile/edit_profile_page_model.h"
#include "ui/pages/settings/change_password_page_model.h"

namespace pellbrook {
namespace {

// Two tests register this number before signing in with it; the guest test leaves it unregistered,
// because binding it there has to succeed.
const QString kSettingsPhone = QStringLiteral("13900000000");
// Longer than the page's rule for new passwords: the old one must still pass.
const QString kSettingsPassword = QStringLiteral("a-registered-password");

// Drives a page model the way its page would, then checks the outcome twice: on the server through
// get and login, and in the notifier that user returned. Both views are needed, as a page could
// change the server and leave the app's own state stale.
class AccountSettingsFlowTest : public test::DevServerTest {
 protected:
  // The base class comes first because the override builds its service on the fixture's client.
  // The lambda reads client when the provider is first read, not here.
  void SetUp() override {
    DevServerTest::SetUp();
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        authApiServiceProvider.overrideWith([this](state::Ref&) { return std::make_shared<AuthApiService>(*client); })});
    router = std::make_unique<AppRouter>(buildRouteTable(), QStringLiteral("/"));
  }
  // The container and the router go before the base class, since the services in the container
  // were built on what it takes down.
  void TearDown() override {
    container->dispose();
    router.reset();
    DevServerTest::TearDown();
  }
  // Waits for the stored session to be restored, so that a login or a page that follows starts
  // from a settled state. A timeout is recorded as a failure and the notifier is still returned:
  // ASSERT macros cannot be used in a function that returns a value.
  std::shared_ptr<CurrentUserNotifier> user() {
    auto notifier = container->read(currentUserProvider);
    EXPECT_TRUE(test::waitUntil([&] { return notifier->restored(); }));
    return notifier;
  }
  // Pushes the location before building the model, so the model starts with its own page on the
  // router. The message connection is made before componentComplete, which lets messages sent
  // during completion reach the list too. The model is also the connection's context object, so
  // the connection ends with it.
  template <class Model>
  std::unique_ptr<Model> openPage(const char* location) {
    router->push(QString::fromLatin1(location));
    auto model = std::make_unique<Model>(container, router.get());
    QObject::connect(model.get(), &PageModel::message, model.get(), [this](const QString& text) { messages << text; });
    model->componentComplete();
    return model;
  }

  std::shared_ptr<state::Container> container;
  std::unique_ptr<AppRouter> router;
  // Collects the messages of all pages opened in one test, so the checks look at the last entry.
  QStringList messages;
};

TEST_F(AccountSettingsFlowTest, AMemberRenamesItselfAndChangesPasswordAndNumber) {
  registerAccount(kSettingsPhone, kSettingsPassword);
  auto signedIn = user();
  test::waitFor(signedIn->login(kSettingsPhone, kSettingsPassword));
  ASSERT_TRUE(signedIn->signedIn());

  auto profile = openPage<EditProfilePageModel>("/edit_profile");
  // Waiting for the name given at registration shows that the page has loaded; an edit made
  // earlier could cross with that load.
  ASSERT_TRUE(test::waitUntil([&] { return profile->nickname() == "新同学"; }));
  // The spaces on both sides are deliberate: the server and the notifier must both end up with the
  // name without them.
  profile->setNickname("  青岚同学  ");
  test::waitFor(profile->submitForm());
  EXPECT_EQ(messages.last(), "用户信息修改成功");
  EXPECT_EQ(get(QStringLiteral("/v1/auth/user"))["nickname"], "青岚同学");
  EXPECT_EQ(signedIn->state()->nickname, "青岚同学");
  EXPECT_NE(router->path(), "/edit_profile");  // the page closed

  auto password = openPage<ChangePasswordPageModel>("/settings/change_password");
  password->setOldPassword(kSettingsPassword);
  password->setNewPassword("renewed-1");
  test::waitFor(password->changePassword());
  EXPECT_EQ(messages.last(), "修改成功！");
  // Both logins are needed. The new password being accepted would not show that the old one has
  // stopped working.
  EXPECT_EQ(login(kSettingsPhone, kSettingsPassword)["msg"], "手机号或密码错误");
  EXPECT_EQ(login(kSettingsPhone, QStringLiteral("renewed-1"))["success"], true);

  auto phone = openPage<ChangePhonePageModel>("/settings/change_phone");
  phone->setNewPhone("13700000000");
  test::waitFor(phone->submitNewPhone());
  EXPECT_EQ(messages.last(), "手机号修改成功");
  EXPECT_EQ(get(QStringLiteral("/v1/auth/user"))["mobile"], "13700000000");
  // No new login happens in between, so the page itself has to bring the notifier up to date.
  EXPECT_EQ(signedIn->state()->mobile, "13700000000");
}

TEST_F(AccountSettingsFlowTest, AGuestBindsItsDeviceAccountToANumber) {
  // Signs the guest in under the device id that the app's own storage reports, so the account
  // belongs to the device the bind page runs on.
  const Json guest = post(QStringLiteral("/v1/auth/guest"),
                          Json{{"DeviceId", test::waitFor(SecureStorageService::getDeviceId()).toStdString()},
                               {"ClientType", "APP"}});
  // The tokens must be stored before user() reads the provider, because the notifier restores its
  // session from what is there at that point.
  keepTokens(guest, true);
  // Noted before the binding, to prove afterwards that the account was kept and not replaced by a
  // new one.
  const std::string guestId = get(QStringLiteral("/v1/auth/user"))["id"];
  auto current = user();

  auto bind = openPage<BindPhonePageModel>("/bind-phone");
  // The mode is settled after the page opens, so the fields are filled in once it is known.
  ASSERT_TRUE(test::waitUntil([&] { return bind->mode() == BindPhonePageModel::Mode::guest; }));
  bind->setPhone(kSettingsPhone);
  bind->setPassword("secret1");
  bind->setConfirmation("secret1");
  test::waitFor(bind->bindPhone());
  EXPECT_EQ(messages.last(), "绑定成功");
  // An ASSERT, because the checks below dereference the state.
  ASSERT_TRUE(current->signedIn());
  // The same account as the guest's, now with the number; it signs in by phone.
  EXPECT_EQ(current->state()->id.toStdString(), guestId);
  EXPECT_EQ(current->state()->mobile, kSettingsPhone);
  EXPECT_EQ(login(kSettingsPhone, QStringLiteral("secret1"))["success"], true);
}

TEST_F(AccountSettingsFlowTest, AMemberSetsUpPhoneLoginWithTheSmsCode) {
  registerAccount(kSettingsPhone, kSettingsPassword);
  auto signedIn = user();
  test::waitFor(signedIn->login(kSettingsPhone, kSettingsPassword));
  auto bind = openPage<BindPhonePageModel>("/bind-phone");
  ASSERT_TRUE(test::waitUntil([&] { return bind->mode() == BindPhonePageModel::Mode::member; }));
  // The page opens with the member's present number filled in.
  EXPECT_EQ(bind->phone(), kSettingsPhone);
  // The own number is taken already; a new one gets a code.
  bind->setPhone("13600000000");
  test::waitFor(bind->requestCode());
  EXPECT_EQ(messages.last(), "验证码已发送");
  // The code is looked up by number and purpose, and exists only after requestCode has finished.
  bind->setCode(printedCode(QStringLiteral("13600000000"), QStringLiteral("bind_phone")));
  bind->setPassword("fresh-pass");
  bind->setConfirmation("fresh-pass");
  test::waitFor(bind->bindPhone());
  EXPECT_EQ(messages.last(), "手机号登录已设置");
  EXPECT_EQ(signedIn->state()->mobile, "13600000000");
  // Signing in with the new number and the new password shows that the page changed both together.
  EXPECT_EQ(login(QStringLiteral("13600000000"), QStringLiteral("fresh-pass"))["success"], true);
}

}  // namespace
}  // namespace pellbrook
