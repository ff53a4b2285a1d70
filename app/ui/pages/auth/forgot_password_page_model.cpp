/*
 * Supplies the reset form with its texts and its two requests, one that sends the SMS code and one
 * that submits the new password. Each request copies the fields when it is made, so edits on the
 * page do not reach one already under way.
 */
#include "ui/pages/auth/forgot_password_page_model.h"

#include "core/errors/app_error.h"
#include "data/session/auth_service.h"

namespace pellbrook {

namespace {

CodeFormModel::Texts resetTexts() {
  return {QStringLiteral("请输入新密码"), QStringLiteral("请再次输入新密码"),
          QStringLiteral("密码重置成功！请使用新密码登录。")};
}

}  // namespace

ForgotPasswordPageModel::ForgotPasswordPageModel(QObject* parent) : CodeFormModel(resetTexts(), parent) {}

ForgotPasswordPageModel::ForgotPasswordPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                 QObject* parent)
    : CodeFormModel(resetTexts(), std::move(container), router, parent) {}

std::function<QCoro::Task<>()> ForgotPasswordPageModel::makeCodeRequest(std::shared_ptr<AuthService> service) const {
  return [service, phone = phone()]() -> QCoro::Task<> {
    // Thrown inside the coroutine, so a missing service reaches the caller through the awaited
    // task, just as a failed request does.
    if (!service) throw ServiceError(kNoService);
    auto request = service->sendVerificationCode(phone, /*isRegister=*/false);
    co_await std::move(request);
  };
}

std::function<QCoro::Task<>()> ForgotPasswordPageModel::makeSubmitRequest(std::shared_ptr<AuthService> service) const {
  return [service, phone = phone(), password = password(), code = code()]() -> QCoro::Task<> {
    if (!service) throw ServiceError(kNoService);
    auto request = service->resetPassword(phone, password, code);
    co_await std::move(request);
  };
}

}  // namespace pellbrook
