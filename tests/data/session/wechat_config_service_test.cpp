/*
 * Runs WechatConfigService against a scripted HTTP server and a recording fake SDK, to settle
 * which app id, link and API prefix it ends up with and when it counts as registered. The fixture
 * serves a full configuration for kPath; a test may replace it, then builds a service, waits for
 * initialize() and compares the SDK's call list or the server's request count. Server and SDK
 * outlive the services built in a table loop, so the loops reset them between cases. The last two
 * tests need no server: they check the build defaults and the text made from an exception.
 */
#include "data/session/wechat_config_service.h"

#include <QUrl>

#include <gtest/gtest.h>

#include "core/config/build_settings.h"
#include "core/platform/method_channel.h"
#include "data/api/api_endpoint_config.h"
#include "support/api_test_fixture.h"
#include "support/fake_wechat_sdk.h"
#include "support/qt_printers.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using namespace std::chrono_literals;
using test::FakeWechatSdk;
using test::ScriptedReply;

const QString kPath = QStringLiteral("/v1/init/wx-config");

class WechatConfigServiceTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    server->setRequireAuth(false);
    sdk = std::make_shared<FakeWechatSdk>();
    serveConfig(Json{{"wxAppId", "wx-server"}, {"universalLink", "https://link.example/app/"}, {"apiPrefix", "v2/Open"}});
  }

  // A later call for the same path takes the place of the earlier script, which is how tests
  // override what SetUp serves. The handler captures by value because it runs after this function
  // has returned. With success false, data is ignored and the reply is a refusal.
  void serveConfig(Json data, bool success = true, int delayMs = 0) {
    server->on("POST", kPath, [data, success, delayMs](const test::RecordedRequest&) {
      return (success ? ScriptedReply::ok(data) : ScriptedReply::refuse(QStringLiteral("未配置"))).delayed(delayMs);
    });
  }

  // Without a handle the service shares the fixture's sdk, so a test can change its answers and
  // read its calls while the service lives. Defaults is given no apiPrefix here, yet the fallback
  // cases expect v1/WxAppOpen from it.
  std::unique_ptr<WechatConfigService> makeService(std::shared_ptr<WechatSdk> handle = nullptr) {
    return std::make_unique<WechatConfigService>(
        std::make_shared<WechatConfigApiService>(*client), handle ? handle : sdk,
        WechatConfigService::Defaults{QStringLiteral("wx-default"), QStringLiteral("https://api.example/ql/")}, 100ms);
  }

  std::shared_ptr<FakeWechatSdk> sdk;
};

// App id and link count only as a pair: when the id is blank, the link is absent or the reply is
// unusable, id, link and prefix all come from the defaults. Registration goes ahead with those, so
// a failing server does not prevent it.
TEST_F(WechatConfigServiceTest, ServerConfigurationOrTheDefaults) {
  const QString serverRegistration = QStringLiteral("register:wx-server:https://link.example/app/");
  const QString defaultRegistration = QStringLiteral("register:wx-default:https://api.example/ql/");
  struct Case {
    const char* what;
    std::function<void()> script;
    QString registration;
    // No value means the server's configuration was accepted but its prefix was blank after
    // trimming; the default prefix does not step in then.
    std::optional<QString> apiPrefix;
  };
  const std::vector<Case> cases = {
      {"full configuration", [] {}, serverRegistration, QStringLiteral("v2/Open")},
      {"values are trimmed",
       [&] {
         serveConfig(Json{{"wxAppId", " wx-server "}, {"universalLink", "https://link.example/app/ "}, {"apiPrefix", " "}});
       },
       serverRegistration, std::nullopt},
      {"blank app id", [&] { serveConfig(Json{{"wxAppId", "  "}, {"universalLink", "https://l/"}}); },
       defaultRegistration, QStringLiteral("v1/WxAppOpen")},
      {"no universal link", [&] { serveConfig(Json{{"wxAppId", "wx-server"}}); }, defaultRegistration,
       QStringLiteral("v1/WxAppOpen")},
      {"refused", [&] { serveConfig(Json::object(), false); }, defaultRegistration, QStringLiteral("v1/WxAppOpen")},
      {"data not a map", [&] { serveConfig(Json::array({"wx-server"})); }, defaultRegistration,
       QStringLiteral("v1/WxAppOpen")},
      {"server error", [&] { server->replyJson("POST", kPath, Json{{"error", "boom"}}, 500, false); },
       defaultRegistration, QStringLiteral("v1/WxAppOpen")},
  };
  for (const auto& c : cases) {
    sdk->calls.clear();
    // The full reply is put back first, because the previous case's script would otherwise still
    // answer, and the first case scripts nothing itself.
    serveConfig(Json{{"wxAppId", "wx-server"}, {"universalLink", "https://link.example/app/"}, {"apiPrefix", "v2/Open"}});
    c.script();
    auto service = makeService();
    EXPECT_TRUE(test::waitFor(service->initialize())) << c.what;
    EXPECT_EQ(sdk->calls, QStringList{c.registration}) << c.what;
    EXPECT_EQ(service->apiPrefix(), c.apiPrefix) << c.what;
    EXPECT_TRUE(service->registered()) << c.what;
  }
}

