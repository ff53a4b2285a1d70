/*
 * Shared behaviour for form pages that send a request and then leave. pageReady() notes which
 * router entry belongs to the page, submitAndClose() runs the request with the submitting flag
 * raised, and closeWithSuccess() pops only while that entry is still the visible one. Failures
 * come back as exceptions and are shown as wording for users.
 */
#include "ui/widgets/account_form/account_form_page_model.h"

#include "core/async/guard.h"
#include "core/errors/app_error.h"
#include "data/session/auth_service.h"
#include "data/session/current_user_provider.h"
#include "utils/friendly_error.h"

namespace pellbrook {

AccountFormPageModel::AccountFormPageModel(QObject* parent) : PageModel(parent) {}

AccountFormPageModel::AccountFormPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                           QObject* parent)
    : PageModel(std::move(container), router, parent) {
  if (router) entryId_ = router->visibleEntryInfo().value(QStringLiteral("id"));
}

void AccountFormPageModel::pageReady() {
  // The page being built is the router's visible entry now.
  if (router()) entryId_ = router()->visibleEntryInfo().value(QStringLiteral("id"));
  formReady();
}

std::shared_ptr<CurrentUserNotifier> AccountFormPageModel::currentUser() const {
  if (!hasContainer()) return nullptr;
  return container()->read(currentUserProvider);
}

// Throws where currentUser() returns null, so a request that calls this inside submitAndClose()
// ends in its catch block.
std::shared_ptr<AuthService> AccountFormPageModel::authService() const {
  if (!hasContainer()) throw ServiceError(QStringLiteral("页面已关闭"));
  return container()->read(authServiceProvider);
}

void AccountFormPageModel::setSubmitting(bool on) {
  if (submitting_ == on) return;
  submitting_ = on;
  emit changed();
}

void AccountFormPageModel::showFailure(std::exception_ptr error) { showFailure(friendlyErrorMessage(error)); }

// `request` is taken by value, so the callable and its captures live in this coroutine's frame
// throughout the wait.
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
    if (alive) showFailure(std::current_exception());
  }
  // Asked again, because closing the page above may already have ended this model.
  if (alive) setSubmitting(false);
}

void AccountFormPageModel::closeWithSuccess() {
  if (!router()) return;
  // With no entry noted there is nothing to compare, and the pop goes ahead.
  if (entryId_.isValid() && router()->visibleEntryInfo().value(QStringLiteral("id")) != entryId_) return;
  router()->pop(true);
}

}  // namespace pellbrook
