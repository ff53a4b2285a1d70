/*
 * Runs the sign-in section's model against a scripted HTTP server, a fake WeChat SDK and a
 * scripted vendor channel, and checks button visibility, texts, messages and the signal that ends
 * a login. The fixture builds one state container whose providers lead to these fakes. A test
 * usually changes a fake or the stored session, creates a model for a given platform name, awaits
 * one of its handlers and then reads the model, the recorded messages and the server's request
 * counts. Two tests load the real QML instead, and the last one checks only static text functions.
 */
#include "ui/pages/auth/other_platform_sign_in_section_model.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "core/platform/qml_engine_setup.h"
#include "data/session/wechat_config_api_service.h"
#include "data/storage/preferences_provider.h"
#include "data/session/auth_service.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_service.h"
#include "data/session/wechat_config_service.h"
#include "data/session/current_user_provider.h"
#include "support/api_test_fixture.h"
#include "support/fake_wechat_sdk.h"
#include "support/qt_printers.h"
#include "support/quick_items.h"
#include "support/scripted_method_channel.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using namespace std::chrono_literals;
using test::RecordedRequest;
using test::ScriptedReply;


const QString kIdentitiesPath = QStringLiteral("/v1/auth/external-identities");

class OtherPlatformSignInTest : public test::ApiTestFixture {
 protected:
  // The base SetUp has to come first, because the lines after it already use the inherited server,
  // prefs and client. The replies scripted here are defaults that a test can replace later.
  void SetUp() override {
    ApiTestFixture::SetUp();
    server->on("GET", "/v1/auth/user", [](const RecordedRequest&) {
      return ScriptedReply::ok(Json{{"id", "u1"}, {"nickname", "小青"}});
    });
    // The login routes build their reply when the request arrives, so each login gets newly issued
    // tokens instead of one pair fixed during setup.
    server->on("POST", "/v1/auth/login/phone", [this](const RecordedRequest&) { return sessionReply(); });
    server->on("POST", "/v1/auth/wechat-login", [this](const RecordedRequest&) { return sessionReply(); });
    server->on("POST", "/v1/auth/external-login", [this](const RecordedRequest&) { return sessionReply(); });
    server->on("POST", "/v1/auth/external-bind", [](const RecordedRequest&) { return ScriptedReply::ok(); });
    server->replyJson("POST", "/v1/init/wx-config",
                      Json{{"code", 0}, {"msg", "ok"}, {"data", {{"wxAppId", "wx-server"}, {"universalLink", "https://l/"}}}});
    // Xiaomi is the only provider the server enables. Together with the "xiaomi" flavor in
    // vendorResolver() and the default deviceMaker this makes the vendor button appear.
    server->replyJson("GET", "/v1/auth/external-capabilities",
                      Json{{"code", 0}, {"msg", "ok"}, {"data", {{"providers", {{"xiaomi", true}}}}}});
    identities(Json::array());
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        state::overrideWithValue(sharedPreferencesProvider, prefs),
        authServiceOnClient(),
        wechatConfigServiceProvider.overrideWith([this](state::Ref&) {
          // Runs when the provider is built, not during SetUp, and reads `sdk` at that moment. A
          // test that replaces `sdk` must therefore invalidate this provider too, or the service
          // keeps the earlier fake.
          return std::make_shared<WechatConfigService>(
              std::make_shared<WechatConfigApiService>(*client), sdk,
              WechatConfigService::Defaults{QStringLiteral("wx-default"), QStringLiteral("https://api.example/ql/")});
        }),
        currentUserWithoutAnalytics()});
  }
  void TearDown() override {
    // The container goes first, while the server, client and prefs that its services were built on
    // still belong to a live fixture.
    container->dispose();
    ApiTestFixture::TearDown();
  }

  ScriptedReply sessionReply() {
    const auto tokens = server->issueTokens();
    return ScriptedReply::ok(Json{{"access_token", tokens.accessToken.toStdString()},
                                  {"refresh_token", tokens.refreshToken.toStdString()},
                                  {"sid", "s"},
                                  {"ver", 1}});
  }
  // `data` is the bare list of bound accounts; the success envelope is added here. The script
  // stays in place until the route is scripted again, also across the rows of a table test.
  void identities(const Json& data, int status = 200) {
    server->replyJson("GET", kIdentitiesPath, Json{{"code", 0}, {"msg", "ok"}, {"data", data}}, status);
  }

  // Waits for the stored session to be restored, so that a login or logout does not run alongside
  // the restore. The check is not fatal: after a timeout the notifier is still returned and the
  // test goes on.
  std::shared_ptr<CurrentUserNotifier> user() {
    auto notifier = container->read(currentUserProvider);
    EXPECT_TRUE(test::waitUntil([&] { return notifier->restored(); }));
    return notifier;
  }
  // The guest flag is written after the login has finished, so the value given here is the last
  // one stored. A guest is thus a normal login with the flag set.
  void signIn(bool guest) {
    auto notifier = user();
    test::waitFor(notifier->login("13800000000", "pw"));
    test::waitFor(SecureStorageService::saveIsGuest(guest));
  }

  OtherPlatformSignInSectionModel::Collaborators collaborators() {
    OtherPlatformSignInSectionModel::Collaborators c;
    c.wechatSdk = sdk;
    // Reads the field when the model asks for a credential, not when the model is made. That is
    // why the Apple test can blank the token after makeModel().
    c.requestAppleCredential = [this]() -> QCoro::Task<AppleLoginCredentialData> {
      AppleLoginCredentialData copy = appleCredential;
      co_return copy;
    };
    c.makeVendorResolver = [this] { return vendorResolver(); };
    // Short, so that the case without an answer ends quickly. It also limits the other cases: a
    // test that answers must do so within 100 ms of the model starting to wait.
    c.wechatAnswerTimeout = 100ms;
    return c;
  }
  // Takes the `sdk` pointer of this moment, so a replaced fake must be in place before the call.
  // Messages of all models in a test go into the same list, in the order they are shown.
  std::unique_ptr<OtherPlatformSignInSectionModel> makeModel(const QString& platform) {
    auto model = std::make_unique<OtherPlatformSignInSectionModel>(container, platform, collaborators());
    QObject::connect(model.get(), &PageModel::message,
                     [this](const QString& text) { messages << text; });
    return model;
  }

  // A Xiaomi package on a device of `deviceMaker`; the server's capabilities decide the rest.
  std::shared_ptr<VendorLoginCapabilityResolver> vendorResolver() {
    auto channel = std::make_shared<test::ScriptedMethodChannel>(kVendorAuthChannel);
    channel->answers.insert("getState", [](const QVariant&) {
      return QVariant(QVariantMap{{"flavor", "xiaomi"}, {"sdkIncluded", true}, {"configured", true}, {"available", true}});
    });
    channel->answers.insert("authorize", [](const QVariant&) { return QVariant(QVariantMap{{"authorizationCode", "mi"}}); });
    // Copied so that the resolver keeps the brand it was created with. Changing deviceMaker
    // afterwards affects only resolvers made later, which is why the Huawei check creates a second
    // model.
    const QString maker = deviceMaker;
    auto detector = std::make_shared<AndroidVendorDetector>([maker]() -> QCoro::Task<AndroidDeviceBrand> {
      co_return AndroidDeviceBrand{maker, maker};
    });
    // The callback holds its own reference to the container, so it does not depend on the
    // fixture's member when the capabilities are asked for later.
    auto c = container;
    return std::make_shared<VendorLoginCapabilityResolver>(
        detector, std::make_shared<NativeVendorLoginAdapter>(channel),
        [c]() -> QCoro::Task<ExternalAuthCapabilities> {
          auto auth = c->read(authServiceProvider);
          co_return co_await auth->getExternalCapabilities();
        });
  }

  std::shared_ptr<state::Container> container;
  std::shared_ptr<test::FakeWechatSdk> sdk = std::make_shared<test::FakeWechatSdk>();
  // Complete by default; a test blanks one part to get the incomplete case.
  AppleLoginCredentialData appleCredential{QStringLiteral("ac"), QStringLiteral("it"), QStringLiteral("ui"), std::nullopt};
  QString deviceMaker = QStringLiteral("Xiaomi");
  QStringList messages;
};

