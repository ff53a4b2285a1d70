/*
 * Signs the user in through WeChat, Apple or a phone maker's account, or binds such an account to
 * the member already signed in. start() looks for a vendor account and for identities already
 * bound; finding a member session turns on binding mode, which changes both the labels and what
 * the handlers call. WeChat works in two halves: handleWechatLogin() sends the request, and the
 * answer arrives later through the SDK's signal, accepted only while the pending flag is set. The
 * handlers share one loading flag and test a guard after waits before using members.
 */
#include "ui/pages/auth/other_platform_sign_in_section_model.h"

#include <QSysInfo>

#include "core/async/clock.h"
#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/async/timeout.h"
#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "core/platform/method_channel.h"
#include "data/session/auth_service.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_service.h"
#include "data/session/wechat_config_service.h"
#include "data/session/current_user_provider.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

const QString kWechatUnavailable = QStringLiteral("微信暂不可用，请使用正式安装包或检查微信配置后重试");
const QString kWechatFailed = QStringLiteral("微信登录失败，请稍后重试");
const QString kUnassignedWxApi = QStringLiteral("Unassigned WxApi");

bool nonEmpty(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// Rethrows the stored exception to learn its type, so the pointer must not be null. Only a
// PlatformError with exactly this code counts.
bool isUnassignedWxApi(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const PlatformError& e) {
    return e.code() == kUnassignedWxApi;
  } catch (...) {
    return false;
  }
}

}  // namespace

// Takes a function rather than a container, because the page scope may supply the container only
// after the model is built.
OtherPlatformSignInSectionModel::Collaborators OtherPlatformSignInSectionModel::Collaborators::defaults(
    std::function<std::shared_ptr<state::Container>()> container) {
  Collaborators c;
  c.wechatSdk = wechat();
  c.requestAppleCredential = []() -> QCoro::Task<AppleLoginCredentialData> {
    // No Sign in with Apple on this platform.
    throw MissingPlatformImplementation(QStringLiteral("getAppleIDCredential"), QStringLiteral("pellbrook/apple_sign_in"));
    // Never reached, but co_return is what makes this lambda a coroutine. The exception is
    // therefore stored in the task and thrown where it is awaited.
    co_return AppleLoginCredentialData{};
  };
  c.makeVendorResolver = [container] {
    // The device information of Android; other systems name no phone maker.
    auto detector = std::make_shared<AndroidVendorDetector>([]() -> QCoro::Task<AndroidDeviceBrand> {
      co_return AndroidDeviceBrand{};
    });
    auto adapter =
        std::make_shared<NativeVendorLoginAdapter>(std::make_shared<UnimplementedMethodChannel>(kVendorAuthChannel));
    return std::make_shared<VendorLoginCapabilityResolver>(
        detector, adapter, [container]() -> QCoro::Task<ExternalAuthCapabilities> {
          // Looked up on each call, so the container current at that moment is used. A missing
          // function, a null container and a disposed one all end in the same error.
          auto current = container ? container() : nullptr;
          if (!current || current->isDisposed()) throw ServiceError(QStringLiteral("获取账号能力失败"));
          auto auth = current->read(authServiceProvider);
          co_return co_await auth->getExternalCapabilities();
        });
  };
  return c;
}

OtherPlatformSignInSectionModel::OtherPlatformSignInSectionModel(QObject* parent)
    : OtherPlatformSignInSectionModel(nullptr, currentPlatform(), {}, parent) {
  // The container comes from the page scope when the section completes.
  QPointer<OtherPlatformSignInSectionModel> self(this);
  // The model is held weakly, since these functions can be copied and outlive it; the container
  // then reads as null.
  collaborators_ = Collaborators::defaults([self] { return self ? self->container() : nullptr; });
  // The delegated constructor ran with empty collaborators and so connected to nothing. The
  // subscription has to be made again now that an SDK may be present.
  subscribeToWechat();
}

OtherPlatformSignInSectionModel::OtherPlatformSignInSectionModel(std::shared_ptr<state::Container> container,
                                                           QString platform, Collaborators collaborators,
                                                           QObject* parent)
    : PageModel(std::move(container), nullptr, parent),
      platform_(std::move(platform)),
      collaborators_(std::move(collaborators)) {
  wechatAnswerTimer_ = new QTimer(this);
  wechatAnswerTimer_->setSingleShot(true);
  connect(wechatAnswerTimer_, &QTimer::timeout, this, [this] {
    // A flow that has already ended gets no time-out message.
    if (!wechatPending_) return;
    // Ends the flow before the message is shown, so the loading state is gone and a late answer
    // finds nothing pending.
    clearWechatFlow();
    showFailure(QStringLiteral("微信授权超时，请返回应用后重试"));
  });
  subscribeToWechat();
}

