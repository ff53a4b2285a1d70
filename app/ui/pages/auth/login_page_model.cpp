/*
 * Runs phone and password sign-in, from the remembered credentials to leaving the page. Entering
 * the page loads the saved values unless the route gives a number. submit() validates, raises the
 * loading flag, awaits signIn() and then leaves or shows the failure. While that flag is up, a
 * second sign-in or opening another form is refused. The page can close during a wait, so
 * coroutines that use members afterwards test a guard first.
 */
#include "ui/pages/auth/login_page_model.h"

#include <exception>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/async/timeout.h"
#include "core/errors/app_error.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_service.h"
#include "data/session/current_user_provider.h"
#include "ui/widgets/account_form/account_form_rules.h"
#include "utils/friendly_error.h"

namespace pellbrook {

namespace {

const QString kSignInFallback = QStringLiteral("登录失败，请稍后重试");

}  // namespace

LoginPageModel::LoginPageModel(QObject* parent) : AuthPageModel(parent) {}

LoginPageModel::LoginPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent)
    : AuthPageModel(std::move(container), router, parent) {}

void LoginPageModel::setArguments(const QVariantMap& arguments) {
  // Setting equal arguments again must not refill the fields, which would wipe a password typed
  // since.
  if (arguments == arguments_) return;
  arguments_ = arguments;
  emit argumentsChanged();
  if (const auto phone = givenNumber()) fillInNumber(*phone);
}

std::optional<QString> LoginPageModel::givenNumber() const {
  const QString phone = arguments_.value(kPhoneArgument).toString().trimmed();
  return phone.isEmpty() ? std::nullopt : std::optional<QString>(phone);
}

// Clears the password along with the old errors, since a password held for the former number does
// not belong to this one.
void LoginPageModel::fillInNumber(const QString& phone) {
  setPhone(phone);
  setPassword(QString());
  phoneError_.clear();
  passwordError_.clear();
  emit changed();
}

// Takes the first entry of the list if it converts to a positive number, else the default. So
// [15000, 5000] gives 15000 ms, while an empty list, [0] or ["abc"] gives 20000 ms.
std::chrono::milliseconds LoginPageModel::signInTimeout() const {
  const QVariantList limits = arguments_.value(QStringLiteral("timeoutsMs")).toList();
  bool ok = false;
  const qint64 ms = limits.isEmpty() ? 0 : limits.first().toLongLong(&ok);
  return ok && ms > 0 ? std::chrono::milliseconds(ms) : kDefaultSignInTimeout;
}

void LoginPageModel::setPhone(const QString& phone) {
  if (phone == phone_) return;
  phone_ = phone;
  emit fieldsChanged();
}

void LoginPageModel::setPassword(const QString& password) {
  if (password == password_) return;
  password_ = password;
  emit fieldsChanged();
}

void LoginPageModel::setLoading(bool loading) {
  if (loading == loading_) return;
  loading_ = loading;
  emit changed();
}

QCoro::Task<> LoginPageModel::onEntered() {
  auto load = loadSavedCredentials();
  co_await std::move(load);
}

QCoro::Task<> LoginPageModel::loadSavedCredentials() {
  // A number given to the page wins over the remembered one and its password.
  if (givenNumber()) co_return;
  auto alive = guardOf(this);
  const std::optional<QString> mobile = co_await StorageService::getSavedMobile();
  // The page may have closed during the wait, so the guard is tested after each read and before
  // any setter runs.
  if (!alive) co_return;
  if (mobile) setPhone(*mobile);
  const std::optional<QString> password = co_await StorageService::getSavedPassword();
  if (!alive) co_return;
  if (password) setPassword(*password);
}

// Runs both checks before returning so that both fields can show an error at once. An empty error
// string means the field passed.
bool LoginPageModel::validate() {
  phoneError_ = account_form::checkLoginPhone(phone_).value_or(QString());
  passwordError_ = account_form::checkLoginPassword(password_).value_or(QString());
  emit changed();
  return phoneError_.isEmpty() && passwordError_.isEmpty();
}

void LoginPageModel::login() {
  if (loading_) return;
  launch(submit(), QStringLiteral("手机号登录"));
}

void LoginPageModel::openForgotPassword() {
  if (loading_ || !router()) return;
  launch(openFormForNumber(QStringLiteral("/forgot-password")), QStringLiteral("打开找回密码"));
}

