/*
 * Carries an API request from the caller to the server and turns the outcome into an ApiResponse
 * or an ApiError. The public verbs fill an ApiRequest; send() then runs onRequest, transfer and
 * onResponse in that order. An ApiError from the last two goes to onError, which returns a
 * readable business failure, throws, or hands a 401 to onUnauthorized, from where retry() may
 * enter send() once more. The client can be destroyed during a co_await, so send() and retry()
 * test their guard before they use members again. closing_ keeps new transfers from starting once
 * the destructor has begun.
 */
#include "data/api/api_client.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

#include <utility>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/api/api_auth_hooks.h"
#include "data/api/api_client_internal.h"
#include "data/api/api_endpoint_config.h"
#include "data/api/api_reply.h"
#include "data/api/timed_reply.h"
#include "utils/log_utils.h"
#include "utils/secure_crypto.h"

// The API client's transport: the request sent with its time-outs, the reply
// step, the error step up to a 401, and the one re-send after a refresh. What
// the session adds (tokens, guest login, refresh, a 401) is in
// api_client_session_auth.cpp.

namespace pellbrook {

using namespace api_client_internal;

ApiClient::ApiClient(QObject* parent) : ApiClient(Options{}, parent) {}

// options_ is declared before tokens_ and session_, so it is filled by the time they read it. They
// must read the member, because the parameter has been moved from.
ApiClient::ApiClient(Options options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      tokens_(options_.tokens ? options_.tokens : secureStorageTokenStore()),
      session_(options_.session ? options_.session : appApiSession()),
      network_(new QNetworkAccessManager(this)) {}

// Requests in flight end as cancelled rather than waiting forever on replies
// that go away with the network manager.
ApiClient::~ApiClient() {
  // Set before the aborts: a coroutine that resumes because of one may come back into send() or
  // transfer(), which then throw a cancel error instead of starting another request.
  closing_ = true;
  // Replies are children of the network manager, and transfer() frees them with deleteLater, so
  // one that ends inside this loop is not deleted under it.
  for (auto* reply : network_->findChildren<QNetworkReply*>()) reply->abort();
}

// Without an override the configuration is asked on each call, so the address is settled per
// transfer and not when the client is made.
QString ApiClient::baseUrl() const {
  return options_.baseUrl ? *options_.baseUrl : ApiEndpointConfig::currentBaseUrl();
}

// Parameters come by value so that the coroutine frame owns them while it waits.
QCoro::Task<ApiResponse> ApiClient::get(QString path, QList<QPair<QString, QString>> queryParameters) {
  ApiRequest request;
  request.method = QStringLiteral("GET");
  request.path = std::move(path);
  request.queryParameters = std::move(queryParameters);
  co_return co_await send(std::move(request));
}

// Not a coroutine itself: the arguments move into sendWithBody's frame and its task is passed on.
// A null body is sent as no body.
QCoro::Task<ApiResponse> ApiClient::post(QString path, Json data) {
  return sendWithBody(QStringLiteral("POST"), std::move(path), std::move(data));
}

QCoro::Task<ApiResponse> ApiClient::put(QString path, Json data) {
  return sendWithBody(QStringLiteral("PUT"), std::move(path), std::move(data));
}

// data stays null, so encryptBody leaves the request alone. An empty list does not count as a
// form: transfer() then sends an empty JSON-typed body.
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

// The frame owns the request, which keeps the references given to onRequest and transfer valid
// across their waits. What onRequest throws is outside the try and reaches the caller without
// passing the error step.
QCoro::Task<ApiResponse> ApiClient::send(ApiRequest request) {
  auto alive = guardOf(this);
  co_await onRequest(request);
  // The request step may have waited for a login or a refresh. The guard comes first because
  // closing_ is a member and cannot be read once the client is gone.
  if (!alive || closing_) throw cancelled(request);
  std::optional<ApiError> failure;
  try {
    ApiResponse reply = co_await transfer(request);
    if (!alive) throw cancelled(request);
    co_return onResponse(std::move(reply));
  } catch (const ApiError& e) {
    // A catch block cannot co_await, so the error is copied out and handled below.
    failure = e;
  }
  if (!alive) throw *failure;
  co_return co_await onError(std::move(*failure), std::move(request));
}

// ---- request body ----

QHttpMultiPart* ApiClient::buildMultipart(const ApiRequest& request) {
  // Owned here until the end, so that a file that fails to open frees the form and the files
  // already attached to it.
  auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
  for (const FormField& field : request.form) {
    QHttpPart part;
    QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(field.name);
    if (field.filePath) {
      // setBodyDevice does not take ownership and the upload reads the file later, so the file
      // lives as a child of the form.
      auto* file = new QFile(*field.filePath, multipart.get());
      if (!file->open(QIODevice::ReadOnly)) {
        throw ApiError(ApiError::Kind::Unknown, recordOf(request), std::nullopt,
                       QStringLiteral("无法读取文件: ") + *field.filePath);
      }
      const QString fileName = field.sentFileName.value_or(QFileInfo(*field.filePath).fileName());
      // A quote would end the quoted parameter early: a file named a"b.png is sent as a%22b.png.
      disposition += QStringLiteral("; filename=\"%1\"").arg(QString(fileName).replace(QLatin1Char('"'), QStringLiteral("%22")));
      part.setHeader(QNetworkRequest::ContentTypeHeader, field.mediaType);
      part.setBodyDevice(file);
    } else {
      part.setBody(field.value.toUtf8());
    }
    part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
    multipart->append(part);
  }
  return multipart.release();
}

// Swaps the body for an object with the single key "encrypted"; the plain one stays in
// extra["authOriginalData"] for a re-send. The body is left as it is when it is null or
// encryptRequest gives no envelope.
void ApiClient::encryptBody(ApiRequest& request) const {
  if (request.data.is_null()) return;
  if (const auto envelope = secureCrypto().encryptRequest(request.data)) {
    request.data = Json{{"encrypted", *envelope}};
  }
}

// ---- transfer ----

QCoro::Task<ApiResponse> ApiClient::transfer(const ApiRequest& request) {
  // Beyond this point a reply is created under network_, so a client being torn down has to stop
  // here.
  if (closing_) throw cancelled(request);
  QUrl url(baseUrl() + request.path);
  if (!request.queryParameters.isEmpty()) {
    QUrlQuery query;
    for (const auto& [key, value] : request.queryParameters) query.addQueryItem(key, value);
    // setQuery replaces the whole query, so one already written in the path is lost when
    // parameters are given.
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
    // The form must live as long as the upload that reads it; as the reply's child it goes when
    // the reply goes.
    multipart->setParent(reply);
  } else {
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The replace handler puts a substitute character in place of invalid UTF-8, where the default
    // handler would throw.
    const QByteArray payload =
        request.data.is_null()
            ? QByteArray()
            : QByteArray::fromStdString(request.data.dump(-1, ' ', false, Json::error_handler_t::replace));
    reply = request.method == QLatin1String("GET") && payload.isEmpty()
                ? network_->get(networkRequest)
                : network_->sendCustomRequest(networkRequest, request.method.toLatin1(), payload);
  }
  // deleteLater, because the coroutine may be resumed from one of this reply's own signals and the
  // reply must outlast that call. It also covers the throws below.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });

  auto waiting = awaitReplyWithTimeouts(reply, options_.connectTimeout, options_.receiveTimeout);
  const ReplyEnding ending = co_await std::move(waiting);
  // The reply no longer exists: its pointer is let go without a delete, and nothing after this may
  // read it.
  if (ending == ReplyEnding::Destroyed) {
    owner.release();
    throw cancelled(request);
  }

  const ApiError::Request record = recordOf(request);
  if (auto failure = unansweredReplyError(ending, reply, record)) throw *failure;
  const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Only a reply that got an answer has a body to read (a cancelled or
  // refused one is closed already).
  const QByteArray body = reply->readAll();
  // A missing status attribute converts to 0 and so fails the test below.
  const int status = statusAttribute.toInt();
  // Other success codes fail too: a 204 becomes a BadResponse error. Its status and body travel
  // along for onError to read.
  if (status != 200) {
    throw ApiError(ApiError::Kind::BadResponse, record, ApiError::Response{status, body, nullptr},
                   QStringLiteral("status code %1").arg(status));
  }
  // data is left null for onResponse to fill. The request in the response is the one as sent, with
  // its token header and possibly encrypted body.
  co_return ApiResponse{status, nullptr, body, request};
}

// ---- reply step ----

ApiResponse ApiClient::onResponse(ApiResponse reply) {
  logger().d(QStringLiteral("🔵 Response: %1 %2").arg(reply.statusCode).arg(reply.request.path));
  // A status of 200 can still carry a signed-out message, so the decoded data is checked as well.
  reply.data = ApiReply::decode(reply.body, reply.request.path);
  if (ApiReply::saysSignedOut(reply.data)) {
    // The session is cleared before the hook runs, so the hook finds it already signed out. The
    // hook's task is launched apart, and the reply goes back without waiting for it.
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
  // Both references point into this coroutine's own parameters and hold until the moves in the
  // last line.
  const auto& response = error.response();
  const QString& path = request.path;

  // Account endpoints answer business failures with an error status and a
  // readable envelope: their callers read `success` and `msg`.
  if (response && response->statusCode != 401 &&
      (path == QLatin1String("/v1/auth/code/send") || path == QLatin1String("/v1/auth/password/reset") ||
       path == QLatin1String("/v1/auth/user"))) {
    try {
      Json data = ApiReply::decodeBusinessError(response->body);
      // The failure becomes an ordinary return: a 400 from /v1/auth/code/send reaches the caller
      // as an ApiResponse with statusCode 400. It does not pass onResponse, so no signed-out check
      // is made on it.
      co_return ApiResponse{response->statusCode, std::move(data), response->body, request};
    } catch (const std::exception& e) {
      logger().w(QStringLiteral("认证业务错误响应解析失败: ") + errorText(e));
    }
  }

  if (!response || response->statusCode != 401) throw error;
  co_return co_await onUnauthorized(std::move(error), std::move(request));
}

QCoro::Task<ApiResponse> ApiClient::retry(ApiRequest request) {
  // Kept in the frame, so the store outlives a client destroyed during the read.
  const auto tokens = tokens_;
  auto alive = guardOf(this);
  const auto token = co_await tokens->getAccessToken();
  if (!alive) throw cancelled(request);
  if (token) request.headers[kAuthorization] = bearer(*token);
  // The sent body may be an envelope by now; the plain one goes back in and onRequest encrypts it
  // again.
  request.data = request.extra["authOriginalData"];
  // Ends the cycle: a second access_expired on this request is thrown by onUnauthorized.
  request.extra["authRetried"] = true;
  // Taken before the request is moved away, for the error built at the end.
  const ApiError::Request record = recordOf(request);
  std::exception_ptr failure;
  try {
    co_return co_await send(std::move(request));
  } catch (const ApiError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  // Other exceptions are wrapped with the original as cause, so a re-send fails with an ApiError
  // too.
  throw ApiError(ApiError::Kind::Unknown, record, std::nullopt, errorText(failure), failure);
}

ApiClient& apiClient() {
  // Made on the UI thread, which owns it. It goes before the application's
  // event dispatcher does: cancelling the requests still in flight restarts
  // their replies' timers, which needs the dispatcher.
  static ApiClient* client = nullptr;
  if (!client) {
    client = new ApiClient(QCoreApplication::instance());
    // Post routines run while the application object is being destroyed, before it deletes its
    // children, so the client is not deleted twice. exchange empties the pointer first, so it does
    // not refer to a deleted client.
    qAddPostRoutine([] { delete std::exchange(client, nullptr); });
  }
  return *client;
}

}  // namespace pellbrook