// The install check is asked only after registration answers false, and then either answer counts
// as registered, even that WeChat is missing. An exception or silence from the last call asked is
// what makes initialize() give false.
TEST_F(WechatConfigServiceTest, RegistrationOutcomes) {
  using Answer = FakeWechatSdk::Answer;
  // The bool return type is spelled out because a lambda that only throws would otherwise be
  // deduced to return void.
  const auto fails = Answer([]() -> bool { throw PlatformError(QStringLiteral("error"), QStringLiteral("sdk")); });
  struct Case {
    const char* what;
    std::optional<Answer> registerAnswer;  // none: never answers
    std::optional<Answer> installedAnswer;
    bool registered;
    QStringList calls;
  };
  const QString reg = QStringLiteral("register:wx-server:https://link.example/app/");
  const std::vector<Case> cases = {
      {"registered", Answer([] { return true; }), Answer([] { return true; }), true, {reg}},
      {"not registered, WeChat installed", Answer([] { return false; }), Answer([] { return true; }), true,
       {reg, "installed"}},
      {"not registered, WeChat missing", Answer([] { return false; }), Answer([] { return false; }), true,
       {reg, "installed"}},
      {"not registered, install check fails", Answer([] { return false; }), fails, false, {reg, "installed"}},
      {"not registered, install check hangs", Answer([] { return false; }), std::nullopt, false, {reg, "installed"}},
      {"registration fails", fails, Answer([] { return true; }), false, {reg}},
      {"registration hangs", std::nullopt, Answer([] { return true; }), false, {reg}},
  };
  for (const auto& c : cases) {
    sdk->calls.clear();
    sdk->registerAnswer = c.registerAnswer;
    sdk->installedAnswer = c.installedAnswer;
    server->clearRequests();
    auto service = makeService();
    EXPECT_EQ(test::waitFor(service->initialize()), c.registered) << c.what;
    EXPECT_EQ(service->registered(), c.registered) << c.what;
    EXPECT_EQ(sdk->calls, c.calls) << c.what;
    EXPECT_EQ(service->wxAppId(), QStringLiteral("wx-server")) << c.what << ": kept also when registering failed";

    // A registered service answers at once; an unregistered one tries again.
    sdk->registerAnswer = Answer([] { return true; });
    EXPECT_TRUE(test::waitFor(service->initialize())) << c.what;
    // The count covers both initialize() calls, since requests were cleared at the start of the
    // case. "registered" stays at 1, while "registration hangs" reaches 2: a retry fetches the
    // configuration again although the app id was kept.
    EXPECT_EQ(server->requestCount(kPath), c.registered ? 1 : 2) << c.what;
  }
}

