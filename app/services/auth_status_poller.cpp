/*
 * Asks the server for the session status on a timer and turns certain answers into a forced
 * logout. Each tick launches poll(), which fetches the status, checks the types of three optional
 * fields, reads the local version and then calls raise_ at most once. After each wait it first
 * checks that the poller still exists. A failure ends that poll in the log while the timer runs
 * on.
 */
#include "services/auth_status_poller.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/session/auth_api_service.h"
#include "data/storage/secure_storage_service.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// A field that must be of one JSON type or null; any other type fails the poll.
const Json* field(const Json& body, const char* key, bool (Json::*isType)() const noexcept) {
  const auto it = body.find(key);
  // A missing field and an explicit null are the same to the callers: both give nullptr.
  if (it == body.end() || it->is_null()) return nullptr;
  if (!((*it).*isType)()) throw AppError(QStringLiteral("状态字段 %1 类型错误").arg(QLatin1String(key)));
  // Points into `body`, so the reply has to outlive the result.
  return &*it;
}

QString orNull(const std::optional<qint64>& value) {
  return value ? QString::number(*value) : QStringLiteral("null");
}

}  // namespace

AuthStatusPoller::AuthStatusPoller(ForcedLogout raise, StatusFetch fetchStatus, VerReader readVer)
    : raise_(std::move(raise)), fetchStatus_(std::move(fetchStatus)), readVer_(std::move(readVer)) {
  // Both readers are filled in here because poll() calls them without a check. raise_ has no
  // default and is tested before each call.
  if (!fetchStatus_) fetchStatus_ = [] { return sharedAuthApiService().getStatus(); };
  if (!readVer_) readVer_ = [] { return SecureStorageService::getVer(); };
}

void AuthStatusPoller::startPolling() {
  // Dropping the old timer first means a second start leaves one timer, with a whole new interval
  // ahead.
  stopPolling();
  timer_ = std::make_unique<QTimer>(this);
  timer_->setInterval(kInterval);
  // A tick does not wait for a slow earlier poll.
  connect(timer_.get(), &QTimer::timeout, this, [this] { launch(poll(), QStringLiteral("认证状态轮询")); });
  timer_->start();
}

// Ends the ticks; a poll already under way still runs to its end and can raise a logout.
void AuthStatusPoller::stopPolling() { timer_.reset(); }

QCoro::Task<> AuthStatusPoller::poll() {
  auto alive = guardOf(this);
  try {
    // The local copy keeps the function, and whatever it captured, alive during the wait even if
    // the poller is destroyed.
    auto fetch = fetchStatus_;
    const ApiResponse reply = co_await fetch();
    if (!alive) co_return;
    const Json& body = reply.data;
    // A reply that is not an object says nothing about the session, so it causes no logout.
    if (!body.is_object()) co_return;

    // All three fields are checked before one is acted on, so a wrong type in `ver` fails the poll
    // even when ver_mismatch is true.
    const Json* ver = field(body, "ver", &Json::is_number_integer);
    const Json* status = field(body, "session_status", &Json::is_string);
    const Json* mismatch = field(body, "ver_mismatch", &Json::is_boolean);
    const std::optional<qint64> serverVer = ver ? std::optional<qint64>(ver->get<qint64>()) : std::nullopt;
    const QString sessionStatus = status ? QString::fromStdString(status->get<std::string>()).toLower() : QString();
    const bool verMismatch = mismatch && mismatch->get<bool>();

    auto readVer = readVer_;
    // The local version appears in the log alone; the decision rests on the server's flag and
    // status. A read that throws still ends the poll before that decision.
    const std::optional<qint64> localVer = co_await readVer();
    if (!alive) co_return;

    LogUtils::log(QStringLiteral("🔍 [AuthStatusPoller] 轮询结果:"));
    LogUtils::log(QStringLiteral("   serverVer: %1, localVer: %2").arg(orNull(serverVer), orNull(localVer)));
    LogUtils::log(QStringLiteral("   sessionStatus: ") + (status ? sessionStatus : QStringLiteral("null")));
    LogUtils::log(QStringLiteral("   verMismatch: ") +
                  (mismatch ? (verMismatch ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null")));

    // Tested first, so a reply carrying both signs gives the reason ver_mismatch.
    if (verMismatch) {
      LogUtils::log(QStringLiteral("⚠️ [AuthStatusPoller] 版本不匹配标志为 true，触发退出登录"));
      if (raise_) raise_(QStringLiteral("ver_mismatch"));
    } else if (sessionStatus == QLatin1String("willrevoke") || sessionStatus == QLatin1String("revoked")) {
      LogUtils::log(QStringLiteral("⚠️ [AuthStatusPoller] 会话状态异常: %1，触发退出登录").arg(sessionStatus));
      if (raise_) raise_(QStringLiteral("session_revoked"));
    } else {
      LogUtils::log(QStringLiteral("✅ [AuthStatusPoller] 认证状态正常"));
    }
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ [AuthStatusPoller] 轮询失败: ") + friendlyErrorMessage(e));
  }
}

}  // namespace pellbrook
