#pragma once

// The mock-exam service's client: the server calls the hosted mock-exam page
// and the launcher ask for, made with the signed-in user's own session. It is
// a small client of its own beside the app's ApiClient: plain JSON bodies,
// only the /v2/ mock-exam and learning paths, one refresh of an expired token
// at a time, and bound for good to the user and session it was opened for.
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/json/json.h"
#include "data/areas/hosted_exam/hosted_exam_host.h"
#include "data/areas/hosted_exam/hosted_exam_protocol.h"
#include "data/api/api_client_parts.h"

namespace pellbrook {

namespace hosted_exam_reasons {
inline const QString kAccessExpired = QStringLiteral("access_expired");
inline const QString kLoginRequired = QStringLiteral("login_required");
inline const QString kAccountClosed = QStringLiteral("account_closed");
inline const QString kSessionChanged = QStringLiteral("session_changed");
inline const QString kInvalidResponse = QStringLiteral("invalid_response");
inline const QString kInvalidRefreshResponse = QStringLiteral("invalid_refresh_response");
inline const QString kInvalidRefreshIdentity = QStringLiteral("invalid_refresh_identity");
inline const QString kInvalidApiEnvironment = QStringLiteral("invalid_api_environment");
inline const QString kRequestCancelled = QStringLiteral("request_cancelled");
}  // namespace hosted_exam_reasons

// What one HTTP call gave: the body (JSON, or the text when it is none) and
// the status (502 when the answer had none).
struct HostedExamTransportResult {
  Json data;
  int status = 502;
};

// One HTTP call of a request with an access token; throws when the call
// fails or is cancelled. Every status is an answer.
using HostedExamTransport = std::function<QCoro::Task<HostedExamTransportResult>(
    HostedExamRequest request, QString accessToken, std::optional<HostedExamCancellation> cancellation)>;
// Opens an "encrypted" envelope text; none when it does not open.
using HostedExamDecrypt = std::function<std::optional<Json>(const QString& text)>;

// The limits of the service's HTTP calls.
struct HostedExamTransportLimits {
  std::chrono::milliseconds connect{15'000};
  std::chrono::milliseconds receive{15'000};
};

// The HTTP transport: a JsonHttpClient of its own, redirects not followed,
// bodies sent as plain JSON.
HostedExamTransport hostedExamHttpTransport(QString baseUrl, HostedExamTransportLimits limits = {});

// Whose session a token record is: the claims' "sub" (else "userid") and
// "sid". Throws HostedExamFault ("login_required", 401) for a record without a
// device id or a token without both.
struct HostedExamIdentity {
  QString userId;
  QString sessionId;
  bool operator==(const HostedExamIdentity&) const = default;
};
HostedExamIdentity hostedExamIdentity(const std::optional<AuthTokens>& record);

// What one exam page opens: a paper, a session of one, or the learning screen.
struct HostedExamBindOptions {
  bool learning = false;
  std::optional<QString> paperId;
  std::optional<QString> sessionId;
};

class HostedExamApi : public std::enable_shared_from_this<HostedExamApi> {
 public:
  // Reads the stored tokens and binds the client to their user and session.
  // Throws HostedExamFault: "invalid_api_environment" for a blank base URL,
  // "login_required" when nobody is signed in. `store` defaults to the
  // app's secure store.
  static QCoro::Task<std::shared_ptr<HostedExamApi>> open(HostedExamDecrypt decrypt, HostedExamTransport transport,
                                                        QString baseUrl,
                                                        std::shared_ptr<ApiTokenStore> store = nullptr);

  const QString& baseUrl() const { return baseUrl_; }
  const QString& userId() const { return identity_.userId; }
  const QString& sessionId() const { return identity_.sessionId; }
  bool closed() const { return closed_; }

  // The "data" of the server's answer, or a HostedExamFault. A failure of the
  // store passes through as it is.
  QCoro::Task<Json> request(HostedExamRequest request, std::optional<HostedExamCancellation> cancellation = {});
  // Whether the stored session is still this client's; no closes it for good.
  QCoro::Task<bool> assertAccount();

  // What the exam page needs to open one exam through this client. Throws
  // HostedExamFault for a context the bridge refuses.
  HostedExamBinding bind(std::optional<QString> displayName, QString subjectId, std::optional<QString> subjectName,
                       HostedExamBindOptions options = {});

 private:
  struct Sent {
    HostedExamTransportResult result;
    Json envelope;
    QString accessToken;
  };

  HostedExamApi(HostedExamDecrypt decrypt, HostedExamTransport transport, QString baseUrl,
              std::shared_ptr<ApiTokenStore> store, HostedExamIdentity identity);

  QCoro::Task<AuthTokens> session();
  QCoro::Task<Sent> sendOnce(HostedExamRequest request, std::optional<HostedExamCancellation> cancellation);
  Json envelopeOf(const Json& data) const;
  QCoro::Task<> renew(QString failedAccessToken);
  QCoro::Task<> rotate(QString failedAccessToken);

  HostedExamDecrypt decrypt_;
  HostedExamTransport transport_;
  QString baseUrl_;
  std::shared_ptr<ApiTokenStore> store_;
  HostedExamIdentity identity_;
  bool closed_ = false;
  std::shared_ptr<class SharedFlight> refreshInFlight_;
};

// The "data" of an answer: 2xx, "code" the number 0 and "data" present; else
// a HostedExamFault with the server's reason (when it has the bridge's shape)
// and the status (502 outside 400..599).
Json unwrapHostedExamAnswer(const Json& envelope, int status);

// The client for `baseUrl`, which must be https with a lower-case host and
// plain path segments ("invalid_api_environment" otherwise); a development
// build also takes http://127.0.0.1:<port> with plain segments.
bool isHostedExamApiBaseUrl(const QString& baseUrl);
QCoro::Task<std::shared_ptr<HostedExamApi>> createHostedExamApi(QString baseUrl);
// The client for the API base URL the app resolved at start.
QCoro::Task<std::shared_ptr<HostedExamApi>> createCurrentHostedExamApi();

}  // namespace pellbrook
