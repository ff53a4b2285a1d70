// The register, reset and sign-in pages against the dev server: every request
// they make is served, and the code the server prints is the one it accepts.
#include <gtest/gtest.h>

#include "data/session/auth_api_service.h"
#include "data/session/auth_service.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/current_user_provider.h"
#include "support/dev_server_fixture.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/pages/auth/forgot_password_page_model.h"
#include "ui/pages/auth/login_page_model.h"
#include "ui/pages/auth/register_page_model.h"

namespace pellbrook {
namespace {

const QString kPagesPhone = QStringLiteral("13700000000");

// The pages opened in a test share one container and one router, so a sign-in or navigation by one
// page is visible to the next and to the checks. Their messages gather in one list in order, which
// is why the tests look at the last one.
class AccountPagesFlowTest : public test::DevServerTest {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    // Built after the base set-up and disposed before the base tear-down, so the container lives
    // entirely within the fixture it draws its auth service from.
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        authServiceOnClient()});
  }
  void TearDown() override {
    container->dispose();
    DevServerTest::TearDown();
  }

  template <class Model>
  std::unique_ptr<Model> openPage() {
    auto vm = std::make_unique<Model>(container, &router);
    // The page model is also the connection's context, so the connection ends with the page.
    QObject::connect(vm.get(), &PageModel::message, vm.get(), [this](const QString& text) { messages << text; });
    return vm;
  }

  // Asks for a code on `vm` and types in what the server printed.
  void enterPrintedCode(CodeFormModel& vm, const QString& scene) {
    // The phone must be set on the page beforehand, since the printed code is looked up by number
    // and scene. A failed ASSERT here leaves only this helper; the calling test runs on.
    test::waitFor(vm.sendCodeNow());
    ASSERT_EQ(messages.last(), QStringLiteral("验证码已发送"));
    vm.setCode(printedCode(vm.phone(), scene));
    ASSERT_FALSE(vm.code().isEmpty());
  }

  // The page is gone when this returns, so callers judge the sign-in by messages, router and
  // container. A refused password does not throw; it shows up as a message.
  void signIn(const QString& phone, const QString& password) {
    auto vm = openPage<LoginPageModel>();
    vm->setPhone(phone);
    vm->setPassword(password);
    test::waitFor(vm->submit());
  }

  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable()};
  QStringList messages;
};

// One account goes through all three pages in order, each step relying on what the previous one
// left on the server.
TEST_F(AccountPagesFlowTest, RegisterResetAndSignIn) {
  router.go("/register");
  auto registration = openPage<RegisterPageModel>();
  registration->setNickname(QStringLiteral("新同学"));
  registration->setPhone(kPagesPhone);
  registration->setPassword(QStringLiteral("first-pass"));
  registration->setConfirmation(QStringLiteral("first-pass"));
  registration->setAgreed(true);
  enterPrintedCode(*registration, QStringLiteral("register"));
  test::waitFor(registration->submitNow());
  ASSERT_EQ(messages.last(), QStringLiteral("注册成功！请登录。"));
  EXPECT_EQ(router.path(), QStringLiteral("/login"));

  router.push("/forgot-password");
  auto reset = openPage<ForgotPasswordPageModel>();
  reset->setPhone(kPagesPhone);
  reset->setPassword(QStringLiteral("second-pass"));
  reset->setConfirmation(QStringLiteral("second-pass"));
  enterPrintedCode(*reset, QStringLiteral("reset"));
  test::waitFor(reset->submitNow());
  ASSERT_EQ(messages.last(), QStringLiteral("密码重置成功！请使用新密码登录。"));
  EXPECT_EQ(router.path(), QStringLiteral("/login"));

  // The old password is tried first, to show that the reset replaced it and did not merely add a
  // second one.
  signIn(kPagesPhone, QStringLiteral("first-pass"));
  EXPECT_EQ(messages.last(), QStringLiteral("手机号或密码错误"));
  signIn(kPagesPhone, QStringLiteral("second-pass"));
  auto user = container->read(currentUserProvider);
  ASSERT_TRUE(user->state());
  // The nickname typed at registration comes back, so this is the account made above and not a
  // fresh one.
  EXPECT_EQ(user->state()->nickname, QStringLiteral("新同学"));
  EXPECT_EQ(router.path(), QStringLiteral("/pdf-resources"));
}

// Nothing in this test registers the number, so signing in with it as a guest has to turn the
// guest into an account with that number and password.
TEST_F(AccountPagesFlowTest, AGuestSignsInWithANewNumberByBindingIt) {
  // The guest session the app opens for content requests.
  const Json guest = post(QStringLiteral("/v1/auth/guest"), Json{{"DeviceId", "device-1"}, {"ClientType", "APP"}});
  ASSERT_EQ(guest["success"], true) << guest.dump();
  test::waitFor(SecureStorageService::saveAccessToken(QString::fromStdString(guest["access_token"].get<std::string>())));
  test::waitFor(SecureStorageService::saveRefreshToken(QString::fromStdString(guest["refresh_token"].get<std::string>())));
  // Set to true first, so that the false read at the end proves that the sign-in cleared it.
  test::waitFor(SecureStorageService::saveIsGuest(true));

  router.go("/home");
  // The login page is pushed for a result, unlike in the test above, so success is checked by the
  // value it hands back and not by a new path. The task is kept while the sign-in runs and awaited
  // afterwards.
  auto result = router.pushForResult("/login");
  signIn(kPagesPhone, QStringLiteral("guest-pass"));
  // On failure the collected messages are printed, as they tell why the page gave no result.
  EXPECT_EQ(test::waitFor(std::move(result)), QVariant(true)) << messages.join('|').toStdString();
  auto user = container->read(currentUserProvider);
  ASSERT_TRUE(user->state());
  EXPECT_EQ(user->state()->mobile, kPagesPhone);
  EXPECT_FALSE(test::waitFor(SecureStorageService::isGuest()));

  // The number is now an account of its own: a plain sign-in works.
  EXPECT_EQ(login(kPagesPhone, QStringLiteral("guest-pass"))["success"], true);
}

}  // namespace
}  // namespace pellbrook