// Can be called again: the former connection is dropped first, so one answer does not reach the
// handler twice.
void OtherPlatformSignInSectionModel::subscribeToWechat() {
  // Subscribed from the first moment; on a desktop system no answer ever comes.
  disconnect(wechatSubscription_);
  if (collaborators_.wechatSdk) {
    wechatSubscription_ = connect(collaborators_.wechatSdk.get(), &WechatSdk::responded, this,
                                  [this](const WechatResponse& response) { handleWechatResponse(response); });
  }
}

OtherPlatformSignInSectionModel::~OtherPlatformSignInSectionModel() {
  clearWechatAuthTimeout();
  // The SDK object is shared and may live longer than this model. Disconnecting here keeps an
  // answer from arriving while the members are being destroyed.
  disconnect(wechatSubscription_);
}

// ---- platform and labels ----

QString OtherPlatformSignInSectionModel::currentPlatform() {
  // On Linux, Qt reports the distribution, such as "ubuntu", so an unmatched name falls through to
  // "linux". Both "macos" and "osx" are accepted because Qt versions differ in the name they give.
  const QString type = QSysInfo::productType();
  if (type == QLatin1String("windows")) return QStringLiteral("windows");
  if (type == QLatin1String("macos") || type == QLatin1String("osx")) return QStringLiteral("macos");
  if (type == QLatin1String("android")) return QStringLiteral("android");
  if (type == QLatin1String("ios")) return QStringLiteral("ios");
  return QStringLiteral("linux");
}

bool OtherPlatformSignInSectionModel::isDesktopPlatform(const QString& platform) {
  return platform == QLatin1String("windows") || platform == QLatin1String("macos") ||
         platform == QLatin1String("linux");
}

QString OtherPlatformSignInSectionModel::providerLabel(ExternalAuthProvider provider) { return displayName(provider); }

QString OtherPlatformSignInSectionModel::title() const {
  return bindingMode_ ? QStringLiteral("账号绑定") : QStringLiteral("登录");
}

QString OtherPlatformSignInSectionModel::overlayText() const {
  return huaweiQuickMode_ ? QStringLiteral("正在登录华为账号...") : QStringLiteral("正在登录...");
}

QStringList OtherPlatformSignInSectionModel::boundProviderLabels() const {
  QStringList labels;
  if (!sectionVisible() || !bindingMode_) return labels;
  // Walks the fixed provider list rather than the set, because a QSet has no dependable order and
  // the labels would shift about.
  for (const auto provider : allExternalAuthProviders()) {
    if (bound_.contains(provider)) labels << providerLabel(provider);
  }
  return labels;
}

bool OtherPlatformSignInSectionModel::huaweiQuickButtonVisible() const {
  return platform_ == QLatin1String("ohos") && !huaweiQuickMode_;
}

bool OtherPlatformSignInSectionModel::vendorButtonVisible() const {
  // vendor_ stays empty until loadVendorLoginAvailability() finds an account type, so it is tested
  // before it is dereferenced.
  return sectionVisible() && !huaweiQuickMode_ && vendor_ && !bound_.contains(vendor_->provider);
}

QString OtherPlatformSignInSectionModel::vendorButtonText() const {
  if (!vendor_) return {};
  const QString label = providerLabel(vendor_->provider);
  // The word order depends on the mode: a label X gives "绑定X" when binding and "X登录" when signing
  // in.
  return bindingMode_ ? QStringLiteral("绑定") + label : label + QStringLiteral("登录");
}

bool OtherPlatformSignInSectionModel::appleButtonVisible() const {
  return platform_ == QLatin1String("ios") && !huaweiQuickMode_ && !bound_.contains(ExternalAuthProvider::apple);
}

QString OtherPlatformSignInSectionModel::appleButtonText() const {
  return bindingMode_ ? QStringLiteral("绑定 Apple 账号") : QStringLiteral("Apple 登录");
}

bool OtherPlatformSignInSectionModel::wechatButtonVisible() const {
  return sectionVisible() && !huaweiQuickMode_ && !bound_.contains(ExternalAuthProvider::wechat);
}

QString OtherPlatformSignInSectionModel::wechatButtonText() const {
  return bindingMode_ ? QStringLiteral("绑定微信账号") : QStringLiteral("微信登录");
}

