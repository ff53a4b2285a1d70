#include "data/api/api_client.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <limits>
#include <utility>

#include "core/json/json_input.h"
#include "core/async/clock.h"
#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/api/api_auth_hooks.h"
#include "data/api/api_client_internal.h"
#include "data/api/api_endpoint_config.h"
#include "data/api/api_reply.h"
#include "data/api/timed_reply.h"
#include "utils/log_utils.h"
#include "utils/secure_crypto.h"

namespace pellbrook {

using namespace api_client_internal;

namespace {

const QString kAuthPrefix = QStringLiteral("/v1/auth/");
const QString kAuthorization = QStringLiteral("Authorization");

// g++ 12 destroys a lambda written inside a co_await expression twice: name
// the operation first.
using AuthOperation = std::function<QCoro::Task<>()>;

QString bearer(const QString& token) { return QStringLiteral("Bearer ") + token; }

ApiError cancelled(const ApiRequest& request) {
  return ApiError(ApiError::Kind::Cancel, recordOf(request), std::nullopt,
                  QStringLiteral("the client went away"));
}

}  // namespace

ApiClient::ApiClient(QObject* parent) : ApiClient(Options{}, parent) {}

ApiClient::ApiClient(Options options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      tokens_(options_.tokens ? options_.tokens : secureStorageTokenStore()),
      session_(options_.session ? options_.session : appApiSession()),
      network_(new QNetworkAccessManager(this)) {}

// Requests in flight end as cancelled rather than waiting forever on replies
// that go away with the network manager.
ApiClient::~ApiClient() {
  closing_ = true;
  for (auto* reply : network_->findChildren<QNetworkReply*>()) reply->abort();
}

QString ApiClient::baseUrl() const {
  return options_.baseUrl ? *options_.baseUrl : ApiEndpointConfig::currentBaseUrl();
}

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
  const QStringList parts = token.split(QLatin1Char('.'));
  if (parts.size() != 3) return false;
  for (QChar c : parts[1]) {
    if (c.unicode() > 0x7f) return true;
  }
  const auto payload = QByteArray::fromBase64Encoding(
      parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!payload) return true;
  Json claims;
  try {
    claims = parseJson(decodeUtf8Strict(*payload).toStdString(), json_limits::kToken);
  } catch (const std::exception&) {
    return true;
  }
  if (!claims.is_object()) return false;
  const auto exp = claims.find("exp");
  if (exp == claims.end() || exp->is_null()) return false;
  if (!exp->is_number_integer()) return true;
  // Beyond the range of a date the expiry cannot be read: refresh.
  constexpr qint64 kMaxSeconds = 8'640'000'000'000LL;
  if (exp->is_number_unsigned() && exp->get<std::uint64_t>() > std::uint64_t(kMaxSeconds)) return true;
  const qint64 seconds = exp->get<qint64>();
  if (seconds > kMaxSeconds || seconds < -kMaxSeconds) return true;
  const qint64 remainingMs = seconds * 1000 - nowMs;
  if (remainingMs < 0) return true;
  return remainingMs / 60000 <= 1;
}

QCoro::Task<ApiResponse> ApiClient::get(QString path, QList<QPair<QString, QString>> queryParameters) {
  ApiRequest request;
  request.method = QStringLiteral("GET");
  request.path = std::move(path);
  request.queryParameters = std::move(queryParameters);
  co_return co_await send(std::move(request));
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, Json data) {
  return sendWithBody(QStringLiteral("POST"), std::move(path), std::move(data));
}

QCoro::Task<ApiResponse> ApiClient::put(QString path, Json data) {
  return sendWithBody(QStringLiteral("PUT"), std::move(path), std::move(data));
}

QCoro::Task<ApiResponse> ApiClient::postForm(QString path, QList<FormField> form) {
  ApiRequest request;
  request.method = QStringLiteral("POST");
  request.path = std::move(path);
  request.form = std::move(form);
  co_return co_await send(std::move(request));
}

QCoro::Task<ApiResponse> ApiClient::sendWithBody(QString method, QString path, Json data) {
  ApiRequest request;
  request.method = std::move(method);
  request.path = std::move(path);
  request.data = std::move(data);
  co_return co_await send(std::move(request));
}

QCoro::Task<ApiResponse> ApiClient::send(ApiRequest request) {
  auto alive = guardOf(this);
  co_await onRequest(request);
  if (!alive || closing_) throw cancelled(request);
  std::optional<ApiError> failure;
  try {
    ApiResponse reply = co_await transfer(request);
    if (!alive) throw cancelled(request);
    co_return onResponse(std::move(reply));
  } catch (const ApiError& e) {
    failure = e;
  }
  if (!alive) throw *failure;
  co_return co_await onError(std::move(*failure), std::move(request));
}

// ---- request step ----

QHttpMultiPart* ApiClient::buildMultipart(const ApiRequest& request) {
  auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
  for (const FormField& field : request.form) {
    QHttpPart part;
    QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(field.name);
    if (field.filePath) {
      auto* file = new QFile(*field.filePath, multipart.get());
      if (!file->open(QIODevice::ReadOnly)) {
        throw ApiError(ApiError::Kind::Unknown, recordOf(request), std::nullopt,
                       QStringLiteral("无法读取文件: ") + *field.filePath);
      }
      disposition += QStringLiteral("; filename=\"%1\"")
                         .arg(QFileInfo(*field.filePath).fileName().replace(QLatin1Char('"'), QStringLiteral("%22")));
      part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
      part.setBodyDevice(file);
    } else {
      part.setBody(field.value.toUtf8());
    }
    part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
    multipart->append(part);
  }
  return multipart.release();
}

void ApiClient::encryptBody(ApiRequest& request) const {
  if (request.data.is_null()) return;
  if (const auto envelope = secureCrypto().encryptRequest(request.data)) {
    request.data = Json{{"encrypted", *envelope}};
  }
}

QCoro::Task<> ApiClient::onRequest(ApiRequest& request) {
  const auto tokens = tokens_;
  const auto session = session_;
  logger().d(QStringLiteral("🔵 Request: ") + request.method + QLatin1Char(' ') + request.path);
  auto alive = guardOf(this);
  // The plain body is kept so that a re-send is encrypted afresh, never twice.
  if (!request.extra.contains("authOriginalData")) request.extra["authOriginalData"] = request.data;
  request.data = request.extra["authOriginalData"];
  request.headers.remove(kAuthorization);

  if (request.path.startsWith(kAuthPrefix)) {
    encryptBody(request);
    if (!isPublicAuthPath(request.path)) {
      const auto token = co_await tokens->getAccessToken();
      if (!alive) throw cancelled(request);
      if (token) request.headers[kAuthorization] = bearer(*token);
    }
    co_return;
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
        token = co_await tokens->getAccessToken();
        if (!token) throw AppError(QStringLiteral("guest login stored no access token"));
      } catch (...) {
        guestFailure = std::current_exception();
      }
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
      co_await session->tokenRefreshFailed();
      throw ApiError(ApiError::Kind::Unknown, recordOf(request), responseOf(refreshFailure),
                     errorText(refreshFailure), refreshFailure);
    }
    token = co_await tokens->getAccessToken();
    if (!alive) throw cancelled(request);
  }
  if (token) request.headers[kAuthorization] = bearer(*token);
  encryptBody(request);
}

