// Saves a PNG of each account page (password, profile, deletion, phone binding
// and change) as a signed-in member or a guest sees it, driven through the
// page's own model against a local test server. Run under a virtual display:
//   xvfb-run -a -s "-screen 0 1280x900x24" env QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software \
//     build/tests/account_pages_shots docs/screenshots/account
#include <QDir>
#include <QHash>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <functional>
#include <iostream>

#include "app_bootstrap/app_bootstrap.h"
#include "core/platform/frame_scheduler.h"
#include "core/platform/qml_engine_setup.h"
#include "core/platform/secure_store.h"
#include "data/api/api_client.h"
#include "support/api_service.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/current_user_provider.h"
#include "support/test_api_server.h"
#include "support/wait.h"
#include "support/shot_tools.h"
#include "ui/pages/auth/bind_phone_page_model.h"
#include "ui/pages/auth/change_phone_page_model.h"
#include "ui/pages/profile/edit_profile_page_model.h"
#include "ui/pages/settings/change_password_page_model.h"
#include "ui/page_model/page_scope.h"

// A statically linked QML plugin has to be imported by name; without this the linker may drop it
// and "import Pellbrook" below would fail.
Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

using namespace pellbrook;

namespace {


const Json kMember = {{"id", "u1"}, {"nickname", "青岚同学"}, {"mobile", "13800000000"}, {"hasPassword", true}};
const Json kGuest = {{"id", "g1"}, {"nickname", "游客5821"}, {"mobile", "guest_7f3a9c2e"}, {"hasPassword", false}};

// One picture: where to go, who is signed in and what to do there. user is both the server's reply
// and the cached profile, while guest is the flag in secure storage. They are set separately:
// edit_profile_guest combines the guest's profile with a false flag. A null act takes the page as
// it opens.
struct Shot {
  const char* name;
  const char* location;
  Json user;
  bool guest;
  // Fills the page through its model (the page's root item is passed).
  std::function<void(QObject* page)> act;
};

// The page item of the visual tree with this objectName.
QQuickItem* findPage(QQuickItem* root, const QString& objectName) {
  // The recursion also passes through here, and a null root simply finds nothing. The walk is
  // depth-first and tests an item before its children, so the outermost match on a branch wins.
  if (!root) return nullptr;
  if (root->objectName() == objectName) return root;
  // childItems() follows the visual tree, which can differ from the QObject parents that
  // findChild() follows.
  for (QQuickItem* child : root->childItems()) {
    if (QQuickItem* found = findPage(child, objectName)) return found;
  }
  return nullptr;
}

// Maps the page name in the router's PageSpec to the objectName of that page's root item. A page
// whose shot has an act needs an entry here, since the act starts from the item found by this
// name.
const QHash<QString, QString> kPageObjects = {
    {QStringLiteral("ChangePasswordPage"), QStringLiteral("changePasswordPage")},
    {QStringLiteral("EditProfilePage"), QStringLiteral("editProfilePage")},
    {QStringLiteral("AccountDeletionPage"), QStringLiteral("accountDeletionPage")},
    {QStringLiteral("BindPhonePage"), QStringLiteral("bindPhonePage")},
    {QStringLiteral("ChangePhonePage"), QStringLiteral("changePhonePage")},
};

template <class Model>
Model* modelOf(QObject* page) {
  // Searches all QObject descendants, so the model must be owned somewhere below the page's root
  // item.
  return page ? page->findChild<Model*>() : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString outDir = test::startPageShots(argc, argv, QStringLiteral("account_pages_shots"));
  test::ShotScratch scratch;

  test::TestApiServer server;
  Json user = kMember;
  // Captures user by reference: the loop assigns it for each shot, and this one handler then
  // answers with that shot's profile.
  server.on("GET", "/v1/auth/user", [&user](const auto&) { return test::ScriptedReply::ok(user); });
  server.on("POST", "/v1/auth/code/send", [](const auto&) { return test::ScriptedReply::ok(); });
  // Held, so that the shot shows the page while it submits.
  server.on("PUT", "/v1/auth/user", [](const auto&) { return test::ScriptedReply::ok().delayed(60000); });
  ApiClient::Options options;
  options.baseUrl = server.baseUrl();
  ApiClient client(options);

  const std::vector<Shot> shots{
      {"change_password", "/settings/change_password", kMember, false, nullptr},
      {"change_password_rules", "/settings/change_password", kMember, false,
       [](QObject* page) {
         auto* model = modelOf<ChangePasswordPageModel>(page);
         model->setOldPassword("abc");
         model->setNewPassword("12345");
         model->submit();
       }},
      {"edit_profile", "/edit_profile", kMember, false, nullptr},
      {"edit_profile_saving", "/profile/edit_profile", kMember, false,
       [](QObject* page) {
         auto* model = modelOf<EditProfilePageModel>(page);
         model->setNickname("青岚备考中");
         model->submit();
       }},
      {"edit_profile_guest", "/edit_profile", kGuest, false,
       [](QObject* page) {
         auto* model = modelOf<EditProfilePageModel>(page);
         model->setNickname("x");
         model->submit();
       }},
      {"account_deletion", "/account_deletion", kMember, false, nullptr},
      {"bind_phone_guest", "/bind-phone", kGuest, true, nullptr},
      {"bind_phone_member", "/bind-phone", kMember, false,
       [](QObject* page) {
         // The two passwords differ and no code is entered, so submitting meets the form's own
         // rules. The phone number is valid, which lets sendCode() go through first.
         auto* model = modelOf<BindPhonePageModel>(page);
         model->setPhone("13900000000");
         model->sendCode();
         model->setPassword("secret1");
         model->setConfirmation("secret2");
         model->submit();
       }},
      {"change_phone", "/settings/change_phone", kMember, false,
       [](QObject* page) {
         auto* model = modelOf<ChangePhonePageModel>(page);
         // Seven digits, too short for the eleven of a mobile number.
         model->setNewPhone("1280000");
         model->submit();
       }},
  };

  int failures = 0;
  for (const Shot& shot : shots) {
    // A new in-memory store for each shot, so that no tokens or guest flag carry over from the one
    // before.
    SecureStorageService::resetForTesting(std::make_shared<MemorySecureStore>());
    const auto tokens = server.issueTokens();
    test::waitFor(SecureStorageService::saveAccessToken(tokens.accessToken));
    test::waitFor(SecureStorageService::saveRefreshToken(tokens.refreshToken));
    test::waitFor(SecureStorageService::saveIsGuest(shot.guest));
    // The server's reply and the cached profile change together and before the bootstrap is built,
    // so whichever the session restore reads, it finds the same user.
    user = shot.user;
    scratch.prefs->setString(QStringLiteral("user_data"), QString::fromStdString(shot.user.dump()));

    // Built anew for each shot, which gives each picture its own router and container. The API
    // client and the server are shared; only the auth service is overridden to use them.
    auto bootstrap = std::make_unique<AppBootstrap>(
        scratch.prefs, eventLoopFrameScheduler(),
        std::vector<state::Override>{authApiServiceProvider.overrideWith(
            [&client](state::Ref&) { return std::make_shared<AuthApiService>(client); })});
    auto notifier = bootstrap->container().read(currentUserProvider);
    (void)test::waitUntil([&] { return notifier->restored(); });

    // Locals are destroyed in reverse order, so the engine and its QML go before the scope, and
    // the scope before the bootstrap. Moving the engine above the scope would leave its context
    // pointing at a destroyed object.
    PageScope scope(bootstrap->sharedContainer(), bootstrap->router());
    QQmlApplicationEngine engine;
    configureQmlEngine(engine);
    // The scope and shotRouter must be in the context before loadData(), because the QML looks
    // them up while it is being created.
    PageScope::install(engine.rootContext(), &scope);
    engine.rootContext()->setContextProperty(QStringLiteral("shotRouter"), bootstrap->router());
    engine.loadData(R"(
      import QtQuick
      import QtQuick.Controls
      import QtQuick.Controls.Material
      import QtQuick.Window
      import Pellbrook
      Window {
        width: 900; height: 760; visible: true
        Material.theme: Theme.dark ? Material.Dark : Material.Light
        Material.primary: Theme.primary
        Material.accent: Theme.primary
        Rectangle { anchors.fill: parent; color: Theme.pageBackground }
        RouterView { anchors.fill: parent; router: shotRouter }
      })");
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    // Without a window no shot can succeed, so the run ends here rather than counting a failure
    // for each one.
    if (!window) return 1;
    bootstrap->router()->push(QString::fromLatin1(shot.location));
    // A fixed pause rather than a condition: the page has to load and settle before it is searched
    // for and photographed.
    test::runEventsFor(900);
    QObject* page = findPage(window->contentItem(), kPageObjects.value(bootstrap->router()->visiblePage().page));
    if (shot.act) {
      if (!page) {
        std::cout << "FAILED to find the page of " << shot.name << std::endl;
        // Counted and skipped, so the remaining shots are still taken and the exit code still
        // reports the failure.
        ++failures;
        continue;
      }
      shot.act(page);
      // Time for the replies and messages to show. The profile update is held for 60 seconds, far
      // longer than these 700 ms, so the edit_profile_saving shot catches the page while it
      // submits.
      test::runEventsFor(700);
    }
    const QString file = QDir(outDir).filePath(QString::fromLatin1(shot.name) + QStringLiteral(".png"));
    failures += test::saveWindowShot(window, file) ? 0 : 1;
    window->close();
  }
  return failures == 0 ? 0 : 1;
}
