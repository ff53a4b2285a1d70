#pragma once

#include <QString>

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "core/auth/external_auth.h"
#include "core/json/json_fwd.h"

namespace pellbrook {

class AuthService;

// Exchanges the credential of an identity service with the server. Every
// exchange carries a fresh idempotency key, so a repeated attempt is a new
// request while a re-sent one is recognised by the server.
class ExternalLoginCoordinator {
 public:
  using IdGenerator = std::function<QString()>;

  // `newId` defaults to a random version 4 UUID in its usual text form.
  explicit ExternalLoginCoordinator(std::shared_ptr<AuthService> auth, IdGenerator newId = {});

  // The sign-in reply map.
  QCoro::Task<Json> login(ExternalLoginAdapter& adapter);
  QCoro::Task<> bind(ExternalLoginAdapter& adapter);

 private:
  QCoro::Task<ExternalAuthCredential> credentialFrom(ExternalLoginAdapter& adapter);

  std::shared_ptr<AuthService> auth_;
  IdGenerator newId_;
};

}  // namespace pellbrook
