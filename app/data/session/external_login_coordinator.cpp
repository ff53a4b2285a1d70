/*
 * Signs in or binds an outside identity by getting a credential from the given adapter and handing
 * it to the auth service with a newly generated id. Both public coroutines go through
 * credentialFrom, so an unavailable adapter throws before any authorization or server exchange
 * starts.
 */
#include "data/session/external_login_coordinator.h"

#include "data/session/auth_service.h"
#include "utils/guid.h"

namespace pellbrook {

ExternalLoginCoordinator::ExternalLoginCoordinator(std::shared_ptr<AuthService> auth, IdGenerator newId)
    : auth_(std::move(auth)), newId_(newId ? std::move(newId) : IdGenerator([] { return Guid::create().text(); })) {}

QCoro::Task<ExternalAuthCredential> ExternalLoginCoordinator::credentialFrom(ExternalLoginAdapter& adapter) {
  const bool available = co_await adapter.isAvailable();
  if (!available) throw ExternalAuthorizationUnavailable(QStringLiteral("该账号方式暂不可用，请使用微信登录"));
  co_return co_await adapter.authorize();
}

QCoro::Task<Json> ExternalLoginCoordinator::login(ExternalLoginAdapter& adapter) {
  // Held in the coroutine frame, so the service's lifetime does not hang on auth_ while the awaits
  // are pending.
  auto auth = auth_;
  const ExternalAuthCredential credential = co_await credentialFrom(adapter);
  co_return co_await auth->externalLogin(credential, newId_());
}

QCoro::Task<> ExternalLoginCoordinator::bind(ExternalLoginAdapter& adapter) {
  auto auth = auth_;
  const ExternalAuthCredential credential = co_await credentialFrom(adapter);
  co_await auth->externalBind(credential, newId_());
}

}  // namespace pellbrook
