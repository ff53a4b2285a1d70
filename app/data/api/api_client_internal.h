/*
 * Inline helpers that keep both halves of the client alike in how they name a request in an error,
 * write a token into a header and read the server's answer out of a caught exception.
 */
#pragma once

// Small pieces shared by the API client's transport (api_client.cpp) and its
// session auth (api_client_session_auth.cpp).

#include <QString>

#include <exception>
#include <optional>

#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "data/api/api_auth_hooks.h"
#include "data/api/api_client.h"

namespace pellbrook::api_client_internal {

inline void raiseAuthEvent(const QString& code) {
  if (auto& hook = ApiAuthHooks::onAuthEvent()) hook(code);
}

inline const QString kAuthorization = QStringLiteral("Authorization");

inline QString bearer(const QString& token) { return QStringLiteral("Bearer ") + token; }

inline ApiError::Request recordOf(const ApiRequest& request) { return {request.method, request.path}; }

inline ApiError cancelled(const ApiRequest& request) {
  return ApiError(ApiError::Kind::Cancel, recordOf(request), std::nullopt, QStringLiteral("the client went away"));
}

// Rethrows to learn the type; anything but an ApiError counts as no answer. The pointer must not
// be null.
inline std::optional<ApiError::Response> responseOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiError& e) {
    return e.response();
  } catch (...) {
    return std::nullopt;
  }
}

// get() throws on a value that is not a string, so callers check the type first.
inline QString textOf(const Json& value) { return QString::fromStdString(value.get<std::string>()); }

}  // namespace pellbrook::api_client_internal