// ---- state ----

void OtherPlatformSignInSectionModel::setPageLoading(bool loading) {
  // Signals only a real change, so repeated calls with the same value do not make the bindings
  // evaluate again.
  if (pageLoading_ == loading) return;
  pageLoading_ = loading;
  emit changed();
}

void OtherPlatformSignInSectionModel::setLoading(bool loading) {
  if (loading_ == loading) return;
  loading_ = loading;
  emit changed();
}

void OtherPlatformSignInSectionModel::show(const QString& text, bool failure) {
  showMessage(friendlyErrorMessage(text), failure ? MessageKind::Failure : MessageKind::Info);
}

// Desktop systems load nothing. The vendor lookup is for Android alone, and the two loads run
// independently, so a failure in one does not hold up the other.
void OtherPlatformSignInSectionModel::start() {
  if (isDesktop()) return;
  if (platform_ == QLatin1String("android")) launch(loadVendorLoginAvailability(), QStringLiteral("厂商登录能力"));
  launch(loadExternalAccountState(), QStringLiteral("已绑定账号"));
}

void OtherPlatformSignInSectionModel::pressHuaweiQuick() {
  if (platform_ != QLatin1String("ohos") || busy()) return;
  huaweiQuickMode_ = true;
  // Opening the mode counts as a refresh, so the counter has a new value at each opening too.
  ++huaweiRefreshCounter_;
  emit changed();
}

void OtherPlatformSignInSectionModel::pressOtherWays() {
  if (!huaweiQuickMode_ || busy()) return;
  huaweiQuickMode_ = false;
  emit changed();
}

void OtherPlatformSignInSectionModel::refreshHuaweiSection() {
  if (!huaweiQuickMode_ || busy()) return;
  ++huaweiRefreshCounter_;
  emit changed();
}

void OtherPlatformSignInSectionModel::pressWechat() {
  if (!sectionVisible()) return;
  launch(handleWechatLogin(), QStringLiteral("微信登录"));
}

void OtherPlatformSignInSectionModel::pressApple() {
  // Repeats the button's own condition, so a press that arrives after the account was bound does
  // nothing.
  if (!appleButtonVisible()) return;
  launch(handleAppleLogin(), QStringLiteral("Apple 登录"));
}

void OtherPlatformSignInSectionModel::pressVendor() {
  if (!vendorButtonVisible()) return;
  launch(handleVendorLogin(), QStringLiteral("厂商账号登录"));
}

// ---- binding mode ----

QCoro::Task<> OtherPlatformSignInSectionModel::loadExternalAccountState() {
  auto alive = guardOf(this);
  auto container = this->container();
  if (!container || container->isDisposed()) co_return;
  const auto access = co_await SecureStorageService::getAccessToken();
  const auto refresh = co_await SecureStorageService::getRefreshToken();
  if (!alive || container->isDisposed()) co_return;
  // Either token is enough; the session is given up on only when both are missing or empty.
  if (!nonEmpty(access) && !nonEmpty(refresh)) co_return;
  auto user = container->read(currentUserProvider);
  if (!user->state() || user->state()->id.isEmpty()) co_return;
  const bool guest = co_await SecureStorageService::isGuest();
  if (!alive || guest) co_return;

  QSet<ExternalAuthProvider> bound;
  try {
    const std::vector<Json> identities = co_await user->getExternalIdentities();
    for (const Json& identity : identities) {
      const auto provider = identity.find("provider");
      if (provider == identity.end()) continue;
      // Entries without a provider, or with a name that does not parse, are skipped, and
      // duplicates collapse in the set. Two WeChat entries and one unknown name leave a single
      // bound provider.
      if (const auto parsed = tryParseExternalAuthProvider(textForm(*provider))) bound.insert(*parsed);
    }
  } catch (const std::exception&) {
    bound.clear();  // binding mode with nothing bound
  }
  if (!alive) co_return;
  bindingMode_ = true;
  // Mode and set are both stored before the one signal, so a binding never sees the new mode with
  // the old set.
  bound_ = bound;
  emit changed();
}

// ---- vendor account ----

QCoro::Task<> OtherPlatformSignInSectionModel::loadVendorLoginAvailability() {
  auto alive = guardOf(this);
  std::optional<VendorLoginAvailability> availability;
  try {
    auto resolver = collaborators_.makeVendorResolver();
    availability = co_await resolver->resolve();
  } catch (const std::exception&) {
    // A failed lookup counts as no vendor account: the button stays hidden and the user sees no
    // error.
    availability.reset();
  }
  if (!alive) co_return;
  vendor_ = availability;
  emit changed();
}

