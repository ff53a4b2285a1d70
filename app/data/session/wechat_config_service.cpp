/*
 * Loads the WeChat app id, universal link and API prefix from the server, falls back to built-in
 * defaults, and registers the app with the SDK. initialize starts a run through drive, and callers
 * arriving meanwhile wait on the same Run; initializeInternal chooses the values and registerSdk
 * sets registered_. The coroutines can outlive the service, so after an await they touch members
 * only behind a guard check.
 */
#include "data/session/wechat_config_service.h"

#include <QUrl>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/async/timeout.h"
#include "core/config/build_settings.h"
#include "core/json/json_fields.h"
#include "core/platform/method_channel.h"
#include "data/api/api_endpoint_config.h"
#include "data/api/reply_reading.h"
#include "data/session/wechat_config_api_service.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

const QString kNetworkUnavailable = QStringLiteral("网络暂时不可用");

// The trimmed text form; none for a missing or blank value.
std::optional<QString> textField(const Json& map, const char* key) {
  const QString text = lenientText(map, key).value_or(QString()).trimmed();
  return text.isEmpty() ? std::nullopt : std::optional(text);
}

QString orNull(const std::optional<QString>& text) { return text ? *text : QStringLiteral("null"); }

}  // namespace

WechatConfigService::Defaults WechatConfigService::Defaults::fromBuild() {
  // Only path, query and fragment are replaced, so the link keeps the scheme, host and port of the
  // API base URL. The null strings remove query and fragment along with their separators.
  QUrl link(ApiEndpointConfig::currentBaseUrl());
  link.setPath(QStringLiteral("/ql/"));
  link.setQuery(QString());
  link.setFragment(QString());
  return Defaults{QString::fromUtf8(build::kWechatAppId), link.toString()};
}

WechatConfigService::WechatConfigService(std::shared_ptr<WechatConfigApiService> api, std::shared_ptr<WechatSdk> sdk)
    : WechatConfigService(std::move(api), std::move(sdk), Defaults::fromBuild()) {}

WechatConfigService::WechatConfigService(std::shared_ptr<WechatConfigApiService> api, std::shared_ptr<WechatSdk> sdk,
                                         Defaults defaults, std::chrono::milliseconds sdkTimeout)
    : api_(std::move(api)), sdk_(std::move(sdk)), defaults_(std::move(defaults)), sdkTimeout_(sdkTimeout) {}

QCoro::Task<bool> WechatConfigService::initialize(bool force) {
  if (registered_ && !force) co_return true;
  std::shared_ptr<Run> run = running_;
  if (!run) {
    run = std::make_shared<Run>();
    // Published before the launch, so that a call arriving while drive is under way finds this run
    // instead of starting a second one.
    running_ = run;
    launch(drive(run), QStringLiteral("微信配置初始化"));
  }
  // drive may already have finished inside launch; a waiter added after that would never be
  // completed.
  if (run->done) co_return run->result;
  OneShot<bool> mine;
  run->waiters.push_back(mine);
  auto waiting = mine.wait(std::chrono::milliseconds(-1));
  const std::optional<bool> result = co_await waiting;
  co_return result.value_or(false);
}

QCoro::Task<> WechatConfigService::drive(std::shared_ptr<Run> run) {
  auto alive = guardOf(this);
  const bool result = co_await initializeInternal();
  // Set before a waiter wakes: one that resumes at once and calls initialize again may still find
  // this run, and must read the result instead of joining the list being walked.
  run->done = true;
  run->result = result;
  for (auto& waiter : run->waiters) waiter.complete(result);
  // The parameter keeps the run alive, so waiters are answered even when the service is gone; only
  // this member needs the guard. Clearing it lets the next call start a new run.
  if (alive && running_ == run) running_.reset();
}

