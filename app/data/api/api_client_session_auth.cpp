/*
 * Decides which token an outgoing request carries and what follows when the server rejects it.
 * onRequest changes the request in place before the transfer; onUnauthorized is reached from the
 * error step and ends in a throw or in retry(), which leads through onRequest again. Both start
 * guest logins and refreshes through runAuthOperation, whose shared slot is pendingAuth_, while
 * credentialHold_ parks requests during a sign-out. The operations send their own calls with
 * post(), which works because paths under /v1/auth/ wait for neither slot. Other clients may share
 * the token store, so tokens are read again after waits.
 */
#include "data/api/api_client.h"

#include <coroutine>
#include <vector>

#include <QCoro/QCoroFuture>

#include "core/async/clock.h"
#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/json/json_input.h"
#include "data/api/api_client_internal.h"
#include "data/api/api_reply.h"
#include "data/api/jwt_claims.h"
#include "utils/log_utils.h"
#include "utils/secure_crypto.h"

// The API client's session auth: the token each request carries, the guest
// login when there is none, the refresh ahead of expiry or after an expired
// token's 401, and the auth events of a 401. Guest login and refresh run one
// at a time: every request that needs a fresh token waits for the one
// operation in flight.

namespace pellbrook {

using namespace api_client_internal;

namespace {

const QString kAuthPrefix = QStringLiteral("/v1/auth/");

// g++ 12 destroys a lambda written inside a co_await expression twice: name
// the operation first.
using AuthOperation = std::function<QCoro::Task<>()>;

// A plain AppError, because the auth operations have no ApiRequest to name in an ApiError.
AppError clientGone() { return AppError(QStringLiteral("the client went away")); }

// Built outside the coroutines: g++ 12 miscompiles braced JSON literals there.
Json guestLoginBody(const QString& deviceId) {
  Json body = Json::object();
  body["DeviceId"] = deviceId.toStdString();
  body["ClientType"] = "APP";
  return body;
}

}  // namespace

// Compares whole paths. The guest login and refresh paths are not listed, so those calls carry the
// stored token when there is one.
bool ApiClient::isPublicAuthPath(const QString& path) {
  static const QStringList publicPaths = {
      QStringLiteral("/v1/auth/register"),       QStringLiteral("/v1/auth/sms/send"),
      QStringLiteral("/v1/auth/code/send"),      QStringLiteral("/v1/auth/password/reset"),
      QStringLiteral("/v1/auth/login/phone"),    QStringLiteral("/v1/auth/wechat-login"),
      QStringLiteral("/v1/auth/huawei-login"),
  };
  return publicPaths.contains(path);
}

bool ApiClient::isTokenExpiringSoon(const QString& token, qint64 nowMs) {
  // A token of another shape has no expiry to read, so it is used until the server rejects it. The
  // same goes for claims without "exp".
  if (!isJwtShaped(token)) return false;
  // A token whose claims cannot be read is refreshed.
  const auto payload = jwtPayload(token);
  if (!payload) return true;
  const Json& claims = *payload;
  if (!claims.is_object()) return false;
  const auto exp = claims.find("exp");
  if (exp == claims.end() || exp->is_null()) return false;
  // A fraction or a text counts as unreadable, and so as due.
  if (!exp->is_number_integer()) return true;
  // Beyond the range of a date the expiry cannot be read: refresh.
  constexpr qint64 kMaxSeconds = 8'640'000'000'000LL;
  // Checked as unsigned first, since a huge value could turn negative in qint64. The bound also
  // keeps the multiplication below in range: 8.64e12 seconds are 8.64e15 ms, far under the qint64
  // limit.
  if (exp->is_number_unsigned() && exp->get<std::uint64_t>() > std::uint64_t(kMaxSeconds)) return true;
  const qint64 seconds = exp->get<qint64>();
  if (seconds > kMaxSeconds || seconds < -kMaxSeconds) return true;
  const qint64 remainingMs = seconds * 1000 - nowMs;
  if (remainingMs < 0) return true;
  // Counts whole minutes: 119,999 ms left gives 1 and is due, 120,000 ms gives 2 and is not.
  return remainingMs / 60000 <= 1;
}

// ---- request step ----

QCoro::Task<> ApiClient::onRequest(ApiRequest& request) {
  // Copies of the shared pointers, so the store and the session outlive a client destroyed during
  // a wait below.
  const auto tokens = tokens_;
  const auto session = session_;
  logger().d(QStringLiteral("🔵 Request: ") + request.method + QLatin1Char(' ') + request.path);
  auto alive = guardOf(this);
  // The plain body is kept so that a re-send is encrypted afresh, never twice.
  if (!request.extra.contains("authOriginalData")) request.extra["authOriginalData"] = request.data;
  request.data = request.extra["authOriginalData"];
  // A header from an earlier pass must not go out again if no token is found this time.
  request.headers.remove(kAuthorization);

  // Auth calls leave before the hold and the refresh check. Guest login and refresh come through
  // here themselves while pendingAuth_ is set, and waiting for that slot would make them wait for
  // their own end.
  if (request.path.startsWith(kAuthPrefix)) {
    encryptBody(request);
    if (!isPublicAuthPath(request.path)) {
      const auto token = co_await tokens->getAccessToken();
      if (!alive) throw cancelled(request);
      if (token) request.headers[kAuthorization] = bearer(*token);
    }
    co_return;
  }

  // The stored credentials are changing hands (a sign-out): the token is the
  // one they end with.
  while (auto hold = credentialHold_) {
    SharedFlight::Awaiter held(hold);
    co_await held;  // a hold never fails
    if (!alive) throw cancelled(request);
  }

  auto token = co_await tokens->getAccessToken();
  if (!alive) throw cancelled(request);
  if (!token) {
    const bool canGuest = co_await canAutoGuestLogin();
    if (!alive) throw cancelled(request);
    if (canGuest) {
      logger().w(QStringLiteral("⚠️ 没有访问令牌，自动游客登录"));
      std::exception_ptr guestFailure;
      try {
        AuthOperation operation = [this] { return guestLogin(); };
        co_await runAuthOperation(std::move(operation));
        // Read back from the store, because guestLogin also returns normally when it had no device
        // id and stored nothing.
        token = co_await tokens->getAccessToken();
        if (!token) throw AppError(QStringLiteral("guest login stored no access token"));
      } catch (...) {
        guestFailure = std::current_exception();
      }
      // Comes before the failure is looked at, so a client that went away is reported as a cancel
      // and not as a failed login.
      if (!alive) throw cancelled(request);
      if (guestFailure) {
        logger().e(QStringLiteral("游客登录失败: ") + errorText(guestFailure));
        throw ApiError(ApiError::Kind::Unknown, recordOf(request), std::nullopt,
                       QStringLiteral("游客登录失败，无法访问服务器"), guestFailure);
      }
    } else {
      logger().w(QStringLiteral("⚠️ 没有访问令牌，已登录用户不自动游客登录，请求不带令牌"));
    }
  }

  // An operation in flight counts as due even when the token looks fresh, because that operation
  // may be replacing it. The request then joins it, and the refresh passed in below is not run.
  const bool refreshDue =
      pendingAuth_ != nullptr || (token && isTokenExpiringSoon(*token, AppClock::get().nowMs()));
  if (refreshDue) {
    logger().i(QStringLiteral("🔄 访问令牌即将过期或认证操作进行中，先刷新"));
    std::exception_ptr refreshFailure;
    try {
      AuthOperation operation = [this] { return refreshToken(); };
      co_await runAuthOperation(std::move(operation));
    } catch (...) {
      refreshFailure = std::current_exception();
    }
    if (!alive) throw cancelled(request);
    if (refreshFailure) {
      logger().e(QStringLiteral("Token refresh failed: ") + errorText(refreshFailure));
      // Awaited here because a catch block cannot co_await.
      co_await session->tokenRefreshFailed();
      // Keeps the server's answer to the refresh, if there was one. Thrown from the request step,
      // it passes send()'s try, so a refresh's 401 does not set off another refresh for this
      // request.
      throw ApiError(ApiError::Kind::Unknown, recordOf(request), responseOf(refreshFailure),
                     errorText(refreshFailure), refreshFailure);
    }
    // The token read earlier may have been replaced by the operation just awaited.
    token = co_await tokens->getAccessToken();
    if (!alive) throw cancelled(request);
  }
  if (token) request.headers[kAuthorization] = bearer(*token);
  encryptBody(request);
}

// ---- a 401 ----

QCoro::Task<ApiResponse> ApiClient::onUnauthorized(ApiError error, ApiRequest request) {
  // onError comes here only with a 401 answer, so error.response() holds a value and is read below
  // without a test.
  const auto tokens = tokens_;
  const auto& response = error.response();
  const QString& path = request.path;

  logger().w(QStringLiteral("🔴 401: %1 (bytes)").arg(path));
  // A 401 on an auth path is thrown and not cured by a refresh: the refresh call itself may be the
  // one rejected, and it would wait for the operation it belongs to.
  if (path.startsWith(kAuthPrefix)) {
    logger().w(QStringLiteral("🔴 认证接口自身返回 401: ") + path + QStringLiteral("，直接抛出"));
    const auto code = ApiReply::statedAuthErrorCode(response->body);
    if (code && (*code == QLatin1String("invalid_refresh") || *code == QLatin1String("ver_mismatch") ||
                 *code == QLatin1String("session_revoked"))) {
      // A refresh token spent by another client of the same store (the
      // mock-exam proxy) ends nothing: the refresh goes on with its pair.
      if (path == kTokenRefreshPath) {
        auto reading = tokens->getAccessToken();
        const auto stored = co_await std::move(reading);
        // The header tells which token was stored when the call went out. If the call carried T1
        // and the store now holds T2, someone renewed the pair and no event is raised.
        if (stored && request.headers.value(kAuthorization) != bearer(*stored)) throw error;
      }
      logger().w(QStringLiteral("🔴 收到特殊错误代码: ") + *code + QStringLiteral("，调用回调"));
      raiseAuthEvent(*code);
    }
    throw error;
  }

  logger().d(QStringLiteral("🔴 401 响应内容 ") + ApiReply::bodyForLog(response->body));
  const auto code = ApiReply::statedAuthErrorCode(response->body);
  logger().w(QStringLiteral("🔴 错误代码: ") + code.value_or(QStringLiteral("null")));
  // A new token helps only against an expired one. An answer without a code is unequal too and is
  // thrown.
  if (code != QStringLiteral("access_expired")) throw error;
  // Set by retry(): a request is sent again after a refresh at most once.
  if (request.extra.value("authRetried", false) == true) throw error;

  auto alive = guardOf(this);
  bool recovered = true;
  try {
    const auto stored = co_await tokens->getAccessToken();
    if (!alive) throw cancelled(request);
    // Two requests go out with T1; the first one's 401 brings T2 into the store. The second one's
    // 401 then finds a token other than its own and skips the refresh. With an operation still in
    // flight it joins that one, since the stored token may be about to change.
    const bool alreadyReplaced =
        !pendingAuth_ && stored && request.headers.value(kAuthorization) != bearer(*stored);
    if (!alreadyReplaced) {
      AuthOperation operation = [this] { return refreshWithFallback(); };
      co_await runAuthOperation(std::move(operation));
    }
  } catch (const std::exception&) {
    // The refresh's own error is dropped and the caller gets the original 401. The cancel thrown
    // inside the try also lands here and is raised again just below.
    recovered = false;
  }
  if (!alive) throw cancelled(request);
  if (!recovered) throw error;
  co_return co_await retry(std::move(request));
}

QCoro::Task<bool> ApiClient::canAutoGuestLogin() {
  const auto tokens = tokens_;
  const auto session = session_;
  // Awaited as a named local: g++ 12 destroys a task awaited inside an if
  // condition too early, and the read's continuation then resumes freed memory.
  auto readGuest = tokens->isGuest();
  const bool guest = co_await std::move(readGuest);
  // A guest may be given a new guest session. Anyone else gets one only if no signed-in user is
  // remembered, so a real user is not turned into a guest unasked.
  if (guest) co_return true;
  co_return !session->hasSignedInUser();
}

// ---- single flight ----

// The one auth operation in flight; every request that needs it waits for it
// and sees the same outcome. The slot is free before any waiter resumes.
QCoro::Task<> ApiClient::runAuthOperation(std::function<QCoro::Task<>()> operation) {
  auto flight = pendingAuth_;
  if (!flight) {
    flight = std::make_shared<SharedFlight>();
    // Filled before the launch, so that requests arriving once the operation runs find it and
    // join.
    pendingAuth_ = flight;
    std::function<void()> landed = [client = QPointer<ApiClient>(this), flight] {
      // Clears the slot only if it still holds this flight, so a late landing cannot remove a
      // newer one. The QPointer covers a client destroyed meanwhile.
      if (client && client->pendingAuth_ == flight) client->pendingAuth_.reset();
    };
    // Launched apart from the first caller, so the operation does not hang on that caller's
    // coroutine.
    launch(SharedFlight::drive(flight, std::move(operation), std::move(landed)), QStringLiteral("认证操作"));
  }
  // A caller that found a flight waits for that one, and the operation it passed in is not used.
  SharedFlight::Awaiter awaiter(flight);
  co_await awaiter;
}

// ---- a hold while the credentials change hands ----

namespace {

// Takes the future by value, so the coroutine frame keeps it while waiting.
QCoro::Task<> untilReleased(QFuture<void> released) {
  co_await released;
}

}  // namespace

QCoro::Task<> ApiClient::holdRequestsUntil(QFuture<void> released) {
  auto alive = guardOf(this);
  // Several holds may wait for the same earlier one. The first to resume takes the slot, and the
  // others find it filled and wait again; there is no await between leaving the loop and filling
  // the slot.
  while (auto earlier = credentialHold_) {
    SharedFlight::Awaiter waiting(earlier);
    co_await waiting;
    // With the client gone there are no requests left to hold, so this ends without an error.
    if (!alive) co_return;
  }
  auto hold = std::make_shared<SharedFlight>();
  credentialHold_ = hold;
  std::function<void()> landed = [client = QPointer<ApiClient>(this), hold] {
    if (client && client->credentialHold_ == hold) client->credentialHold_.reset();
  };
  SharedFlight::Operation operation = [released] { return untilReleased(released); };
  auto holding = SharedFlight::drive(hold, std::move(operation), std::move(landed));
  // Awaited here, so the caller's task ends once the hold does.
  co_await holding;
}

// ---- guest login and refresh ----

QCoro::Task<> ApiClient::guestLogin() {
  const auto tokens = tokens_;
  auto alive = guardOf(this);
  try {
    const QString deviceId = co_await tokens->getDeviceId();
    if (!alive) throw clientGone();
    if (deviceId.isEmpty()) {
      logger().e(QStringLiteral("❌ 没有设备 ID，无法游客登录"));
      // Ends without an error although nothing was stored. A caller that needs a token has to read
      // the store afterwards, as onRequest does.
      co_return;
    }
    const ApiResponse reply = co_await post(QStringLiteral("/v1/auth/guest"), guestLoginBody(deviceId));
    const Json& data = reply.data;
    if (!data.is_object()) {
      logger().e(QStringLiteral("❌ 游客登录失败: statusCode=%1, data=%2")
                     .arg(reply.statusCode)
                     .arg(QString::fromLatin1(data.type_name())));
      throw AppError(QStringLiteral("Guest login failed with status %1").arg(reply.statusCode));
    }
    if (!data.contains("access_token") || !data.contains("refresh_token")) {
      // Only the key names: the values may be credentials.
      logger().e(QStringLiteral("❌ 响应缺少 token 字段: ") + ApiReply::keysOf(data));
      throw AppError(QStringLiteral("Invalid guest login response"));
    }
    if (!data["access_token"].is_string() || !data["refresh_token"].is_string()) {
      throw AppError(QStringLiteral("Invalid guest login response: tokens are not texts"));
    }
    // The pair is stored before the guest flag, so a failed save does not mark the session as a
    // guest's.
    co_await tokens->saveTokens(textOf(data["access_token"]), textOf(data["refresh_token"]));
    co_await tokens->saveIsGuest(true);
    logger().i(QStringLiteral("✅ 游客登录成功"));
  } catch (const std::exception& e) {
    logger().e(QStringLiteral("❌ 游客登录失败: ") + errorText(e));
    throw;
  }
}

QCoro::Task<> ApiClient::refreshToken() {
  const auto tokens = tokens_;
  auto reading = tokens->getAccessToken();
  // Noted before queueing for the turn; refreshInTurn compares it with the store to see whether
  // someone else renewed the pair in between.
  const auto entry = co_await std::move(reading);
  // The turn may come after the client is gone, so the operation holds a QPointer and calls a
  // static function instead of capturing this.
  std::function<QCoro::Task<>()> refresh = [client = QPointer<ApiClient>(this), entry] {
    return refreshInTurn(client, entry);
  };
  co_await tokens->refreshInTurn(std::move(refresh));
}

QCoro::Task<> ApiClient::refreshInTurn(QPointer<ApiClient> client, std::optional<QString> entry) {
  if (!client) throw clientGone();
  const auto tokens = client->tokens_;
  auto reading = tokens->getAccessToken();
  const auto stored = co_await std::move(reading);
  // Renewed by another client while this one waited for its turn.
  if (entry && stored && !stored->isEmpty() && *stored != *entry) co_return;
  // Asked again, because the client may have gone during the read above.
  if (!client) throw clientGone();
  co_await client->refreshNow();
}

QCoro::Task<> ApiClient::refreshNow() {
  const auto tokens = tokens_;
  auto alive = guardOf(this);
  // The pair the refresh starts from: the new pair replaces exactly this one.
  const auto before = co_await tokens->readTokens();
  const auto refresh = co_await tokens->getRefreshToken();
  const QString deviceId = co_await tokens->getDeviceId();
  if (!alive) throw clientGone();
  // Without both values no refresh can be sent. A guest session takes over where it is allowed;
  // otherwise the sign-in ends.
  if (!refresh || deviceId.isEmpty()) {
    const bool canGuest = co_await canAutoGuestLogin();
    if (!alive) throw clientGone();
    if (canGuest) {
      logger().w(QStringLiteral("⚠️ 缺少刷新令牌，改为游客登录"));
      co_await guestLogin();
      co_return;
    }
    logger().w(QStringLiteral("⚠️ 缺少刷新令牌，会话结束"));
    // Cleared before the event, so a listener finds the credentials already gone. The throw then
    // fails the requests waiting on this operation.
    co_await tokens->clearAuth();
    raiseAuthEvent(QStringLiteral("session_revoked"));
    throw AppError(QStringLiteral("session_revoked"));
  }

  logger().i(QStringLiteral("🔄 刷新Token请求: ") + baseUrl() + kTokenRefreshPath);
  std::exception_ptr failure;
  try {
    const ApiResponse reply = co_await post(kTokenRefreshPath, tokenRefreshBody(*refresh, deviceId));
    const Json& data = reply.data;
    if (!data.is_object()) {
      logger().e(QStringLiteral("⏰ Refresh 失败: statusCode=%1, data=%2")
                     .arg(reply.statusCode)
                     .arg(QString::fromLatin1(data.type_name())));
      // The status here is 200, so the 401 test further down does not match and the stored sign-in
      // is left alone.
      throw ApiError(ApiError::Kind::Unknown, recordOf(reply.request),
                     ApiError::Response{reply.statusCode, reply.body, reply.data},
                     QStringLiteral("Refresh failed with status %1").arg(reply.statusCode));
    }
    // Empty texts are refused before anything is stored, so a bad answer cannot overwrite the
    // present pair.
    const auto nonEmptyText = [&](const char* key) {
      const auto it = data.find(key);
      return it != data.end() && it->is_string() && !it->get<std::string>().empty();
    };
    if (!nonEmptyText("access_token") || !nonEmptyText("refresh_token")) {
      logger().e(QStringLiteral("⏰ 响应缺少 token 字段: ") + ApiReply::keysOf(data));
      throw AppError(QStringLiteral("Invalid refresh response"));
    }
    const auto ver = data.find("ver");
    const bool hasVer = ver != data.end() && !ver->is_null();
    // Checked before the pair is stored, so a malformed "ver" leaves the store untouched. A
    // missing or null one is accepted.
    if (hasVer && !ver->is_number_integer()) throw AppError(QStringLiteral("Invalid refresh response: ver"));
    const QString access = textOf(data["access_token"]);
    const QString renewed = textOf(data["refresh_token"]);
    auto storing = storeRefreshedPair(before, access, renewed);
    const bool stored = co_await std::move(storing);
    // Saved only when this client's own pair went in, because the value came with that pair.
    if (stored && hasVer) co_await tokens->saveVer(ver->get<qint64>());
    raiseAuthEvent(QStringLiteral("refresh_success"));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }

  // Another client of the same store (the mock-exam proxy) may have spent the
  // refresh token first: its pair is as good as ours would have been.
  auto checkingStore = storeMovedOn(before);
  const bool movedOn = co_await std::move(checkingStore);
  if (!alive) throw clientGone();
  if (movedOn) {
    logger().i(QStringLiteral("⏰ 刷新未成功，但令牌已由其他请求更新，继续使用已保存的令牌"));
    co_return;
  }

  QString code;
  const auto response = responseOf(failure);
  // A time-out or a 500 leaves the code empty, so the credentials are not cleared here for a
  // failure that may pass.
  if (response && response->statusCode == 401) {
    code = ApiReply::authErrorCode(response->body);
    logger().w(QStringLiteral("⏰ Refresh failed with error code: ") + code);
  }
  // With these codes the refresh token cannot be used again. A new guest session counts as success
  // for the waiters; without one the sign-in is cleared before the event is raised.
  if (code == QLatin1String("invalid_refresh") || code == QLatin1String("refresh_revoked") ||
      code == QLatin1String("session_revoked")) {
    const bool canGuest = co_await canAutoGuestLogin();
    if (!alive) throw clientGone();
    if (canGuest) {
      logger().i(QStringLiteral("⏰ 刷新令牌失效，改为游客登录"));
      co_await guestLogin();
      co_return;
    }
    co_await tokens->clearAuth();
    raiseAuthEvent(code);
  }
  std::rethrow_exception(failure);
}

QCoro::Task<bool> ApiClient::storeRefreshedPair(std::optional<AuthTokens> before, QString access, QString refresh) {
  const auto tokens = tokens_;
  if (!before) {
    // Nothing to compare with (a refresh token without an access token).
    co_await tokens->saveTokens(access, refresh);
    co_return true;
  }
  // The device id is carried over from the old pair, as the answer brings only the two tokens.
  const AuthTokens next{access, before->deviceId, refresh};
  auto replacing = tokens->replaceTokens(*before, next);
  const bool replaced = co_await std::move(replacing);
  if (replaced) co_return true;
  // A refused swap means one of two things: another client stored a newer pair, which stays, or
  // nothing changed and the store did not take ours, which is an error.
  auto checkingStore = storeMovedOn(before);
  const bool movedOn = co_await std::move(checkingStore);
  if (!movedOn) throw AppError(QStringLiteral("The refreshed tokens could not be stored"));
  logger().i(QStringLiteral("🔄 令牌已由其他请求更新，保留已保存的令牌"));
  co_return false;
}

QCoro::Task<bool> ApiClient::storeMovedOn(std::optional<AuthTokens> before) {
  const auto tokens = tokens_;
  if (!before) co_return false;
  auto reading = tokens->getAccessToken();
  const auto stored = co_await std::move(reading);
  // An empty or missing token does not count, or a store cleared by a sign-out would pass for a
  // renewal. With T1 before, T2 gives yes, while T1 or nothing gives no.
  co_return stored && !stored->isEmpty() && *stored != before->accessToken;
}

QCoro::Task<> ApiClient::refreshWithFallback() {
  // The refresh after an access_expired 401: if it fails, a guest session may still save the
  // request. Returning normally tells onUnauthorized to send the request again.
  const auto tokens = tokens_;
  const auto session = session_;
  auto alive = guardOf(this);
  std::exception_ptr failure;
  try {
    co_await refreshToken();
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  co_await session->tokenRefreshFailed();
  // Awaits stay out of if conditions (see canAutoGuestLogin).
  auto checkingGuest = canAutoGuestLogin();
  const bool guestAllowed = co_await std::move(checkingGuest);
  if (!guestAllowed) {
    co_await tokens->clearAuth();
    const auto response = responseOf(failure);
    // Takes the code from the server's answer to the refresh; without an answer the event is
    // "session_revoked".
    raiseAuthEvent(response ? ApiReply::authErrorCode(response->body) : QStringLiteral("session_revoked"));
    std::rethrow_exception(failure);
  }
  // Removing the old pair first makes the check at the end meaningful: a token found there was
  // stored after this point.
  co_await tokens->clearTokens();
  if (!alive) std::rethrow_exception(failure);
  try {
    co_await guestLogin();
  } catch (const std::exception&) {
    // Judged by the token below.
  }
  auto readingToken = tokens->getAccessToken();
  const auto token = co_await std::move(readingToken);
  // Throws the refresh's failure, not the guest login's, since that is where the trouble began.
  if (!token) std::rethrow_exception(failure);
}

}  // namespace pellbrook