TEST_F(OtherPlatformSignInTest, DesktopSystemsShowAndStartNothing) {
  signIn(/*guest=*/false);
  // A bound account is waiting on the server, so a desktop model that loaded the list would show a
  // label and binding mode. With an empty list the checks below could not tell the difference.
  identities(Json::array({Json{{"provider", "WECHAT"}}}));
  // The other checks here pass a platform name, but the QML tests below depend on the system they
  // run on, so that system has to count as a desktop as well.
  EXPECT_TRUE(OtherPlatformSignInSectionModel::isDesktopPlatform(OtherPlatformSignInSectionModel::currentPlatform()))
      << "this build runs on a desktop system";
  for (const QString platform : {"windows", "macos", "linux"}) {
    auto model = makeModel(platform);
    model->start();
    model->pressWechat();
    model->pressVendor();
    model->pressApple();
    model->pressHuaweiQuick();
    // The press methods are not awaited, so events already queued get a turn before the model is
    // read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->sectionVisible()) << platform.toStdString();
    EXPECT_FALSE(model->wechatButtonVisible() || model->vendorButtonVisible() || model->appleButtonVisible() ||
                 model->huaweiQuickButtonVisible())
        << platform.toStdString();
    EXPECT_FALSE(model->bindingMode()) << platform.toStdString();
    EXPECT_TRUE(model->boundProviderLabels().isEmpty()) << platform.toStdString();
    EXPECT_TRUE(model->credentialsFormVisible()) << platform.toStdString();
    EXPECT_EQ(model->title(), "登录") << platform.toStdString();
    EXPECT_FALSE(model->loading()) << platform.toStdString();
  }
  // Read once after the loop, so each zero covers all three platforms together.
  EXPECT_EQ(server->requestCount(kIdentitiesPath), 0) << "the bound accounts are never loaded";
  EXPECT_EQ(server->requestCount("/v1/init/wx-config"), 0) << "WeChat is never started";
  EXPECT_TRUE(sdk->calls.isEmpty());
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(OtherPlatformSignInTest, TheDesktopSectionIsNotVisibleOnThePage) {
  QQmlApplicationEngine engine;
  configureQmlEngine(engine);
  QStringList warnings;
  // Connected before loadData(), so that warnings raised while the QML is being loaded are
  // collected too.
  QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& list) {
    for (const auto& w : list) warnings << w.toString();
  });
  engine.loadData(R"(
    import QtQuick
    import QtQuick.Controls
    import Pellbrook
    ApplicationWindow {
      width: 520; height: 600; visible: true
      OtherPlatformSignInSection { id: section; objectName: "section"; width: 400 }
    })");
  ASSERT_FALSE(engine.rootObjects().isEmpty());
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QQuickItem* section = test::findQuickItem(window->contentItem(), QStringLiteral("section"));
  ASSERT_TRUE(section);
  // The section creates its own model here; no fake collaborators are passed in. The test reads it
  // through the property to confirm that it took the desktop path.
  auto* model = section->property("model").value<OtherPlatformSignInSectionModel*>();
  ASSERT_TRUE(model);
  EXPECT_TRUE(model->isDesktop());
  EXPECT_FALSE(section->isVisible());
  // Checked apart from visibility, because an invisible item keeps its height and could still
  // leave a gap for items anchored to it.
  EXPECT_EQ(section->height(), 0);
  QQuickItem* wechat = test::findQuickItem(section, QStringLiteral("wechatButton"));
  ASSERT_TRUE(wechat);
  // In Qt Quick an item inside an invisible parent reports itself as not visible, so hiding the
  // section is enough to hide the button.
  EXPECT_FALSE(wechat->isVisible());
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(OtherPlatformSignInTest, TheDesktopLoginPageShowsNoOtherPlatformSignIn) {
  QQmlApplicationEngine engine;
  configureQmlEngine(engine);
  engine.loadData(R"(
    import QtQuick
    import QtQuick.Controls
    import Pellbrook
    ApplicationWindow {
      width: 800; height: 800; visible: true
      LoginPage { anchors.fill: parent }
    })");
  ASSERT_FALSE(engine.rootObjects().isEmpty());
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QQuickItem* page = test::findQuickItem(window->contentItem(), QStringLiteral("loginPage"));
  ASSERT_TRUE(page);
  QQuickItem* section = test::findQuickItem(page, QStringLiteral("otherPlatformSection"));
  ASSERT_TRUE(section) << "the page holds the section";
  EXPECT_FALSE(section->isVisible());
  EXPECT_EQ(section->height(), 0);
  // The controls must exist and be hidden. The assert makes a renamed or removed control fail the
  // test instead of passing as "not visible".
  for (const char* name : {"wechatButton", "vendorButton", "appleButton", "huaweiQuickButton", "huaweiSection"}) {
    QQuickItem* control = test::findQuickItem(page, QString::fromLatin1(name));
    ASSERT_TRUE(control) << name;
    EXPECT_FALSE(control->isVisible()) << name;
  }
  auto* model = section->property("model").value<OtherPlatformSignInSectionModel*>();
  ASSERT_TRUE(model);
  EXPECT_FALSE(model->bindingMode());
  EXPECT_TRUE(model->credentialsFormVisible());
  // The phone form follows the section's mode, which on the desktop keeps it.
  for (const char* name : {"phoneField", "passwordField", "loginButton"}) {
    QQuickItem* control = test::findQuickItem(page, QString::fromLatin1(name));
    ASSERT_TRUE(control) << name;
    EXPECT_TRUE(control->isVisible()) << name;
  }
}