QCoro::Task<> OtherPlatformSignInSectionModel::handleVendorLogin() {
  auto alive = guardOf(this);
  if (!vendor_ || busy()) co_return;
  auto container = this->container();
  if (!container || container->isDisposed()) co_return;
  // Consent is checked before the loading flag is raised, so this early return has nothing to
  // reset.
  if (!container->read(storageServiceProvider)->getPrivacyAgreementAccepted()) {
    show(QStringLiteral("请先同意用户协议和隐私政策"));
    co_return;
  }
  // A copy, because the availability lookup may replace vendor_ while this coroutine waits.
  const VendorLoginAvailability vendor = *vendor_;
  const QString label = providerLabel(vendor.provider);
  setLoading(true);
  auto user = container->read(currentUserProvider);
  try {
    if (bindingMode_) {
      co_await user->bindExternalIdentity(vendor.adapter);
      if (!alive) co_return;
      // Reloads the bound set before reporting success, so the buttons and labels are brought up
      // to date ahead of the message.
      co_await loadExternalAccountState();
      if (!alive) co_return;
      show(label + QStringLiteral("已绑定"), false);
    } else {
      co_await user->externalLogin(vendor.adapter);
      // The receiver may close the page and destroy the model, hence the further guard test before
      // the flag is lowered.
      if (alive) emit finishSuccessfulLogin(true);
    }
  } catch (const std::exception& e) {
    if (alive) show(friendlyErrorMessage(e, label + QStringLiteral("登录失败，请使用微信登录")));
  }
  // The early returns after setLoading(true) happen only once the page is gone, so a page still
  // open gets its flag lowered here.
  if (alive) setLoading(false);
}

// ---- Apple ----

QCoro::Task<> OtherPlatformSignInSectionModel::handleAppleLogin() {
  auto alive = guardOf(this);
  if (busy()) co_return;
  auto container = this->container();
  if (!container || container->isDisposed()) co_return;
  setLoading(true);
  const auto limit = collaborators_.requestTimeout;
  const QString timeoutText = QStringLiteral("Apple 登录请求超时，请检查网络后重试");
  try {
    // Awaited without the request limit, which covers only the exchange with the account service
    // further down.
    const AppleLoginCredentialData credential = co_await collaborators_.requestAppleCredential();
    if (!alive) co_return;
    // Both values must be present and non-empty, which is also what permits dereferencing the two
    // optionals below. The authorization code and the e-mail may be missing.
    if (!nonEmpty(credential.identityToken) || !nonEmpty(credential.userIdentifier)) {
      throw ServiceError(QStringLiteral("Apple 授权信息不完整，请重试"));
    }
    auto user = container->read(currentUserProvider);
    const QString code = credential.authorizationCode.value_or(QString());
    if (bindingMode_) {
      auto bind = withTimeoutMessage(user->bindApple(code, *credential.identityToken, *credential.userIdentifier), limit, timeoutText);
      co_await std::move(bind);
      if (!alive) co_return;
      co_await loadExternalAccountState();
      if (!alive) co_return;
      show(QStringLiteral("Apple 账号已绑定"), false);
    } else {
      auto login = withTimeoutMessage(
          user->appleLogin(code, credential.email, *credential.identityToken, *credential.userIdentifier), limit,
          timeoutText);
      co_await std::move(login);
      if (alive) emit finishSuccessfulLogin(true);
    }
  } catch (const std::exception& e) {
    if (alive) show(friendlyErrorMessage(e, QStringLiteral("Apple 登录失败，请稍后重试")));
  }
  if (alive) setLoading(false);
}

// ---- WeChat ----

void OtherPlatformSignInSectionModel::startWechatAuthTimeout() {
  // Starting a running QTimer restarts it, so the full waiting time counts from the latest
  // request.
  wechatAnswerTimer_->start(collaborators_.wechatAnswerTimeout);
}

void OtherPlatformSignInSectionModel::clearWechatAuthTimeout() {
  if (wechatAnswerTimer_) wechatAnswerTimer_->stop();
}

// Ends the wait for an answer: timer, pending flag and loading flag go together. loading_ is
// written directly so that a single signal covers both flags. It can also be called when no flow
// has begun, as after a failed configuration.
void OtherPlatformSignInSectionModel::clearWechatFlow() {
  clearWechatAuthTimeout();
  wechatPending_ = false;
  loading_ = false;
  emit changed();
}