// ---- transfer ----

QCoro::Task<ApiResponse> ApiClient::transfer(const ApiRequest& request) {
  if (closing_) throw cancelled(request);
  QUrl url(baseUrl() + request.path);
  if (!request.queryParameters.isEmpty()) {
    QUrlQuery query;
    for (const auto& [key, value] : request.queryParameters) query.addQueryItem(key, value);
    url.setQuery(query);
  }
  QNetworkRequest networkRequest(url);
  for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it) {
    networkRequest.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
  }
  QNetworkReply* reply = nullptr;
  if (!request.form.isEmpty()) {
    // Built afresh for every transfer so that a re-sent request reads its file again.
    QHttpMultiPart* multipart = buildMultipart(request);
    reply = network_->sendCustomRequest(networkRequest, request.method.toLatin1(), multipart);
    multipart->setParent(reply);
  } else {
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray payload =
        request.data.is_null()
            ? QByteArray()
            : QByteArray::fromStdString(request.data.dump(-1, ' ', false, Json::error_handler_t::replace));
    reply = request.method == QLatin1String("GET") && payload.isEmpty()
                ? network_->get(networkRequest)
                : network_->sendCustomRequest(networkRequest, request.method.toLatin1(), payload);
  }
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });

  auto waiting = awaitReplyWithTimeouts(reply, options_.connectTimeout, options_.receiveTimeout);
  const ReplyEnding ending = co_await std::move(waiting);
  if (ending == ReplyEnding::Destroyed) {
    owner.release();
    throw cancelled(request);
  }

  const ApiError::Request record = recordOf(request);
  if (ending != ReplyEnding::Finished) {
    const auto kind = ending == ReplyEnding::ReceiveTimeout ? ApiError::Kind::ReceiveTimeout
                                                            : ApiError::Kind::ConnectionTimeout;
    throw ApiError(kind, record, std::nullopt, QStringLiteral("request timed out"));
  }
  const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!statusAttribute.isValid()) {
    ApiError::Kind kind = ApiError::Kind::ConnectionError;
    switch (reply->error()) {
      case QNetworkReply::OperationCanceledError: kind = ApiError::Kind::Cancel; break;
      case QNetworkReply::SslHandshakeFailedError: kind = ApiError::Kind::BadCertificate; break;
      case QNetworkReply::TimeoutError: kind = ApiError::Kind::ConnectionTimeout; break;
      default: break;
    }
    throw ApiError(kind, record, std::nullopt, reply->errorString());
  }
  // Only a reply that got an answer has a body to read (a cancelled or
  // refused one is closed already).
  const QByteArray body = reply->readAll();
  const int status = statusAttribute.toInt();
  if (status != 200) {
    throw ApiError(ApiError::Kind::BadResponse, record, ApiError::Response{status, body, nullptr},
                   QStringLiteral("status code %1").arg(status));
  }
  co_return ApiResponse{status, nullptr, body, request};
}