TEST_F(OtherPlatformSignInTest, BindingModeOnlyForASignedInAccount) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool bindingMode;
    QStringList labels;
    // False only where WeChat is already among the bound accounts, as in the first row; the other
    // three rows still offer the button.
    bool wechatButton;
  };
  // In the first row " WECHAT " is trimmed and matched without regard to case, while "qq" and the
  // entry without a provider are dropped. The labels do not follow the server's order: honor is
  // sent first, yet 微信 comes first, as it does in allExternalAuthProviders(). In the last row the
  // failed query leaves binding mode on with no labels.
  const std::vector<Case> cases = {
      {"account with two bound providers",
       [&] {
         signIn(false);
         identities(Json::array({Json{{"provider", "honor"}}, Json{{"provider", " WECHAT "}},
                                 Json{{"provider", "qq"}}, Json{{"id", 3}}}));
       },
       true, {"微信", "荣耀账号"}, false},
      {"guest session", [&] { signIn(true); }, false, {}, true},
      {"signed out", [] {}, false, {}, true},
      {"identity query fails", [&] { signIn(false); server->replyJson("GET", kIdentitiesPath, Json{{"code", 5}}); },
       true, {}, true},
  };
  for (const auto& c : cases) {
    // Each row starts signed out, whatever the row before it left behind. The first row's identity
    // script does stay, so the empty labels of the guest and signed-out rows come from the session
    // and not from an empty reply.
    test::waitFor(user()->logout());
    test::waitFor(SecureStorageService::clearAuth());
    c.arrange();
    auto model = makeModel("android");
    // Awaited directly, so the bound accounts are settled before the checks and no polling is
    // needed.
    test::waitFor(model->loadExternalAccountState());
    EXPECT_EQ(model->bindingMode(), c.bindingMode) << c.what;
    EXPECT_EQ(model->boundProviderLabels(), c.labels) << c.what;
    EXPECT_EQ(model->wechatButtonVisible(), c.wechatButton) << c.what;
    EXPECT_EQ(model->wechatButtonText(), c.bindingMode ? "绑定微信账号" : "微信登录") << c.what;
    EXPECT_EQ(model->title(), c.bindingMode ? "账号绑定" : "登录") << c.what;
    EXPECT_EQ(model->credentialsFormVisible(), !c.bindingMode) << c.what;
  }
}