// Runs the call and, only if the SDK reports that it is unassigned, registers again and runs it a
// second time. Other errors pass through unchanged, and there is no third attempt. The call is
// taken by value so that it stays alive in the coroutine across the waits.
QCoro::Task<bool> OtherPlatformSignInSectionModel::withWechatRecovery(std::function<QCoro::Task<bool>()> call) {
  auto alive = guardOf(this);
  // Holds the error outside the handler, because the registration must be awaited and co_await is
  // not allowed in a catch block.
  std::exception_ptr failure;
  try {
    co_return co_await call();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!isUnassignedWxApi(failure)) std::rethrow_exception(failure);
  // The SDK lost its registration: register again and try once more.
  if (!alive || !hasContainer()) std::rethrow_exception(failure);
  auto config = container()->read(wechatConfigServiceProvider);
  const bool registered = co_await config->reinitialize();
  if (!registered) throw ServiceError(QStringLiteral("微信登录组件初始化失败，请稍后重试"));
  try {
    co_return co_await call();
  } catch (...) {
    failure = std::current_exception();
  }
  // The same error after a successful registration is turned into a message for the user; a
  // different one is passed on as it is.
  if (isUnassignedWxApi(failure)) throw ServiceError(QStringLiteral("微信登录组件尚未就绪，请稍后重试"));
  std::rethrow_exception(failure);
}

QCoro::Task<bool> OtherPlatformSignInSectionModel::isWechatInstalledWithRecovery() {
  // The call holds its own reference to the SDK, so a retry does not depend on the model's
  // members.
  auto sdk = collaborators_.wechatSdk;
  std::function<QCoro::Task<bool>()> call = [sdk] { return sdk->isWechatInstalled(); };
  auto task = withWechatRecovery(std::move(call));
  co_return co_await std::move(task);
}

QCoro::Task<bool> OtherPlatformSignInSectionModel::requestWechatAuthWithRecovery() {
  auto sdk = collaborators_.wechatSdk;
  // Each attempt is a new request with a state text of its own.
  std::function<QCoro::Task<bool>()> call = [sdk] {
    // Built inside the call so that a retry reads the clock again: at 1700000000000 ms the text is
    // "mobilef_login_1700000000000".
    const QString state = QStringLiteral("mobilef_login_") + QString::number(AppClock::get().nowMs());
    return sdk->sendAuth(QStringLiteral("snsapi_userinfo"), state);
  };
  auto task = withWechatRecovery(std::move(call));
  co_return co_await std::move(task);
}

QCoro::Task<> OtherPlatformSignInSectionModel::handleWechatLogin() {
  auto alive = guardOf(this);
  if (busy() || wechatPending_) co_return;
  auto container = this->container();
  if (!container || container->isDisposed() || !collaborators_.wechatSdk) co_return;
  try {
    auto config = container->read(wechatConfigServiceProvider);
    bool ready = false;
    try {
      auto init = withTimeout(config->initialize(), collaborators_.wechatConfigTimeout);
      ready = co_await std::move(init);
    } catch (const TimeoutError&) {
      // Running out of time counts as not ready and gives the unavailable message. Other errors go
      // to the outer handler.
      ready = false;
    }
    if (!alive) co_return;
    if (!ready) throw ServiceError(kWechatUnavailable);

    // Runs before the flags are raised, so the return for a missing client leaves nothing to
    // clear.
    auto check = withTimeoutMessage(isWechatInstalledWithRecovery(), collaborators_.wechatInstallCheckTimeout,
                         QStringLiteral("微信环境检查超时，请稍后重试"));
    const bool installed = co_await std::move(check);
    if (!alive) co_return;
    if (!installed) {
      showFailure(QStringLiteral("请先安装微信客户端"));
      co_return;
    }

    loading_ = true;
    // Set before the request goes out, because WeChat's answer may arrive while the send is still
    // being awaited, and handleWechatResponse() drops answers when nothing is pending.
    wechatPending_ = true;
    emit changed();
    startWechatAuthTimeout();

    auto send = withTimeoutMessage(requestWechatAuthWithRecovery(), collaborators_.wechatLaunchTimeout,
                        QStringLiteral("唤起微信登录超时，请稍后重试"));
    const bool sent = co_await std::move(send);
    if (!alive) co_return;
    if (!sent) {
      // A request that was not sent brings no answer, so the flow ends now instead of holding the
      // page until the timer fires.
      clearWechatFlow();
      showFailure(QStringLiteral("无法唤起微信，请稍后重试"));
    }
    // Sent: loading and pending stay until WeChat answers or the timer fires.
  } catch (const std::exception& e) {
    if (!alive) co_return;
    clearWechatFlow();
    showFailure(formatWechatError(e));
  }
}

