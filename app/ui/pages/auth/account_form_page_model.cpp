/*
 * Carries an account form page from set-up to closing: it finds the state container, remembers
 * which router entry the page occupies, and runs submissions. A page built without a container
 * gets one in componentComplete(), so that has to come before a submission. submitAndClose() ties
 * the helpers together, and after its wait it touches the page only while the guard holds.
 */
#include "ui/pages/auth/account_form_page_model.h"

#include "app_bootstrap/app_bootstrap.h"
#include "core/async/guard.h"
#include "core/errors/app_error.h"
#include "data/services/auth_service.h"
#include "ui/providers/current_user_provider.h"
#include "utils/friendly_error.h"

namespace pellbrook {

AccountFormPageModel::AccountFormPageModel(QObject* parent) : QObject(parent) {}

AccountFormPageModel::AccountFormPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                           QObject* parent)
    : QObject(parent), container_(std::move(container)), router_(router) {
  if (router_) entryId_ = router_->visibleEntryInfo().value(QStringLiteral("id"));
}

void AccountFormPageModel::componentComplete() {
  if (!container_) {
    if (AppBootstrap* bootstrap = AppBootstrap::mounted()) container_ = bootstrap->sharedContainer();
  }
  // The page being built is the router's visible entry now.
  if (router_) entryId_ = router_->visibleEntryInfo().value(QStringLiteral("id"));
  pageReady();
}

void AccountFormPageModel::setRouter(AppRouter* router) {
  if (router_ == router) return;
  router_ = router;
  emit routerChanged();
}

std::shared_ptr<CurrentUserNotifier> AccountFormPageModel::currentUser() const {
  if (!container_ || container_->isDisposed()) return nullptr;
  return container_->read(currentUserProvider);
}

std::shared_ptr<AuthService> AccountFormPageModel::authService() const {
  // Throws where currentUser() returns null; inside a request, submitAndClose() catches this and
  // shows it as a message.
  if (!container_ || container_->isDisposed()) throw ServiceError(QStringLiteral("页面已关闭"));
  return container_->read(authServiceProvider);
}

void AccountFormPageModel::setSubmitting(bool on) {
  if (submitting_ == on) return;
  submitting_ = on;
  emit changed();
}

void AccountFormPageModel::showMessage(const QString& text) { emit snackBar(text, kMessageMs); }

void AccountFormPageModel::showError(std::exception_ptr error) { showMessage(friendlyErrorMessage(error)); }

// `request` is taken by value so that the closure stays in this coroutine's frame: a lambda
// coroutine still reads its captures from there after a wait.
QCoro::Task<> AccountFormPageModel::submitAndClose(std::function<QCoro::Task<>()> request, QString successText) {
  auto alive = guardOf(this);
  setSubmitting(true);
  try {
    auto running = request();
    co_await std::move(running);
    if (alive) {
      showMessage(successText);
      closeWithSuccess();
    }
  } catch (...) {
    if (alive) showError(std::current_exception());
  }
  if (alive) setSubmitting(false);
}

void AccountFormPageModel::closeWithSuccess() {
  if (!router_) return;
  // With remembered id 7 and visible id 9, another page is on top and a pop would close that one;
  // an invalid id skips the test.
  if (entryId_.isValid() && router_->visibleEntryInfo().value(QStringLiteral("id")) != entryId_) return;
  router_->pop(true);
}

}  // namespace pellbrook