TEST_F(OtherPlatformSignInTest, VendorButtonFollowsTheResolverAndNeedsThePrivacyAgreement) {
  auto model = makeModel("android");
  test::waitFor(model->loadVendorLoginAvailability());
  ASSERT_TRUE(model->vendorButtonVisible());
  EXPECT_EQ(model->vendorButtonText(), "小米账号登录");

  // Without the stored agreement the handler stops before any login request and leaves the loading
  // state cleared, so the button can be pressed again.
  test::waitFor(model->handleVendorLogin());
  EXPECT_EQ(messages, QStringList{"请先同意用户协议和隐私政策"});
  EXPECT_EQ(server->requestCount("/v1/auth/external-login"), 0);
  EXPECT_FALSE(model->loading());

  // The same model is used for the second attempt, so the agreement has to be read on each press
  // and not remembered from construction.
  prefs->setBool(StorageService::kPrivacyAgreementAcceptedKey, true);
  QSignalSpy finished(model.get(), &OtherPlatformSignInSectionModel::finishSuccessfulLogin);
  test::waitFor(model->handleVendorLogin());
  ASSERT_EQ(finished.size(), 1);
  // The vendor login passes true with the signal, whereas the WeChat login passes an invalid
  // QVariant.
  EXPECT_EQ(finished.front().front(), QVariant(true));
  EXPECT_EQ(server->requestCount("/v1/auth/external-login"), 1);
  EXPECT_TRUE(user()->signedIn());

  deviceMaker = QStringLiteral("HUAWEI");
  auto other = makeModel("android");
  test::waitFor(other->loadVendorLoginAvailability());
  EXPECT_FALSE(other->vendorButtonVisible()) << "a Xiaomi package on a Huawei device";
}

