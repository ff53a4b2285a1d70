/*
 * Supplies the registration-specific parts of the shared code form: its texts, the nickname and
 * agreement checks, and the two network requests. Each request is handed over as a callable that
 * captured copies of the field values, so edits made after it is built do not reach the server.
 * Both requests run under the same time limit, each with its own timeout message.
 */
#include "ui/pages/auth/register_page_model.h"

#include "core/async/timeout.h"
#include "core/errors/app_error.h"
#include "data/session/auth_service.h"
#include "ui/navigation/web_page_route.h"
#include "ui/widgets/account_form/account_form_rules.h"
#include "ui/widgets/gates/agreement_links.h"

namespace pellbrook {

namespace {

CodeFormModel::Texts registerTexts() {
  return {QStringLiteral("请输入密码"), QStringLiteral("请再次输入密码"), QStringLiteral("注册成功！请登录。")};
}

}  // namespace

RegisterPageModel::RegisterPageModel(QObject* parent) : CodeFormModel(registerTexts(), parent) {}

RegisterPageModel::RegisterPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent)
    : CodeFormModel(registerTexts(), std::move(container), router, parent) {}

void RegisterPageModel::setNickname(const QString& text) {
  // Equal text returns before the signal, so a two-way QML binding settles instead of echoing.
  if (text == nickname_) return;
  nickname_ = text;
  emit nicknameChanged();
}

void RegisterPageModel::setAgreed(bool agreed) {
  if (agreed == agreed_) return;
  agreed_ = agreed;
  emit agreedChanged();
}

bool RegisterPageModel::validateOwnFields() {
  // No error becomes an empty string, which is what the return value tests; a valid nickname
  // therefore also clears an earlier message.
  nicknameError_ = account_form::checkNotEmpty(nickname_, QStringLiteral("请输入昵称")).value_or(QString());
  emit nicknameErrorChanged();
  return nicknameError_.isEmpty();
}

bool RegisterPageModel::readyToSubmit() {
  if (agreed_) return true;
  showFailure(QStringLiteral("请先同意用户协议和隐私政策"));
  return false;
}

std::function<QCoro::Task<>()> RegisterPageModel::makeCodeRequest(std::shared_ptr<AuthService> service) const {
  // The captures live in the returned function object, not in the coroutine frame, so the caller
  // must keep that object alive until the task ends.
  return [service, phone = phone(), limit = requestTimeout_]() -> QCoro::Task<> {
    // Thrown inside the coroutine, so a missing service reaches whoever awaits the task, like a
    // failed request.
    if (!service) throw ServiceError(kNoService);
    auto request = service->sendVerificationCode(phone, /*isRegister=*/true);
    auto bounded = withTimeoutMessage(std::move(request), limit, QStringLiteral("验证码发送超时，请检查网络后重试"));
    co_await std::move(bounded);
  };
}

std::function<QCoro::Task<>()> RegisterPageModel::makeSubmitRequest(std::shared_ptr<AuthService> service) const {
  return [service, phone = phone(), nickname = nickname_, password = password(), code = code(),
          limit = requestTimeout_]() -> QCoro::Task<> {
    if (!service) throw ServiceError(kNoService);
    auto request = service->registerAccount(phone, nickname, password, code);
    auto bounded = withTimeoutMessage(std::move(request), limit, QStringLiteral("注册请求超时，请检查网络后重试"));
    co_await std::move(bounded);
  };
}

void RegisterPageModel::openUserAgreement() {
  pushWebPage(router(), AgreementLinks::agreementUrl().toString(), QStringLiteral("用户协议"));
}

void RegisterPageModel::openPrivacyPolicy() {
  pushWebPage(router(), AgreementLinks::privacyUrl().toString(), QStringLiteral("隐私政策"));
}

}  // namespace pellbrook
