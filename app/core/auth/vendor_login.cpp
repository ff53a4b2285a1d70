/*
 * Decides whether a phone maker's own sign-in can be offered, and carries it out over a method
 * channel. The resolver loads the native component's state, compares its provider with the one
 * classified from the device's brand, and last reads which providers are enabled; a check that
 * does not pass yields none. The adapter it hands out keeps the state loaded last, so a later
 * authorize() works from that instead of asking again. provider() reads only the kept state and
 * throws until one with a vendor flavor is there.
 */
#include "core/auth/vendor_login.h"

#include <QRegularExpression>
#include <QSet>

namespace pellbrook {
namespace {

// toBool() alone would also turn the number 1 or the text "yes" into true, so the type is checked
// first.
bool isTrue(const QVariant& value) { return value.typeId() == QMetaType::Bool && value.toBool(); }

// parseAndroidVendorFlavor() compares lower-cased input with these spellings, so a name with a
// capital in it could not match.
QString flavorName(AndroidVendorFlavor flavor) {
  switch (flavor) {
    case AndroidVendorFlavor::universal: return QStringLiteral("universal");
    case AndroidVendorFlavor::huawei: return QStringLiteral("huawei");
    case AndroidVendorFlavor::honor: return QStringLiteral("honor");
    case AndroidVendorFlavor::xiaomi: return QStringLiteral("xiaomi");
    case AndroidVendorFlavor::oppo: return QStringLiteral("oppo");
    case AndroidVendorFlavor::vivo: return QStringLiteral("vivo");
  }
  return {};
}

// The provider check is more than a fourth flag: authorize() and resolve() dereference
// state.provider() once this has returned true, and `universal` has none.
bool fullyAvailable(const NativeVendorAuthState& state) {
  return state.provider().has_value() && state.sdkIncluded && state.configured && state.available;
}

}  // namespace

AndroidVendorFlavor parseAndroidVendorFlavor(const std::optional<QString>& text) {
  if (!text) return AndroidVendorFlavor::universal;
  const QString name = text->trimmed().toLower();
  // A flavor left out of this list parses as `universal` even if flavorName() knows it.
  for (const auto flavor : {AndroidVendorFlavor::universal, AndroidVendorFlavor::huawei, AndroidVendorFlavor::honor,
                            AndroidVendorFlavor::xiaomi, AndroidVendorFlavor::oppo, AndroidVendorFlavor::vivo}) {
    if (flavorName(flavor) == name) return flavor;
  }
  return AndroidVendorFlavor::universal;
}

std::optional<ExternalAuthProvider> NativeVendorAuthState::provider() const {
  switch (flavor) {
    case AndroidVendorFlavor::universal: return std::nullopt;
    case AndroidVendorFlavor::huawei: return ExternalAuthProvider::huawei;
    case AndroidVendorFlavor::honor: return ExternalAuthProvider::honor;
    case AndroidVendorFlavor::xiaomi: return ExternalAuthProvider::xiaomi;
    case AndroidVendorFlavor::oppo: return ExternalAuthProvider::oppo;
    case AndroidVendorFlavor::vivo: return ExternalAuthProvider::vivo;
  }
  return std::nullopt;
}

NativeVendorAuthState NativeVendorAuthState::fromMap(const QVariantMap& map) {
  const QVariant flavor = map.value(QStringLiteral("flavor"));
  // A missing or null flavor goes in as none and becomes `universal`, which has no provider, so
  // such a state cannot pass fullyAvailable().
  return NativeVendorAuthState{
      .flavor = parseAndroidVendorFlavor(flavor.isValid() && !flavor.isNull() ? std::optional(flavor.toString())
                                                                               : std::nullopt),
      .sdkIncluded = isTrue(map.value(QStringLiteral("sdkIncluded"))),
      .configured = isTrue(map.value(QStringLiteral("configured"))),
      .available = isTrue(map.value(QStringLiteral("available"))),
  };
}

// ---- detector ----

std::optional<ExternalAuthProvider> AndroidVendorDetector::classify(const QString& manufacturer, const QString& brand) {
  // The class has no capitals, so the text must be lower-cased before this is applied; otherwise
  // "Redmi" would lose its R and become "edmi".
  static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
  QString joined = (manufacturer + QLatin1Char(' ') + brand).toLower();
  joined.replace(separators, QStringLiteral(" "));
  const QStringList list = joined.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // Whole words are compared, not substrings: "vivobook" does not count as vivo, while
  // "Xiaomi-Redmi" splits into two words that both match.
  const QSet<QString> words(list.begin(), list.end());
  const auto any = [&](std::initializer_list<const char*> names) {
    for (const char* name : names) {
      if (words.contains(QLatin1String(name))) return true;
    }
    return false;
  };
  // Honor devices often name Huawei as well; Honor decides.
  if (any({"honor"})) return ExternalAuthProvider::honor;
  if (any({"xiaomi", "redmi", "poco"})) return ExternalAuthProvider::xiaomi;
  if (any({"oppo", "oneplus", "realme"})) return ExternalAuthProvider::oppo;
  if (any({"vivo", "iqoo"})) return ExternalAuthProvider::vivo;
  if (any({"huawei"})) return ExternalAuthProvider::huawei;
  return std::nullopt;
}

QCoro::Task<std::optional<ExternalAuthProvider>> AndroidVendorDetector::detect() {
  const AndroidDeviceBrand device = co_await reader_();
  co_return classify(device.manufacturer, device.brand);
}

// ---- native adapter ----

QCoro::Task<NativeVendorAuthState> NativeVendorLoginAdapter::loadState() {
  // This asks the component on each call. A throw here or below leaves the state remembered
  // earlier in place.
  const QVariant result = co_await channel_->invokeMethod(QStringLiteral("getState"));
  if (!result.isValid() || result.isNull()) {
    throw ExternalAuthorizationUnavailable(QStringLiteral("厂商账号组件不可用"));
  }
  // An answer that is not a map converts to an empty one, giving `universal` with all flags false:
  // unavailable, not an error.
  const NativeVendorAuthState state = NativeVendorAuthState::fromMap(result.toMap());
  state_ = state;
  co_return state;
}

QCoro::Task<NativeVendorAuthState> NativeVendorLoginAdapter::rememberedOrLoaded() {
  // Once a state is remembered, isAvailable() and authorize() keep using it; a change in the
  // component shows only after another loadState().
  if (state_) {
    NativeVendorAuthState copy = *state_;
    co_return copy;
  }
  co_return co_await loadState();
}

QCoro::Task<bool> NativeVendorLoginAdapter::isAvailable() {
  try {
    const NativeVendorAuthState state = co_await rememberedOrLoaded();
    co_return fullyAvailable(state);
  } catch (const PlatformError&) {
    co_return false;
  } catch (const MissingPlatformImplementation&) {
    co_return false;
  }
}

QCoro::Task<ExternalAuthCredential> NativeVendorLoginAdapter::authorize() {
  const NativeVendorAuthState state = co_await rememberedOrLoaded();
  if (!fullyAvailable(state)) {
    throw ExternalAuthorizationUnavailable(QStringLiteral("当前厂商账号暂不可用，请使用微信登录"));
  }
  QVariant result;
  try {
    result = co_await channel_->invokeMethod(QStringLiteral("authorize"));
  } catch (const PlatformError& e) {
    // Cancelling gets its own exception type so that callers can tell a user who backed out from a
    // sign-in that failed.
    if (e.code() == QLatin1String("cancelled")) throw ExternalAuthorizationCancelled();
    // The component's own message is preferred; one that is only blanks falls back to the fixed
    // text.
    const QString message = e.message().trimmed();
    throw ExternalAuthorizationUnavailable(message.isEmpty() ? QStringLiteral("厂商账号授权失败，请使用微信登录")
                                                             : message);
  }
  const QVariantMap map = result.toMap();
  const QVariant codeValue = map.value(QStringLiteral("authorizationCode"));
  // A code of only blanks counts as missing. A result that is not a map also ends here, because
  // its map is empty.
  const QString code = codeValue.isNull() ? QString() : codeValue.toString().trimmed();
  if (code.isEmpty()) throw ExternalAuthorizationUnavailable(QStringLiteral("厂商授权结果不完整，请重试"));
  // Unlike the code, the app id is optional and passed on untrimmed; an empty text stays a present
  // value.
  const QVariant appId = map.value(QStringLiteral("providerAppId"));
  co_return ExternalAuthCredential{
      .provider = *state.provider(),
      .authorizationCode = code,
      .providerAppId = appId.isValid() && !appId.isNull() ? std::optional(appId.toString()) : std::nullopt,
      .identityToken = std::nullopt,
      .userIdentifier = std::nullopt,
  };
}

ExternalAuthProvider NativeVendorLoginAdapter::provider() const {
  if (!state_ || !state_->provider()) {
    throw ExternalAuthorizationUnavailable(QStringLiteral("当前安装包不包含厂商账号组件"));
  }
  return *state_->provider();
}

// ---- resolver ----

QCoro::Task<std::optional<VendorLoginAvailability>> VendorLoginCapabilityResolver::resolve() {
  // Loading here, not through isAvailable(), gives a fresh state and also fills the adapter's
  // memory, so provider() works on the adapter returned below.
  const NativeVendorAuthState state = co_await adapter_->loadState();
  if (!fullyAvailable(state)) co_return std::nullopt;
  const auto device = co_await detector_->detect();
  // An unrecognized device gives none, which never equals the provider known to be present here,
  // so it is turned down too.
  if (device != state.provider()) co_return std::nullopt;
  // Read last, so that a package or device that does not qualify costs no capabilities request.
  const ExternalAuthCapabilities capabilities = co_await capabilities_();
  if (!capabilities.isEnabled(*state.provider())) co_return std::nullopt;
  co_return VendorLoginAvailability{*state.provider(), adapter_};
}

}  // namespace pellbrook