TEST_F(OtherPlatformSignInTest, WechatFlowEndsInAMessageOrASignIn) {
  using Answer = test::FakeWechatSdk::Answer;
  // Throws each time it is asked, so registering again does not help and the flow must end in a
  // message. AnUnassignedSdkIsRegisteredAgainOnce covers the case where the second try succeeds.
  const auto unassigned = Answer([]() -> bool { throw PlatformError(QStringLiteral("Unassigned WxApi")); });
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::optional<WechatResponse> answer;  // what WeChat answers once the request is out
    QString message;                       // "" = none
    bool signedIn;
  };
  // The first four rows fail before a request is out, so they have no answer. "no answer in time"
  // has none either, but its request is sent and the message comes only after the 100 ms limit. Of
  // the answers, code -4 means cancelled, -2 counts as WeChat being unavailable, and 0 signs in
  // only when a code comes with it.
  const std::vector<Case> cases = {
      {"registration fails", [&] { sdk->registerAnswer = Answer([]() -> bool { throw PlatformError("x"); }); },
       std::nullopt, "微信暂不可用，请使用正式安装包或检查微信配置后重试", false},
      {"WeChat not installed", [&] { sdk->installedAnswer = Answer([] { return false; }); }, std::nullopt,
       "请先安装微信客户端", false},
      {"request not sent", [&] { sdk->authAnswer = Answer([] { return false; }); }, std::nullopt,
       "无法唤起微信，请稍后重试", false},
      {"SDK never ready", [&] { sdk->installedAnswer = unassigned; }, std::nullopt, "微信登录组件尚未就绪，请稍后重试",
       false},
      {"user cancelled", [] {}, WechatResponse{true, -4, std::nullopt, std::nullopt}, "已取消微信登录", false},
      {"refused by WeChat", [] {}, WechatResponse{true, -2, std::nullopt, std::nullopt},
       "微信暂不可用，请使用正式安装包或检查微信配置后重试", false},
      {"success without a code", [] {}, WechatResponse{true, 0, std::nullopt, std::nullopt}, "微信登录失败，请稍后重试",
       false},
      {"no answer in time", [] {}, std::nullopt, "微信授权超时，请返回应用后重试", false},
      {"signed in", [] {}, WechatResponse{true, 0, std::nullopt, QStringLiteral("wx-code")}, "", true},
  };
  for (const auto& c : cases) {
    // The order matters: the new fake first, then the invalidate so that the service is rebuilt
    // around it, then arrange(), which sets its answers on the new fake, and the model last.
    sdk = std::make_shared<test::FakeWechatSdk>();
    container->invalidate(wechatConfigServiceProvider);
    messages.clear();
    server->clearRequests();
    c.arrange();
    auto model = makeModel("android");
    QSignalSpy finished(model.get(), &OtherPlatformSignInSectionModel::finishSuccessfulLogin);
    // Returns once the request is out or has failed. WeChat's answer arrives separately through
    // sdk->answer(), so in the rows with an answer the model must still be pending here.
    test::waitFor(model->handleWechatLogin());
    if (c.answer) {
      ASSERT_TRUE(model->wechatPending()) << c.what;
      EXPECT_TRUE(model->loading()) << c.what;
      ASSERT_EQ(sdk->calls.size(), 3) << c.what;
      // The third recorded call is the authorization request. Only its fixed beginning is
      // compared, which leaves the rest free to vary.
      EXPECT_TRUE(sdk->calls[2].startsWith("auth:snsapi_userinfo:mobilef_login_")) << c.what;
      sdk->answer(*c.answer);
    }
    if (!c.message.isEmpty()) {
      ASSERT_TRUE(test::waitUntil([&] { return !messages.isEmpty(); })) << c.what;
    }
    if (c.signedIn) {
      ASSERT_TRUE(test::waitUntil([&] { return finished.size() == 1; })) << c.what;
    }
    // value(0) gives an empty string for an empty list, so the row that expects no message passes
    // through the same comparison without reading past the end.
    EXPECT_EQ(messages.value(0), c.message) << c.what;
    EXPECT_FALSE(model->wechatPending()) << c.what;
    // Waited for, unlike the pending flag, because loading may be cleared a little after the
    // message or the signal.
    EXPECT_TRUE(test::waitUntil([&] { return !model->loading(); })) << c.what;
    EXPECT_EQ(server->requestCount("/v1/auth/wechat-login"), c.signedIn ? 1 : 0) << c.what;
    EXPECT_EQ(finished.size(), c.signedIn ? 1 : 0) << c.what;
    if (c.signedIn) {
      EXPECT_FALSE(finished.front().front().isValid()) << "a WeChat sign-in pops without a result";
    }

    // An answer nobody waits for changes nothing.
    messages.clear();
    // This is the code that gives 已取消微信登录 while a request is pending, so a model that was still
    // listening would have a text to show.
    sdk->answer(WechatResponse{true, -4, std::nullopt, std::nullopt});
    EXPECT_TRUE(messages.isEmpty()) << c.what;
  }
}

