#pragma once

#include <QString>

#include <optional>

namespace pellbrook {

enum class AuthStatus { normal, willLogout };

// Whether a forced logout is pending, and the server's reason code for it.
struct AuthStateModel {
  AuthStatus status = AuthStatus::normal;
  std::optional<QString> reason;

  AuthStateModel copyWith(AuthStatus newStatus, std::optional<QString> newReason) const {
    return AuthStateModel{newStatus, std::move(newReason)};
  }
  bool operator==(const AuthStateModel&) const = default;
};

}  // namespace pellbrook