// ---- reply step ----

ApiResponse ApiClient::onResponse(ApiResponse reply) {
  logger().d(QStringLiteral("🔵 Response: %1 %2").arg(reply.statusCode).arg(reply.request.path));
  reply.data = ApiReply::decode(reply.body, reply.request.path);
  if (ApiReply::saysSignedOut(reply.data)) {
    session_->signedOut();
    if (auto& hook = ApiAuthHooks::onSessionExpired()) {
      launch(hook(), QStringLiteral("会话过期处理"));
    } else {
      logger().w(QStringLiteral("⚠️ 会话已过期，但没有设置 onSessionExpired"));
    }
  }
  return reply;
}

// ---- error step ----

QCoro::Task<ApiResponse> ApiClient::onError(ApiError error, ApiRequest request) {
  const auto tokens = tokens_;
  const auto& response = error.response();
  const QString& path = request.path;

  // Account endpoints answer business failures with an error status and a
  // readable envelope: their callers read `success` and `msg`.
  if (response && response->statusCode != 401 &&
      (path == QLatin1String("/v1/auth/code/send") || path == QLatin1String("/v1/auth/password/reset") ||
       path == QLatin1String("/v1/auth/user"))) {
    try {
      Json data = ApiReply::decodeBusinessError(response->body);
      co_return ApiResponse{response->statusCode, std::move(data), response->body, request};
    } catch (const std::exception& e) {
      logger().w(QStringLiteral("认证业务错误响应解析失败: ") + errorText(e));
    }
  }

  if (!response || response->statusCode != 401) throw error;

  logger().w(QStringLiteral("🔴 401: %1 (bytes)").arg(path));
  if (path.startsWith(kAuthPrefix)) {
    logger().w(QStringLiteral("🔴 认证接口自身返回 401: ") + path + QStringLiteral("，直接抛出"));
    const auto parsed = ApiReply::parseJson(response->body);
    if (parsed && parsed->is_object()) {
      const auto code = parsed->find("code");
      if (code != parsed->end() && code->is_string()) {
        const QString text = textOf(*code);
        if (text == QLatin1String("invalid_refresh") || text == QLatin1String("ver_mismatch") ||
            text == QLatin1String("session_revoked")) {
          logger().w(QStringLiteral("🔴 收到特殊错误代码: ") + text + QStringLiteral("，调用回调"));
          raiseAuthEvent(text);
        }
      }
    }
    throw error;
  }

  std::optional<Json> parsed;
  try {
    const QString text = decodeUtf8Strict(response->body);
    logger().d(QStringLiteral("🔴 401 响应内容: ") + text);
    parsed = parseJson(text.toStdString(), json_limits::kReply);
  } catch (const std::exception& e) {
    logger().w(QStringLiteral("🔴 401 响应 JSON 解析失败: ") + QString::fromUtf8(e.what()));
  }
  if (!parsed || !parsed->is_object()) throw error;
  const Json code = parsed->value("code", Json());
  logger().w(QStringLiteral("🔴 错误代码: ") + QString::fromStdString(code.dump()));
  if (!(code.is_string() && code.get<std::string>() == "access_expired")) throw error;
  if (request.extra.value("authRetried", false) == true) throw error;

  auto alive = guardOf(this);
  bool recovered = true;
  try {
    const auto stored = co_await tokens->getAccessToken();
    if (!alive) throw cancelled(request);
    const bool alreadyReplaced =
        !pendingAuth_ && stored && request.headers.value(kAuthorization) != bearer(*stored);
    if (!alreadyReplaced) {
      AuthOperation operation = [this] { return refreshWithFallback(); };
      co_await runAuthOperation(std::move(operation));
    }
  } catch (const std::exception&) {
    recovered = false;
  }
  if (!alive) throw cancelled(request);
  if (!recovered) throw error;
  co_return co_await retry(std::move(request));
}

QCoro::Task<ApiResponse> ApiClient::retry(ApiRequest request) {
  const auto tokens = tokens_;
  auto alive = guardOf(this);
  const auto token = co_await tokens->getAccessToken();
  if (!alive) throw cancelled(request);
  if (token) request.headers[kAuthorization] = bearer(*token);
  request.data = request.extra["authOriginalData"];
  request.extra["authRetried"] = true;
  const ApiError::Request record = recordOf(request);
  std::exception_ptr failure;
  try {
    co_return co_await send(std::move(request));
  } catch (const ApiError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  throw ApiError(ApiError::Kind::Unknown, record, std::nullopt, errorText(failure), failure);
}

ApiClient& apiClient() {
  // Made on the UI thread, which owns it. It goes before the application's
  // event dispatcher does: cancelling the requests still in flight restarts
  // their replies' timers, which needs the dispatcher.
  static ApiClient* client = nullptr;
  if (!client) {
    client = new ApiClient(QCoreApplication::instance());
    qAddPostRoutine([] { delete std::exchange(client, nullptr); });
  }
  return *client;
}

}  // namespace pellbrook
