/*
 * Drives a phone form that serves two kinds of session. After the entry transition loadMode()
 * reads the guest flag and picks the mode, which decides the texts, whether an SMS code is checked
 * and which service call bindPhone() makes. Until then the mode is loading and nothing is
 * submitted. Field edits go through setField(), and validate() fills the four error strings.
 * requestCode() runs beside this with its own flag and countdown.
 */
#include "ui/pages/auth/bind_phone_page_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/areas/profile/profile_service.h"
#include "data/session/auth_service.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/current_user_provider.h"
#include "ui/navigation/route_transition.h"
#include "ui/widgets/account_form/account_form_rules.h"

namespace pellbrook {
BindPhonePageModel::BindPhonePageModel(QObject* parent) : AccountFormPageModel(parent) {
  // The code button's text and enabled state read the countdown, so its changes are passed on as
  // the page's own.
  connect(&countdown_, &SmsCountdown::changed, this, &BindPhonePageModel::changed);
}

BindPhonePageModel::BindPhonePageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                       QObject* parent)
    : AccountFormPageModel(std::move(container), router, parent) {
  connect(&countdown_, &SmsCountdown::changed, this, &BindPhonePageModel::changed);
}

void BindPhonePageModel::formReady() {
  scheduleAfterRouteTransition(this, [this] { return loadMode(); });
}

QString BindPhonePageModel::modeName() const {
  switch (mode_) {
    case Mode::guest: return QStringLiteral("guest");
    case Mode::member: return QStringLiteral("member");
    case Mode::loading: break;
  }
  return QStringLiteral("loading");
}

QString BindPhonePageModel::title() const {
  switch (mode_) {
    case Mode::guest: return QStringLiteral("绑定手机号");
    case Mode::member: return QStringLiteral("设置手机号登录");
    case Mode::loading: break;
  }
  return QStringLiteral("账号设置");
}

QString BindPhonePageModel::intro() const {
  // Loading falls in with member here, unlike in title().
  return mode_ == Mode::guest ? QStringLiteral("绑定后保留当前练题数据，并可使用手机号登录。")
                              : QStringLiteral("验证手机号并设置密码后，可在其他平台登录同一个会员账号。");
}

QString BindPhonePageModel::submitText() const {
  return mode_ == Mode::guest ? QStringLiteral("绑定并登录") : QStringLiteral("完成设置");
}

QString BindPhonePageModel::codeButtonText() const {
  return countdown_.running() ? QString::number(countdown_.seconds()) + QStringLiteral("s")
                              : QStringLiteral("获取验证码");
}

void BindPhonePageModel::setField(QString& field, const QString& text) {
  if (field == text) return;
  field = text;
  // Errors stay hidden until the first submit; after it, each edit checks the whole form, so a new
  // password also updates the confirmation's mismatch.
  if (checked_) validate();
  emit changed();
}

QCoro::Task<> BindPhonePageModel::loadMode() {
  auto alive = guardOf(this);
  auto read = SecureStorageService::isGuest();
  const bool guest = co_await std::move(read);
  if (!alive) co_return;
  if (!guest) {
    const auto user = currentUser();
    // A member starts with the number on file, or an empty field when no user is loaded; a guest's
    // field is left as it is.
    phone_ = user && user->state() ? user->state()->mobile : QString();
  }
  mode_ = guest ? Mode::guest : Mode::member;
  emit changed();
}

bool BindPhonePageModel::validate() {
  checked_ = true;
  phoneError_ = account_form::checkMobilePhone(phone_).value_or(QString());
  // Only member mode has a code to check; clearing the error otherwise keeps it from blocking a
  // guest.
  codeError_ = mode_ == Mode::member ? account_form::checkVerificationCode(code_).value_or(QString()) : QString();
  passwordError_ = account_form::checkMinimumPassword(password_).value_or(QString());
  confirmationError_ = account_form::checkConfirmationMatches(confirmation_, password_).value_or(QString());
  emit changed();
  return phoneError_.isEmpty() && codeError_.isEmpty() && passwordError_.isEmpty() && confirmationError_.isEmpty();
}

void BindPhonePageModel::sendCode() { launch(requestCode(), QStringLiteral("发送绑定验证码")); }

QCoro::Task<> BindPhonePageModel::requestCode() {
  const QString phone = phone_.trimmed();
  if (!account_form::isValidMobilePhone(phone)) {
    showFailure(QStringLiteral("请输入正确的11位手机号"));
    co_return;
  }
  // sendingCode_ covers the time until the service answers, the countdown the time after a
  // success; a failed request starts no countdown, so the user can retry at once.
  if (countdown_.running() || sendingCode_) co_return;
  auto alive = guardOf(this);
  sendingCode_ = true;
  emit changed();
  try {
    auto send = authService()->sendVerificationCode(phone, true, QStringLiteral("bind_phone"));
    co_await std::move(send);
    if (alive) {
      countdown_.start();
      showMessage(QStringLiteral("验证码已发送"));
    }
  } catch (...) {
    if (alive) showFailure(std::current_exception());
  }
  if (!alive) co_return;
  sendingCode_ = false;
  emit changed();
}

void BindPhonePageModel::submit() {
  if (submitting()) return;
  launch(bindPhone(), QStringLiteral("绑定手机号"));
}

QCoro::Task<> BindPhonePageModel::bindPhone() {
  // validate() comes before the mode test, so a submit during loading still shows field errors but
  // sends nothing.
  if (submitting() || !validate() || mode_ == Mode::loading) co_return;
  const Mode mode = mode_;
  // The request starts while the page is there; the user is re-read once the
  // new session is stored, even if the page closed meanwhile.
  auto request = [this, user = currentUser(), mode, phone = phone_.trimmed(), password = password_ /* as typed */,
                  code = code_.trimmed()]() -> QCoro::Task<> {
    // `this` is used only up to the first wait of either branch; what follows relies on the
    // captured copies, as the page may be gone.
    if (mode == Mode::guest) {
      if (!hasContainer()) throw ServiceError(QStringLiteral("绑定失败"));
      auto profile = container()->read(profileServiceProvider);
      auto bind = profile->bindGuestAccount(phone, password);
      co_await std::move(bind);
      if (user) user->guestAccountBound();
    } else {
      auto setup = authService()->setupPhoneLogin(phone, password, code);
      co_await std::move(setup);
    }
    if (user) {
      auto refresh = user->refreshUser();
      co_await std::move(refresh);
    }
  };
  co_await submitAndClose(request, mode == Mode::guest ? QStringLiteral("绑定成功") : QStringLiteral("手机号登录已设置"));
}

}  // namespace pellbrook