TEST_F(WechatConfigServiceTest, ConcurrentCallersShareOneRun) {
  // The reply is held back for 150 ms so that the first run is still under way when the next two
  // calls arrive. QCoro tasks start when called, not when awaited, so all three overlap before the
  // loop waits for the first.
  serveConfig(Json{{"wxAppId", "wx-server"}, {"universalLink", "https://l/"}}, true, 150);
  auto service = makeService();
  std::vector<QCoro::Task<bool>> calls;
  calls.push_back(service->initialize());
  calls.push_back(service->initialize());
  calls.push_back(service->reinitialize());  // also joins the run under way
  for (auto& call : calls) EXPECT_TRUE(test::waitFor(std::move(call)));
  EXPECT_EQ(server->requestCount(kPath), 1);
  EXPECT_EQ(sdk->calls.size(), 1);

  EXPECT_TRUE(test::waitFor(service->initialize()));
  EXPECT_EQ(server->requestCount(kPath), 1) << "registered: no new run";
  EXPECT_TRUE(test::waitFor(service->reinitialize()));
  EXPECT_EQ(server->requestCount(kPath), 2) << "reinitialize runs again once the first run is over";
}

TEST_F(WechatConfigServiceTest, DesktopSdkNeverRegistersAndEachCallFetchesAgain) {
  auto service = makeService(std::make_shared<UnavailableWechatSdk>());
  EXPECT_FALSE(test::waitFor(service->initialize()));
  EXPECT_FALSE(service->registered());
  EXPECT_EQ(service->wxAppId(), QStringLiteral("wx-server")) << "the configuration is still stored";
  EXPECT_FALSE(test::waitFor(service->initialize()));
  EXPECT_EQ(server->requestCount(kPath), 2);
}

TEST(WechatConfigDefaultsTest, BuildDefaultsUseTheBuildSettingAndTheApiOrigin) {
  const auto defaults = WechatConfigService::Defaults::fromBuild();
  EXPECT_EQ(defaults.wxAppId, QString::fromUtf8(build::kWechatAppId));
  EXPECT_FALSE(defaults.wxAppId.isEmpty());
  // Scheme and authority are compared apart from the path, so the API's base URL may have a path
  // of its own: a base ending in /v1 still has to give a link ending in /ql/.
  const QUrl link(defaults.universalLink);
  const QUrl api(ApiEndpointConfig::currentBaseUrl());
  EXPECT_EQ(link.scheme(), api.scheme());
  EXPECT_EQ(link.authority(), api.authority());
  EXPECT_EQ(link.path(), "/ql/") << "the API path below the origin is not part of the link";
  EXPECT_EQ(defaults.apiPrefix, "v1/WxAppOpen");
}

// A message with something of its own to say is passed on trimmed, so "  配置错误 " becomes "配置错误" and
// "bad state" stays. Empty text, platform, socket and HTTP client errors, and texts naming a
// timeout, a refused connection or a failed host lookup all become the one network message.
TEST(WechatErrorMessageTest, NetworkLikeFailuresReadAsNetworkUnavailable) {
  const QString network = QStringLiteral("网络暂时不可用");
  struct Case {
    const char* what;
    std::function<void()> raise;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"service message", [] { throw ServiceError(QStringLiteral("  配置错误 ")); }, "配置错误"},
      {"empty message", [] { throw ServiceError(QString()); }, network},
      {"platform call", [] { throw PlatformError(QStringLiteral("x"), QStringLiteral("y")); }, network},
      {"missing native side",
       [] { throw MissingPlatformImplementation(QStringLiteral("registerApp"), QStringLiteral("c")); }, network},
      {"socket", [] { throw SocketError(QStringLiteral("reset")); }, network},
      {"HTTP client", [] { throw ApiError(ApiError::Kind::BadResponse, {QStringLiteral("POST"), kPath}); }, network},
      {"timeout in the text", [] { throw std::runtime_error("operation Timeout"); }, network},
      {"connection refused", [] { throw std::runtime_error("Connection refused by peer"); }, network},
      {"host lookup", [] { throw std::runtime_error("Failed host lookup: api"); }, network},
      {"other text", [] { throw std::runtime_error("bad state"); }, "bad state"},
  };
  for (const auto& c : cases) {
    try {
      c.raise();
    } catch (const std::exception& e) {
      EXPECT_EQ(WechatConfigService::wechatErrorMessage(e), c.expected) << c.what;
    }
  }
}

}  // namespace
}  // namespace pellbrook
