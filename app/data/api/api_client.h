#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/async/shared_flight.h"
#include "core/errors/api_error.h"
#include "core/json/json.h"
#include "data/api/api_client_parts.h"

class QHttpMultiPart;
class QNetworkAccessManager;

namespace pellbrook {

// One field of a multipart form: a text value, or the file at `filePath`.
struct FormField {
  QString name;
  QString value;
  std::optional<QString> filePath{};
  // How a file part presents itself; by default the file's own name and no
  // particular type.
  std::optional<QString> sentFileName{};
  QString mediaType = QStringLiteral("application/octet-stream");
};

// One request as it travels through the pipeline and its retry.
struct ApiRequest {
  QString method;
  QString path;  // below the base URL: "/v1/..." or "/v2/..."
  QList<QPair<QString, QString>> queryParameters;
  Json data = nullptr;  // the body; null: none
  // When not empty the body is this multipart form instead (never encrypted).
  QList<FormField> form;
  QMap<QString, QString> headers;
  // Travels with the request and its retry: "authOriginalData" (the plain body)
  // and "authRetried" (true on a request re-sent after a refresh).
  Json extra = Json::object();
};

struct ApiResponse {
  int statusCode = 0;
  Json data;         // the decoded reply
  QByteArray body;   // the bytes as received
  ApiRequest request;
};

// The app's one road to the API server. Every request passes the request step
// (base URL, token, automatic guest login, refresh ahead of expiry, encrypted
// body), the transfer (only status 200 is accepted), and then the reply step
// (decode, open, normalise) or the error step (business errors of account
// endpoints, one refresh and re-send on an expired access token).
class ApiClient : public QObject {
  Q_OBJECT

 public:
  struct Options {
    std::optional<QString> baseUrl;  // default: the endpoint configuration
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds receiveTimeout{10000};
    // The session's credentials and the rest of the session; null: the
    // app's own (the secure store, the cached user and the legacy session).
    std::shared_ptr<ApiTokenStore> tokens;
    std::shared_ptr<ApiSession> session;
  };

  explicit ApiClient(QObject* parent = nullptr);
  explicit ApiClient(Options options, QObject* parent = nullptr);
  ~ApiClient() override;

  QCoro::Task<ApiResponse> get(QString path, QList<QPair<QString, QString>> queryParameters = {});
  QCoro::Task<ApiResponse> post(QString path, Json data = nullptr);
  QCoro::Task<ApiResponse> put(QString path, Json data = nullptr);
  QCoro::Task<ApiResponse> postForm(QString path, QList<FormField> form);
  // The whole pipeline for a request built by the caller.
  QCoro::Task<ApiResponse> send(ApiRequest request);

  QString baseUrl() const;
  bool authOperationInFlight() const { return pendingAuth_ != nullptr; }

  // Holds every request that carries the session's token (not the auth
  // endpoints) at its start until `released` finishes: a sign-out changing
  // the stored credentials lets them go out with the new ones, never with
  // the ended ones, with none, or after a guest login of their own that the
  // sign-out would undo. Requests already on their way go on. Ends when
  // released; holds asked for meanwhile follow one another.
  QCoro::Task<> holdRequestsUntil(QFuture<void> released);

  // Yes when the JWT's "exp" is under 120 s away (or past, or unreadable).
  static bool isTokenExpiringSoon(const QString& token, qint64 nowMs);
  static bool isPublicAuthPath(const QString& path);

 private:
  // The transport (api_client.cpp).
  QCoro::Task<ApiResponse> sendWithBody(QString method, QString path, Json data);
  QCoro::Task<ApiResponse> transfer(const ApiRequest& request);
  ApiResponse onResponse(ApiResponse reply);
  QCoro::Task<ApiResponse> onError(ApiError error, ApiRequest request);
  QCoro::Task<ApiResponse> retry(ApiRequest request);
  void encryptBody(ApiRequest& request) const;
  static QHttpMultiPart* buildMultipart(const ApiRequest& request);

  // The session auth (api_client_session_auth.cpp).
  QCoro::Task<> onRequest(ApiRequest& request);
  QCoro::Task<ApiResponse> onUnauthorized(ApiError error, ApiRequest request);
  QCoro::Task<> runAuthOperation(std::function<QCoro::Task<>()> operation);
  QCoro::Task<> guestLogin();
  QCoro::Task<> refreshToken();
  static QCoro::Task<> refreshInTurn(QPointer<ApiClient> client, std::optional<QString> entry);
  QCoro::Task<> refreshNow();
  QCoro::Task<> refreshWithFallback();
  // Stores a refreshed pair in place of `before` by compare-and-swap; no when
  // another client renewed the pair meanwhile (its pair stays). Throws when
  // the store refused although nothing changed.
  QCoro::Task<bool> storeRefreshedPair(std::optional<AuthTokens> before, QString access, QString refresh);
  // Whether the stored access token is a new one since `before` was read.
  QCoro::Task<bool> storeMovedOn(std::optional<AuthTokens> before);
  QCoro::Task<bool> canAutoGuestLogin();

  Options options_;
  // Held by every coroutine that uses them: the client may go while it waits.
  std::shared_ptr<ApiTokenStore> tokens_;
  std::shared_ptr<ApiSession> session_;
  QNetworkAccessManager* network_;
  std::shared_ptr<SharedFlight> pendingAuth_;
  std::shared_ptr<SharedFlight> credentialHold_;  // see holdRequestsUntil
  bool closing_ = false;
};

// The process-wide client, created on first use.
ApiClient& apiClient();

}  // namespace pellbrook