QCoro::Task<bool> WechatConfigService::initializeInternal() {
  auto alive = guardOf(this);
  try {
    const ApiResponse reply = co_await api_->getWxConfig();
    if (!alive) co_return false;
    const Json& body = reply.data;
    const Json data = replyData(body);
    if (!succeeded(body) || !data.is_object()) co_return co_await registerWithDefaults();

    wxAppId_ = textField(data, "wxAppId");
    universalLink_ = textField(data, "universalLink");
    apiPrefix_ = textField(data, "apiPrefix");
    logger().i(QStringLiteral("微信配置: wxAppId=%1, universalLink=%2, apiPrefix=%3")
                   .arg(orNull(wxAppId_), orNull(universalLink_), orNull(apiPrefix_)));
    // App id and link are needed together. If either is missing, the defaults replace all three
    // values, even an apiPrefix the server did send.
    if (wxAppId_ && universalLink_) co_return co_await registerSdk();
    co_return co_await registerWithDefaults();
  } catch (const std::exception& e) {
    logger().e(QStringLiteral("微信配置获取失败: ") + wechatErrorMessage(e));
  }
  // C++ does not allow co_await in a catch handler, so the fallback for a failed request waits
  // until after it.
  if (!alive) co_return false;
  co_return co_await registerWithDefaults();
}

QCoro::Task<bool> WechatConfigService::registerWithDefaults() {
  // An empty build id is kept as none; registerSdk then passes an empty string to the SDK.
  wxAppId_ = defaults_.wxAppId.isEmpty() ? std::nullopt : std::optional(defaults_.wxAppId);
  universalLink_ = defaults_.universalLink;
  apiPrefix_ = defaults_.apiPrefix;
  co_return co_await registerSdk();
}

QCoro::Task<bool> WechatConfigService::registerSdk() {
  auto alive = guardOf(this);
  // SDK and limit are copied because the second SDK call comes after an await, when the service
  // may no longer exist.
  auto sdk = sdk_;
  const auto limit = sdkTimeout_;
  bool registeredNow = false;
  try {
    auto call = withTimeout(sdk->registerApp(wxAppId_.value_or(QString()), universalLink_.value_or(QString())), limit,
                            QStringLiteral("WeChat registerApp"));
    registeredNow = co_await std::move(call);
  } catch (const std::exception& e) {
    logger().e(QStringLiteral("微信 SDK 注册失败: ") + wechatErrorMessage(e));
    // A failed forced run also withdraws an earlier registration, so the next plain initialize
    // tries again.
    if (alive) registered_ = false;
    co_return false;
  }
  if (!alive) co_return false;
  if (registeredNow) {
    registered_ = true;
    co_return true;
  }
  // Some platforms answer false although the app is registered; an SDK that
  // answers the install check is usable.
  logger().w(QStringLiteral("微信 SDK 注册返回 false，检查微信是否安装"));
  try {
    auto check = withTimeout(sdk->isWechatInstalled(), limit, QStringLiteral("WeChat isInstalled"));
    // The answer is ignored on purpose: completing without an exception is what counts, so "not
    // installed" still leads to registered_ being true.
    co_await std::move(check);
  } catch (const std::exception& e) {
    logger().w(QStringLiteral("微信安装检查失败: ") + wechatErrorMessage(e));
    if (alive) registered_ = false;
    co_return false;
  }
  if (!alive) co_return false;
  registered_ = true;
  co_return true;
}

QString WechatConfigService::wechatErrorMessage(const std::exception& error) {
  QString text = errorText(error).trimmed();
  // 10 is the length of "Exception:", so "Exception: no reply" becomes "no reply".
  if (text.startsWith(QLatin1String("Exception:"))) text = text.mid(10).trimmed();
  if (text.isEmpty()) return kNetworkUnavailable;
  // These types read as network trouble whatever their text says; other errors are judged by their
  // wording, ignoring case.
  const bool transport = dynamic_cast<const ApiError*>(&error) || dynamic_cast<const SocketError*>(&error) ||
                         dynamic_cast<const PlatformError*>(&error) ||
                         dynamic_cast<const MissingPlatformImplementation*>(&error);
  const QString lower = text.toLower();
  if (transport || lower.contains(QLatin1String("timeout")) || lower.contains(QLatin1String("connection refused")) ||
      lower.contains(QLatin1String("failed host lookup"))) {
    return kNetworkUnavailable;
  }
  return text;
}

const state::Provider<std::shared_ptr<WechatConfigService>> wechatConfigServiceProvider(
    [](state::Ref& ref) { return std::make_shared<WechatConfigService>(ref.watch(wechatConfigApiServiceProvider), wechat()); },
    QStringLiteral("wechatConfigServiceProvider"));

}  // namespace pellbrook
