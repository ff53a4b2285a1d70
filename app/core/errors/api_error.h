#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

#include "core/errors/app_error.h"
#include "core/json/json.h"

namespace pellbrook {

// The HTTP client's error record: the request, the reply if any, a kind, an
// optional message and the underlying cause. One type for the whole pipeline.
class ApiError : public AppError {
 public:
  enum class Kind {
    ConnectionTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadCertificate,
    BadResponse,
    Cancel,
    ConnectionError,
    Unknown,
  };

  struct Request {
    QString method;
    QString path;  // path below the base URL, or the full URL for plain clients
  };

  struct Response {
    int statusCode = 0;
    QByteArray body;  // the raw bytes as received
    Json data;        // the decoded body (null when it was not JSON)
  };

  ApiError(Kind kind, Request request, std::optional<Response> response = std::nullopt,
           QString message = {}, std::exception_ptr cause = nullptr)
      : AppError(std::move(message)),
        kind_(kind),
        request_(std::move(request)),
        response_(std::move(response)),
        cause_(std::move(cause)) {}

  Kind kind() const { return kind_; }
  const Request& request() const { return request_; }
  const std::optional<Response>& response() const { return response_; }
  std::optional<int> statusCode() const {
    return response_ ? std::optional<int>(response_->statusCode) : std::nullopt;
  }
  const std::exception_ptr& cause() const { return cause_; }
  QString text() const override;

  static QString kindName(Kind kind);

 private:
  Kind kind_;
  Request request_;
  std::optional<Response> response_;
  std::exception_ptr cause_;
};

}  // namespace pellbrook