// The first installed check throws "Unassigned WxApi" and the second succeeds. The model must
// register again in between and carry on to the pending request, which gives two checks, two
// config requests and no message.
TEST_F(OtherPlatformSignInTest, AnUnassignedSdkIsRegisteredAgainOnce) {
  int installedCalls = 0;
  sdk->installedAnswer = test::FakeWechatSdk::Answer([&]() -> bool {
    if (++installedCalls == 1) throw PlatformError(QStringLiteral("Unassigned WxApi"));
    return true;
  });
  auto model = makeModel("android");
  test::waitFor(model->handleWechatLogin());
  EXPECT_TRUE(model->wechatPending());
  EXPECT_EQ(installedCalls, 2);
  EXPECT_EQ(server->requestCount("/v1/init/wx-config"), 2) << "initialised, then registered again";
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(OtherPlatformSignInTest, AppleNeedsACompleteCredential) {
  auto model = makeModel("ios");
  EXPECT_TRUE(model->appleButtonVisible());
  EXPECT_EQ(model->appleButtonText(), "Apple 登录");
  // One missing part is enough to refuse the credential, although the authorization code is still
  // there.
  appleCredential.identityToken = QString();
  test::waitFor(model->handleAppleLogin());
  EXPECT_EQ(messages, QStringList{"Apple 授权信息不完整，请重试"});
  EXPECT_FALSE(model->loading());
  EXPECT_FALSE(makeModel("android")->appleButtonVisible()) << "Apple only on iOS";
}

TEST(OtherPlatformSignInTexts, WechatErrorWording) {
  const QString unavailable = QStringLiteral("微信暂不可用，请使用正式安装包或检查微信配置后重试");
  struct Case {
    const char* what;
    // Throws instead of returning an error, so the formatter receives the exception as a caller's
    // catch block would, by base reference with its real type intact.
    std::function<void()> raise;
    QString expected;
  };
  // A platform error counts as unavailable when "Unassigned" or "Config" wording appears in either
  // of its texts. A ServiceError is shown word for word, a TimeoutError gets a general text in
  // place of its own, and other exceptions hide their technical text unless it mentions
  // PlatformException.
  const std::vector<Case> cases = {
      {"unassigned", [] { throw PlatformError(QStringLiteral("Unassigned WxApi")); }, unavailable},
      {"config in the message", [] { throw PlatformError(QStringLiteral("e"), QStringLiteral("Config WxApi first")); },
       unavailable},
      {"other platform failure", [] { throw PlatformError(QStringLiteral("e"), QStringLiteral("boom")); },
       "微信登录暂时不可用，请稍后重试"},
      {"own message", [] { throw ServiceError(QStringLiteral("请先安装微信客户端")); }, "请先安装微信客户端"},
      {"timeout", [] { throw TimeoutError(QStringLiteral("唤起微信登录超时，请稍后重试")); }, "请求超时，请稍后重试"},
      {"technical text", [] { throw std::runtime_error("null pointer at 0x0"); }, "微信登录失败，请稍后重试"},
      {"platform text in another error", [] { throw std::runtime_error("PlatformException(x)"); }, unavailable},
  };
  for (const auto& c : cases) {
    try {
      c.raise();
    } catch (const std::exception& e) {
      EXPECT_EQ(OtherPlatformSignInSectionModel::formatWechatError(e), c.expected) << c.what;
    }
  }

  struct AnswerCase {
    WechatResponse response;
    QString expected;
  };
  // Code -2 is unavailable even without a text. For -1 the text decides: a signature or
  // registration problem is unavailable, with outer spaces and upper case tolerated, and "network"
  // falls back to the general failure.
  const std::vector<AnswerCase> answers = {
      {{true, -2, std::nullopt, std::nullopt}, unavailable},
      {{true, -1, QStringLiteral(" Signature mismatch "), std::nullopt}, unavailable},
      {{true, -1, QStringLiteral("app not REGISTERed"), std::nullopt}, unavailable},
      {{true, -1, QStringLiteral("network"), std::nullopt}, "微信登录失败，请稍后重试"},
      {{true, -3, std::nullopt, std::nullopt}, "微信登录失败，请稍后重试"},
  };
  for (const auto& c : answers) {
    EXPECT_EQ(OtherPlatformSignInSectionModel::formatWechatResponseError(c.response), c.expected)
        << c.response.errorText.value_or("<none>").toStdString();
  }

  // Paired by index with allExternalAuthProviders(), so a provider inserted there needs its label
  // at the same position here.
  const QStringList labels = {"微信", "华为账号", "荣耀账号", "小米账号", "欢太账号", "vivo账号", "Apple"};
  for (int i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(OtherPlatformSignInSectionModel::providerLabel(allExternalAuthProviders()[i]), labels[i]);
  }
}

}  // namespace
}  // namespace pellbrook
