/*
 * Runs the two flows of a form that verifies a phone by SMS code and sets a password: asking for
 * the code and submitting. Subclasses supply the request closures, extra checks and analytics
 * actions; the base keeps the common fields, their errors, the countdown and the order of steps.
 * Each flow takes what it needs from the page before its request runs, then touches the page only
 * while its guard holds, yet records the outcome even if the page has closed. A successful submit
 * ends in returnToSignIn().
 */
#include "ui/pages/auth/code_form_model.h"

#include <exception>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/session/auth_service.h"
#include "services/analytics_service.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_pages.h"
#include "ui/pages/auth/login_page_model.h"
#include "ui/widgets/account_form/account_form_rules.h"
#include "utils/friendly_error.h"

namespace pellbrook {

namespace {

const QString kSubmit = QStringLiteral("submit");
const QString kSuccess = QStringLiteral("success");
const QString kFail = QStringLiteral("fail");

// Records one auth action when the page has one; never fails.
QCoro::Task<> record(std::optional<QString> action, QString result, AnalyticsParams extra = {}) {
  if (!action) co_return;
  auto tracked = AnalyticsService::instance().trackAuthAction(*action, std::move(result), std::move(extra));
  co_await std::move(tracked);
}

// The checks return no value for a pass, which becomes the empty string that submitNow() counts as
// no error.
QString messageOf(const std::optional<QString>& check) { return check.value_or(QString()); }

}  // namespace

CodeFormModel::CodeFormModel(Texts texts, QObject* parent)
    : AuthPageModel(parent), texts_(std::move(texts)), countdown_(new SmsCountdown(this)) {
  connectCountdown();
}

CodeFormModel::CodeFormModel(Texts texts, std::shared_ptr<state::Container> container, AppRouter* router,
                             QObject* parent)
    : AuthPageModel(std::move(container), router, parent),
      texts_(std::move(texts)),
      countdown_(new SmsCountdown(this)) {
  connectCountdown();
}

void CodeFormModel::connectCountdown() {
  connect(countdown_, &SmsCountdown::changed, this, &CodeFormModel::codeButtonChanged);
}

void CodeFormModel::setPhone(const QString& text) {
  if (text == phone_) return;
  phone_ = text;
  emit fieldsChanged();
}

void CodeFormModel::setCode(const QString& text) {
  if (text == code_) return;
  code_ = text;
  emit fieldsChanged();
}

void CodeFormModel::setPassword(const QString& text) {
  if (text == password_) return;
  password_ = text;
  emit fieldsChanged();
}

void CodeFormModel::setConfirmation(const QString& text) {
  if (text == confirmation_) return;
  confirmation_ = text;
  emit fieldsChanged();
}

void CodeFormModel::setLoading(bool loading) {
  if (loading == loading_) return;
  loading_ = loading;
  emit changed();
}

void CodeFormModel::returnToSignIn(const QString& phone) {
  if (!router()) return;
  // The sign-in page receives the number under this key, whether it is popped back to or newly
  // opened.
  const QVariantMap filled{{LoginPageModel::kPhoneArgument, phone}};
  // Either way the sign-in page keeps what lies below it: its back arrow leads on.
  if (router()->pageBelowVisible().page == buildDefaultAuthRoutePage(LoginPageModel::kLocation).page) {
    router()->pop(filled);
  } else {
    router()->replace(LoginPageModel::kLocation, filled);
  }
}

std::shared_ptr<AuthService> CodeFormModel::authService() const {
  if (!hasContainer()) return nullptr;
  return container()->read(authServiceProvider);
}

void CodeFormModel::sendCode() { launch(sendCodeNow(), QStringLiteral("发送验证码")); }

void CodeFormModel::submit() { launch(submitNow(), QStringLiteral("提交表单")); }

QCoro::Task<> CodeFormModel::sendCodeNow() {
  const std::optional<QString> action = sendCodeAction();
  if (phone_.isEmpty()) {
    // Recording is launched rather than awaited, so the message does not wait for analytics.
    launch(record(action, QStringLiteral("invalid_mobile")), QStringLiteral("记录验证码事件"));
    showFailure(QStringLiteral("请输入手机号"));
    co_return;
  }
  // The countdown, started before anything is sent, is the one guard
  // against a second request.
  if (countdown_->running()) co_return;
  countdown_->start();
  launch(record(action, kSubmit), QStringLiteral("记录验证码事件"));

  auto alive = guardOf(this);
  const auto request = makeCodeRequest(authService());
  // co_await is not allowed inside a catch handler, so the exception is kept and the failure is
  // recorded after the block.
  std::exception_ptr failure;
  try {
    auto sent = request();
    co_await std::move(sent);
    auto tracked = record(action, kSuccess);
    co_await std::move(tracked);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    if (alive) showMessage(QStringLiteral("验证码已发送"));
    co_return;
  }
  // A failed request frees the button at once.
  if (alive) countdown_->cancel();
  const QString message = friendlyErrorMessage(failure);
  auto tracked = record(action, kFail, {{QStringLiteral("error_message"), message}});
  co_await std::move(tracked);
  if (alive) showFailure(message);
}

QCoro::Task<> CodeFormModel::submitNow() {
  // loading_ is set further down with no wait in between, so a second submit stops here.
  if (loading_) co_return;
  phoneError_ = messageOf(account_form::checkNotEmpty(phone_, QStringLiteral("请输入手机号")));
  codeError_ = messageOf(account_form::checkNotEmpty(code_, QStringLiteral("请输入验证码")));
  passwordError_ = messageOf(account_form::checkNotEmpty(password_, texts_.passwordEmpty));
  confirmationError_ = messageOf(account_form::checkNotEmpty(confirmation_, texts_.confirmationEmpty));
  // One message at a time: an empty confirmation keeps its own text, while "abc1" against "abc2"
  // gets the mismatch text.
  if (confirmationError_.isEmpty()) {
    confirmationError_ = messageOf(account_form::checkConfirmationMatches(confirmation_, password_));
  }
  // Runs whatever the base fields gave and before changed is emitted, so that the subclass's
  // errors appear together with these.
  const bool ownFieldsPass = validateOwnFields();
  emit changed();
  const bool fieldsPass = ownFieldsPass && phoneError_.isEmpty() && codeError_.isEmpty() &&
                          passwordError_.isEmpty() && confirmationError_.isEmpty();
  // readyToSubmit() is asked only once the fields pass, so a form with errors does not trigger
  // that last check.
  if (!fieldsPass || !readyToSubmit()) co_return;

  auto alive = guardOf(this);
  setLoading(true);
  const std::optional<QString> action = submitAction();
  const auto request = makeSubmitRequest(authService());
  const QString successText = texts_.success;
  // Copied before the waits, so later edits do not change the number handed to sign-in; trimming
  // turns " 123 " into "123".
  const QString phone = phone_.trimmed();
  std::exception_ptr failure;
  try {
    // Awaited here, unlike in sendCodeNow(), so the request starts only after this record is done.
    auto tracked = record(action, kSubmit);
    co_await std::move(tracked);
    auto sent = request();
    co_await std::move(sent);
    auto done = record(action, kSuccess);
    co_await std::move(done);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    if (alive) {
      showMessage(successText);
      returnToSignIn(phone);
    }
  } else {
    const QString message = friendlyErrorMessage(failure);
    auto tracked = record(action, kFail, {{QStringLiteral("error_message"), message}});
    co_await std::move(tracked);
    if (alive) showFailure(message);
  }
  // Comes last, so a second submit stays blocked while a failure is still being recorded.
  if (alive) setLoading(false);
}

}  // namespace pellbrook
