/*
 * Follows a vendor sign-in from the phone's maker to the credential. The detector turns device
 * names into a provider, the native adapter reads the package's state over a method channel and
 * then asks for authorisation, and the resolver offers a provider only where device, package and
 * server agree. A scripted channel plays the native side and also records its calls, so the tests
 * can check what was not asked as well as what was answered. The adapter remembers the state it
 * has read, which makes the order of calls matter in several tests.
 */
#include "core/auth/vendor_login.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"
#include "support/scripted_method_channel.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using P = ExternalAuthProvider;
using F = AndroidVendorFlavor;

// The flags are QVariants instead of bools so that a case can send a text or a number where a bool
// belongs.
QVariantMap stateMap(const char* flavor, QVariant sdkIncluded = true, QVariant configured = true,
                     QVariant available = true) {
  return QVariantMap{{QStringLiteral("flavor"), QString::fromUtf8(flavor)},
                     {QStringLiteral("sdkIncluded"), sdkIncluded},
                     {QStringLiteral("configured"), configured},
                     {QStringLiteral("available"), available}};
}

// The failure of a task as "<kind>:<message>", or "" when it succeeds.
template <class T>
QString authorizationFailureOf(QCoro::Task<T> task) {
  // Handlers are tried from top to bottom, so a failure is named after the first kind it matches.
  // An exception of another type passes through and fails the test.
  try {
    test::waitFor(std::move(task));
  } catch (const ExternalAuthorizationCancelled& e) {
    return QStringLiteral("cancelled:") + e.message();
  } catch (const ExternalAuthorizationUnavailable& e) {
    return QStringLiteral("unavailable:") + e.message();
  } catch (const MissingPlatformImplementation&) {
    return QStringLiteral("missing");
  } catch (const PlatformError& e) {
    return QStringLiteral("platform:") + e.code();
  }
  // Success gives a null QString, which compares equal to the "" used in the tables.
  return {};
}

TEST(AndroidVendorDetectorTest, ClassifiesByTheFirstMatchingRule) {
  struct Case {
    const char* manufacturer;
    const char* brand;
    std::optional<P> expected;
  };
  // The first row is why the order of the rules matters: its brand would also match Huawei.
  // Several names can share one provider, as OnePlus and realme both give oppo. "huawei-device"
  // splits into two words, one of them a match, while "Huaweix" stays one word and matches
  // nothing.
  const std::vector<Case> cases = {
      {"HONOR", "HUAWEI", P::honor},  // Honor is tested before Huawei
      {"Xiaomi", "Redmi", P::xiaomi},
      {"Xiaomi", "POCO", P::xiaomi},
      {"OnePlus", "OnePlus", P::oppo},
      {"realme", "realme", P::oppo},
      {"vivo", "iQOO", P::vivo},
      {"HUAWEI", "HUAWEI", P::huawei},
      {"huawei-device", "nova", P::huawei},  // punctuation separates words
      {"Samsung", "Galaxy", std::nullopt},
      {"Huaweix", "Honorable", std::nullopt},  // whole words only
      {"", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AndroidVendorDetector::classify(QString::fromUtf8(c.manufacturer), QString::fromUtf8(c.brand)),
              c.expected)
        << c.manufacturer << " / " << c.brand;
  }
  // The source of the device names is passed in, so detect() can be run without a phone.
  AndroidVendorDetector detector([]() -> QCoro::Task<AndroidDeviceBrand> {
    co_return AndroidDeviceBrand{QStringLiteral("OPPO"), QStringLiteral("OPPO")};
  });
  EXPECT_EQ(test::waitFor(detector.detect()), P::oppo) << "detect classifies what the reader yields";
}