void OtherPlatformSignInSectionModel::handleWechatResponse(const WechatResponse& response) {
  // An answer that comes after the timer fired, or that nobody asked for, is dropped.
  if (!wechatPending_) return;
  // Cleared before the answer is examined: a second answer is then dropped, and signInWithWechat()
  // raises the loading flag for its own request.
  clearWechatFlow();
  if (!response.isAuth) return;
  // Code 0 alone is not success. With an empty authorization code it falls to the last branch, and
  // with no error text either the user gets the general failure message.
  if (response.errorCode == 0 && nonEmpty(response.code)) {
    launch(signInWithWechat(*response.code), QStringLiteral("微信登录"));
  } else if (response.errorCode == -4) {
    showMessage(QStringLiteral("已取消微信登录"));
  } else {
    showFailure(formatWechatResponseError(response));
  }
}

// The code is taken by value, because the response it comes from may be gone once this coroutine
// has suspended.
QCoro::Task<> OtherPlatformSignInSectionModel::signInWithWechat(QString code) {
  auto alive = guardOf(this);
  auto container = this->container();
  if (!container || container->isDisposed()) co_return;
  setLoading(true);
  const QString timeoutText = QStringLiteral("微信登录请求超时，请检查网络后重试");
  try {
    auto user = container->read(currentUserProvider);
    if (bindingMode_) {
      auto bind = withTimeoutMessage(user->bindWechat(code), collaborators_.requestTimeout, timeoutText);
      co_await std::move(bind);
      if (!alive) co_return;
      // As with the other accounts, the bound set is reloaded before success is reported.
      co_await loadExternalAccountState();
      if (!alive) co_return;
      show(QStringLiteral("微信账号已绑定"), false);
    } else {
      auto login = withTimeoutMessage(user->wechatLogin(code), collaborators_.requestTimeout, timeoutText);
      co_await std::move(login);
      if (alive) emit finishSuccessfulLogin(QVariant());
    }
  } catch (const std::exception& e) {
    if (alive) showFailure(formatWechatError(e));
  }
  if (alive) setLoading(false);
}

QString OtherPlatformSignInSectionModel::formatWechatError(const std::exception& error) {
  // Platform errors are sorted out first, by code and message together and without regard to case.
  // Those not about registration get a fixed text, so the raw platform message is not shown.
  if (const auto* platform = dynamic_cast<const PlatformError*>(&error)) {
    const QString text = (platform->code() + QLatin1Char(' ') + platform->message()).toLower();
    if (text.contains(QLatin1String("unassigned wxapi")) || text.contains(QLatin1String("config wxapi"))) {
      return kWechatUnavailable;
    }
    return QStringLiteral("微信登录暂时不可用，请稍后重试");
  }
  const QString text = pellbrook::errorText(error).trimmed();
  const QString lower = text.toLower();
  // Catches the same trouble when it arrives as plain text inside another kind of exception, where
  // the type test above cannot see it.
  if (lower.contains(QLatin1String("platformexception")) || lower.contains(QLatin1String("unassigned wxapi")) ||
      lower.contains(QLatin1String("config wxapi"))) {
    return kWechatUnavailable;
  }
  QString stripped = text;
  const int at = stripped.indexOf(QLatin1String("Exception: "));
  // The prefix "Exception: " is 11 characters long, so "Exception: 网络错误" becomes "网络错误". Only the
  // first occurrence is removed.
  if (at >= 0) stripped.remove(at, 11);
  return friendlyErrorMessage(stripped.trimmed(), kWechatFailed);
}

QString OtherPlatformSignInSectionModel::formatWechatResponseError(const WechatResponse& response) {
  if (response.errorCode == -2) return kWechatUnavailable;
  const QString text = response.errorText.value_or(QString()).trimmed().toLower();
  // These words point to a setup problem rather than a passing failure. "Invalid Signature" is
  // lowered, matches "signature" and gives the unavailable message; missing text matches nothing
  // and gives the general one.
  for (const char* word : {"signature", "register", "config", "wxapi"}) {
    if (text.contains(QLatin1String(word))) return kWechatUnavailable;
  }
  return kWechatFailed;
}

}  // namespace pellbrook