void LoginPageModel::openRegister() {
  if (loading_ || !router()) return;
  launch(openFormForNumber(QStringLiteral("/register")), QStringLiteral("打开注册"));
}

// The location is taken by value: this coroutine suspends, and the caller's temporary string is
// gone by the time it resumes.
QCoro::Task<> LoginPageModel::openFormForNumber(QString location) {
  auto alive = guardOf(this);
  auto opened = router()->pushForResult(location);
  const QVariant result = co_await std::move(opened);
  if (!alive) co_return;
  // A form closed without a result gives an empty map and so an empty number, which leaves the
  // fields as they are.
  const QString phone = result.toMap().value(kPhoneArgument).toString().trimmed();
  if (!phone.isEmpty()) fillInNumber(phone);
}

QCoro::Task<> LoginPageModel::submit() {
  // Tested here as well as in login(), because submit() can be awaited directly.
  if (loading_ || !validate()) co_return;
  auto alive = guardOf(this);
  setLoading(true);
  // Copies, so that typing during the wait cannot change what is sent or remembered.
  const QString phone = phone_.trimmed();
  const QString password = password_;
  try {
    auto signedIn = signIn(phone, password);
    co_await std::move(signedIn);
    if (alive) finishSuccessfulLogin(true);
  } catch (...) {
    if (alive) showFailure(friendlyErrorMessage(std::current_exception(), kSignInFallback));
  }
  // Reached after success and failure alike. The guard is tested again because leaving the page
  // may have destroyed the model.
  if (alive) setLoading(false);
}

QCoro::Task<> LoginPageModel::signIn(QString phone, QString password) {
  // Nothing of `this` is touched after the first wait: a closed page's
  // sign-in still runs to its end.
  if (!hasContainer()) throw ServiceError(kSignInFallback);
  auto notifier = container()->read(currentUserProvider);
  const auto limit = signInTimeout();
  // Read before the attempt, so the choice of fallback rests on the session as it was beforehand.
  const bool guest = co_await SecureStorageService::isGuest();

  // Each attempt takes a session epoch as it starts; only a user committed
  // under that epoch counts as signed in by this page.
  int epoch = 0;
  // Keeps the failure for after the handler, since C++ does not allow co_await inside a catch
  // block and the binding below has to wait.
  std::exception_ptr loginFailure;
  try {
    auto attempt = notifier->login(phone, password);
    // A QCoro task runs at once up to its first suspension, so login() has already begun when the
    // epoch is read. Reading it after the wait could pick up a later attempt's epoch.
    epoch = notifier->sessionEpoch();
    auto bounded = withTimeoutMessage(std::move(attempt), limit, QStringLiteral("登录请求超时，请检查网络后重试"));
    co_await std::move(bounded);
  } catch (...) {
    loginFailure = std::current_exception();
  }
  if (loginFailure) {
    if (!guest) std::rethrow_exception(loginFailure);
    // A guest's number may be new: make the guest account that member instead.
    bool bound = false;
    try {
      auto attempt = notifier->bindPhone(phone, password);
      epoch = notifier->sessionEpoch();
      auto bounded = withTimeoutMessage(std::move(attempt), limit, QStringLiteral("绑定手机号超时，请检查网络后重试"));
      co_await std::move(bounded);
      bound = true;
    } catch (...) {
    }
    // When both fail the sign-in's own reason is the one the user can act on
    // (a wrong password), not why the number could not be bound.
    if (!bound) std::rethrow_exception(loginFailure);
  }
  // If this attempt began under epoch 5 and a sign-out has since moved it to 6, the two differ and
  // the sign-in is reported as unfinished.
  if (!notifier->signedIn() || notifier->sessionEpoch() != epoch) {
    // A newer sign-in or sign-out replaced this one before it committed.
    throw ServiceError(QStringLiteral("登录未完成，请重试"));
  }

  // Saved only once the session is confirmed, so a failed attempt leaves the remembered
  // credentials alone.
  co_await StorageService::saveMobile(phone);
  co_await StorageService::savePassword(password);
}

// Pops with the result when a page lies beneath this one. Otherwise, as when sign-in was the first
// page, it goes to the signed-in location.
void LoginPageModel::finishSuccessfulLogin(const QVariant& popResult) {
  if (!router()) return;
  if (router()->canPop()) {
    router()->pop(popResult);
  } else {
    router()->go(kSignedInLocation);
  }
}

}  // namespace pellbrook
