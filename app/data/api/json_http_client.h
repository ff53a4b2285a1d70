#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include <QCoro/QCoroTask>

#include "core/async/cancellation.h"
#include "core/json/json.h"

class QNetworkAccessManager;

namespace pellbrook {

// One request of a JsonHttpClient.
struct JsonHttpRequest {
  QString method = QStringLiteral("GET");  // "GET" or "POST"
  QUrl url;
  // Sent as the body of a POST (none for a GET); `json` sets it.
  std::optional<QByteArray> body;
  QList<std::pair<QByteArray, QByteArray>> headers;
  // Redirects are answers of their own unless asked for.
  bool followRedirects = false;
  // Cancelling aborts a request still running; it then fails as cancelled.
  std::optional<Cancellation> cancellation;

  // A request with a JSON body (none when `body` is null) and its content type.
  static JsonHttpRequest json(QString method, QUrl url, const Json& body = Json());
};

// What the server answered: any status, and the body as sent.
struct JsonHttpReply {
  int status = 0;
  QByteArray body;
  // The body as JSON, read within the size and depth limits of a reply;
  // none when it is no JSON.
  std::optional<Json> json() const;
};

// The one small HTTP client of the side servers (the hosted exam, the study
// journey, the flash cards) and of the question pictures: a connect time-out
// until the request is out, a receive time-out between pieces of the reply,
// and every way of getting no answer said in one taxonomy (ApiError).
class JsonHttpClient {
 public:
  struct Limits {
    std::chrono::milliseconds connect{10000};
    std::chrono::milliseconds receive{10000};
  };

  JsonHttpClient();
  explicit JsonHttpClient(Limits limits);
  ~JsonHttpClient();
  JsonHttpClient(const JsonHttpClient&) = delete;
  JsonHttpClient& operator=(const JsonHttpClient&) = delete;

  const Limits& limits() const { return limits_; }

  // Sends `request` and yields the server's answer, whatever its status.
  // Throws ApiError when there is none: a time-out (ConnectionTimeout,
  // ReceiveTimeout), a failed connection or handshake, or Cancel (cancelled,
  // or the client closed meanwhile).
  QCoro::Task<JsonHttpReply> send(JsonHttpRequest request);
  // Ends the client: later requests fail as cancelled (running ones end as
  // they would: cancel them through their cancellation).
  void close();

 private:
  Limits limits_;
  std::shared_ptr<QNetworkAccessManager> manager_;
};

}  // namespace pellbrook