TEST(NativeVendorAuthStateTest, FlavorAndFlagsAreReadStrictly) {
  struct Case {
    const char* what;
    QVariantMap map;
    NativeVendorAuthState expected;
    std::optional<P> provider;
  };
  // A QVariant holding "true" or 1 would convert to true, so the second row passes only if the
  // stored type is checked too. An unknown flavor becomes universal but keeps its flags, which
  // shows that provider() goes by the flavor alone.
  const std::vector<Case> cases = {
      {"all set", stateMap(" Xiaomi "), {F::xiaomi, true, true, true}, P::xiaomi},
      {"flags as texts or numbers are false", stateMap("vivo", QStringLiteral("true"), 1, true),
       {F::vivo, false, false, true}, P::vivo},
      {"unknown flavor", stateMap("samsung"), {F::universal, true, true, true}, std::nullopt},
      {"universal has no provider", stateMap("universal"), {F::universal, true, true, true}, std::nullopt},
      {"empty map", QVariantMap{}, {F::universal, false, false, false}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto state = NativeVendorAuthState::fromMap(c.map);
    EXPECT_EQ(state, c.expected) << c.what;
    EXPECT_EQ(state.provider(), c.provider) << c.what;
  }
  EXPECT_EQ(parseAndroidVendorFlavor(std::nullopt), F::universal);
  EXPECT_EQ(parseAndroidVendorFlavor(QStringLiteral("HONOR")), F::honor);
}

TEST(NativeVendorLoginAdapterTest, AvailabilityAndAuthorisationFollowTheNativeAnswers) {
  // Each helper returns a closure that owns its copies, so the answers stay usable when the
  // channel calls them later.
  const auto answer = [](QVariant value) { return [value](const QVariant&) { return value; }; };
  const auto failing = [](QString code, QString message) {
    // The return type is written out because a body that only throws would otherwise be deduced as
    // void and not fit an answer.
    return [code, message](const QVariant&) -> QVariant { throw PlatformError(code, message); };
  };
  struct Case {
    const char* what;
    std::optional<test::ScriptedMethodChannel::Answer> getState;   // none: no native side
    std::optional<test::ScriptedMethodChannel::Answer> authorize;  // none: no native side
    std::optional<bool> available;  // none: the check fails as unavailable
    QString failure;                // of authorize(); "" = a credential
    std::optional<ExternalAuthCredential> credential;
  };
  // A failing getState has different effects on the two calls. When the native side throws or is
  // absent, isAvailable answers false, but authorize passes that error on. When getState answers
  // with nothing, both calls fail as unavailable. In the row that is not configured, the available
  // flag is true and still the result is false, so one flag alone is not enough.
  const std::vector<Case> cases = {
      {"full answer", answer(stateMap("honor")),
       answer(QVariantMap{{"authorizationCode", " c-1 "}, {"providerAppId", "app-9"}}), true, "",
       ExternalAuthCredential{P::honor, "c-1", QStringLiteral("app-9"), std::nullopt, std::nullopt}},
      {"no app id", answer(stateMap("vivo")), answer(QVariantMap{{"authorizationCode", "c-2"}}), true, "",
       ExternalAuthCredential{P::vivo, "c-2", std::nullopt, std::nullopt, std::nullopt}},
      {"answer without code", answer(stateMap("xiaomi")), answer(QVariantMap{{"providerAppId", "a"}}), true,
       "unavailable:厂商授权结果不完整，请重试", std::nullopt},
      {"blank code", answer(stateMap("xiaomi")), answer(QVariantMap{{"authorizationCode", "  "}}), true,
       "unavailable:厂商授权结果不完整，请重试", std::nullopt},
      {"user cancelled", answer(stateMap("oppo")), failing("cancelled", "用户取消"), true, "cancelled:已取消授权",
       std::nullopt},
      {"native failure with a message", answer(stateMap("oppo")), failing("auth_failed", "  账号服务繁忙 "), true,
       "unavailable:账号服务繁忙", std::nullopt},
      {"native failure without a message", answer(stateMap("oppo")), failing("auth_failed", " "), true,
       "unavailable:厂商账号授权失败，请使用微信登录", std::nullopt},
      {"component not configured", answer(stateMap("huawei", true, false, true)), answer(QVariantMap{}), false,
       "unavailable:当前厂商账号暂不可用，请使用微信登录", std::nullopt},
      {"universal package", answer(stateMap("universal")), answer(QVariantMap{}), false,
       "unavailable:当前厂商账号暂不可用，请使用微信登录", std::nullopt},
      {"getState answers nothing", answer(QVariant()), answer(QVariantMap{}), std::nullopt,
       "unavailable:厂商账号组件不可用", std::nullopt},
      {"getState fails on the native side", failing("broken", "x"), answer(QVariantMap{}), false,
       "platform:broken", std::nullopt},
      {"no native side (desktop)", std::nullopt, std::nullopt, false, "missing", std::nullopt},
  };
  for (const auto& c : cases) {
    auto channel = std::make_shared<test::ScriptedMethodChannel>(kVendorAuthChannel);
    // Without an entry for a method the channel acts as if no native side were there, which is
    // what the desktop row relies on.
    if (c.getState) channel->answers.insert(QStringLiteral("getState"), *c.getState);
    if (c.authorize) channel->answers.insert(QStringLiteral("authorize"), *c.authorize);
    NativeVendorLoginAdapter adapter(channel);
    if (c.available) {
      EXPECT_EQ(test::waitFor(adapter.isAvailable()), *c.available) << c.what;
    } else {
      EXPECT_EQ(authorizationFailureOf(adapter.isAvailable()), "unavailable:厂商账号组件不可用") << c.what;
    }

    // The first adapter may already remember its state, so a second one shows that authorize reads
    // the state by itself, with no isAvailable or loadState before it.
    NativeVendorLoginAdapter fresh(channel);
    std::optional<ExternalAuthCredential> credential;
    // The temporary lambda lives until the end of the full expression. That covers the wait inside
    // authorizationFailureOf, so its captured references can be used when the coroutine resumes.
    const QString failure =
        authorizationFailureOf([&]() -> QCoro::Task<> { credential = co_await fresh.authorize(); }());
    EXPECT_EQ(failure, c.failure) << c.what;
    EXPECT_EQ(credential, c.credential) << c.what;
    // Both adapters share this channel, so calls covers the check and the sign-in. A failed check
    // counts as not available here.
    EXPECT_EQ(channel->calls.contains(QStringLiteral("authorize")), c.available.value_or(false)) << c.what
        << ": the native sign-in starts only when the component is available";
  }
}

TEST(NativeVendorLoginAdapterTest, ProviderComesFromTheRememberedState) {
  auto channel = std::make_shared<test::ScriptedMethodChannel>(kVendorAuthChannel);
  channel->answers.insert(QStringLiteral("getState"), [](const QVariant&) { return QVariant(stateMap("universal")); });
  NativeVendorLoginAdapter adapter(channel);
  // provider() is not a task and cannot ask the native side, so it throws until loadState has run.
  EXPECT_THROW(adapter.provider(), ExternalAuthorizationUnavailable) << "nothing read yet";
  test::waitFor(adapter.loadState());
  try {
    adapter.provider();
    ADD_FAILURE() << "a universal package has no provider";
  } catch (const ExternalAuthorizationUnavailable& e) {
    EXPECT_EQ(e.message(), "当前安装包不包含厂商账号组件");
  }
  // A second loadState must ask again and replace what was remembered: universal gives way to
  // vivo, and provider() then answers.
  channel->answers.insert(QStringLiteral("getState"), [](const QVariant&) { return QVariant(stateMap("vivo")); });
  test::waitFor(adapter.loadState());
  EXPECT_EQ(adapter.provider(), P::vivo);
  EXPECT_TRUE(test::waitFor(adapter.isAvailable()));
  // The two calls are the two loadState runs; a third would mean that isAvailable had asked again.
  EXPECT_EQ(channel->calls.count(QStringLiteral("getState")), 2) << "isAvailable uses the remembered state";
}

TEST(VendorLoginCapabilityResolverTest, OffersOnlyTheMakerOfPackageDeviceAndServerTogether) {
  struct Case {
    const char* what;
    QVariantMap state;
    QString manufacturer;
    QSet<P> enabled;
    std::optional<P> offered;
  };
  // Each row after the first breaks one condition and leaves the others met. In the second, the
  // server enables both makers, yet a Xiaomi package on a Huawei device gets no offer.
  const std::vector<Case> cases = {
      {"all agree", stateMap("xiaomi"), "Xiaomi", {P::xiaomi, P::wechat}, P::xiaomi},
      {"device of another maker", stateMap("xiaomi"), "HUAWEI", {P::xiaomi, P::huawei}, std::nullopt},
      {"server has not enabled it", stateMap("honor"), "HONOR", {P::wechat}, std::nullopt},
      {"component unavailable", stateMap("honor", true, true, false), "HONOR", {P::honor}, std::nullopt},
      {"universal package", stateMap("universal"), "HUAWEI", {P::huawei}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto channel = std::make_shared<test::ScriptedMethodChannel>(kVendorAuthChannel);
    const QVariantMap state = c.state;
    channel->answers.insert(QStringLiteral("getState"), [state](const QVariant&) { return QVariant(state); });
    auto adapter = std::make_shared<NativeVendorLoginAdapter>(channel);
    const QString manufacturer = c.manufacturer;
    auto detector = std::make_shared<AndroidVendorDetector>([manufacturer]() -> QCoro::Task<AndroidDeviceBrand> {
      co_return AndroidDeviceBrand{manufacturer, manufacturer};
    });
    const QSet<P> enabled = c.enabled;
    VendorLoginCapabilityResolver resolver(detector, adapter, [enabled]() -> QCoro::Task<ExternalAuthCapabilities> {
      co_return ExternalAuthCapabilities{enabled};
    });
    const auto availability = test::waitFor(resolver.resolve());
    EXPECT_EQ(availability ? std::optional(availability->provider) : std::nullopt, c.offered) << c.what;
    if (availability) {
      // The pointers are compared: the caller gets the same adapter it passed in, not a copy.
      EXPECT_EQ(availability->adapter, adapter) << c.what;
    }
  }

  // Without a native side the resolver fails through loadState.
  auto desktop = std::make_shared<NativeVendorLoginAdapter>(
      std::make_shared<UnimplementedMethodChannel>(kVendorAuthChannel));
  // An empty brand matches no maker. The missing native side must still be reported and not hidden
  // behind an answer of "nothing offered".
  auto detector = std::make_shared<AndroidVendorDetector>([]() -> QCoro::Task<AndroidDeviceBrand> { co_return {}; });
  VendorLoginCapabilityResolver resolver(detector, desktop, []() -> QCoro::Task<ExternalAuthCapabilities> {
    co_return ExternalAuthCapabilities{};
  });
  // Here the error reaches the caller, unlike in isAvailable, which turns it into false.
  EXPECT_THROW(test::waitFor(resolver.resolve()), MissingPlatformImplementation);
}

}  // namespace
}  // namespace pellbrook
