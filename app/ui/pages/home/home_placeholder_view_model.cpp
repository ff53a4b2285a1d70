/*
 * Feeds the start page with its subject rows and account state, both read from providers in a
 * shared container. The container comes through the constructor or, failing that, from the mounted
 * bootstrap when the component completes; only then are the sources connected. A change in a
 * provider runs the matching update method, which reads the value again, stores it in the members
 * and signals the page. Navigation goes through the router, and signing out is a coroutine that
 * can outlive this object.
 */
#include "ui/pages/home/home_placeholder_view_model.h"

#include <QUrl>
#include <QVariantMap>

#include "app_bootstrap/app_bootstrap.h"
#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/providers/subject_providers.h"
#include "ui/providers/current_user_provider.h"

namespace pellbrook {

HomePlaceholderViewModel::HomePlaceholderViewModel(QObject* parent) : QObject(parent) {}

HomePlaceholderViewModel::HomePlaceholderViewModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                   QObject* parent)
    : QObject(parent), container_(std::move(container)), router_(router) {
  connectSources();
}

void HomePlaceholderViewModel::componentComplete() {
  if (!container_) {
    if (AppBootstrap* bootstrap = AppBootstrap::mounted()) container_ = bootstrap->sharedContainer();
  }
  connectSources();
}

void HomePlaceholderViewModel::setRouter(AppRouter* router) {
  if (router_ == router) return;
  router_ = router;
  emit routerChanged();
}

void HomePlaceholderViewModel::connectSources() {
  subscriptions_.clear();
  if (!container_ || container_->isDisposed()) return;
  subscriptions_.push_back(container_->listen(allSubjectsProvider, [this](const auto&) { updateSubjects(); }));
  subscriptions_.push_back(container_->listen(currentUserProvider, [this](const auto&) { updateAccount(); }));
  // Read once by hand, so that the page shows what the providers hold now instead of waiting for
  // their next change.
  updateSubjects();
  updateAccount();
}

void HomePlaceholderViewModel::updateSubjects() {
  if (!container_ || container_->isDisposed()) return;
  const auto value = container_->read(allSubjectsProvider);
  // Data wins over an error. While loading or after an error the rows of the last data stay, and
  // only the status changes.
  if (value.hasData()) {
    subjects_.clear();
    for (const Subject& s : value.value()) {
      subjects_ << QVariantMap{{QStringLiteral("id"), s.id}, {QStringLiteral("name"), s.name}};
    }
    subjectsStatus_ = subjects_.isEmpty() ? QStringLiteral("empty") : QStringLiteral("ready");
  } else if (value.hasError()) {
    subjectsStatus_ = QStringLiteral("error");
  } else {
    subjectsStatus_ = QStringLiteral("loading");
  }
  emit subjectsChanged();
}

void HomePlaceholderViewModel::updateAccount() {
  if (!container_ || container_->isDisposed()) return;
  const auto& user = container_->read(currentUserProvider)->state();
  signedIn_ = user.has_value();
  userName_ = !user ? QString() : user->nickname.isEmpty() ? user->mobile : user->nickname;
  emit accountChanged();
}

void HomePlaceholderViewModel::openSubject(const QString& subjectId) {
  if (!router_ || subjectId.isEmpty()) return;
  // Encoded so that the id stays one path segment: "a/b" is pushed as "a%2Fb".
  router_->push(QStringLiteral("/question_bank/subject/") + QString::fromLatin1(QUrl::toPercentEncoding(subjectId)));
}

void HomePlaceholderViewModel::openAccountPage(const QString& location) {
  if (!router_) return;
  if (location != kLogin && location != kRegister && location != kEditProfile && location != kChangePassword) return;
  router_->push(location);
}

void HomePlaceholderViewModel::signOut() { launch(signOutNow(), QStringLiteral("退出登录")); }

QCoro::Task<> HomePlaceholderViewModel::signOutNow() {
  if (signingOut_ || !container_ || container_->isDisposed() || !signedIn()) co_return;
  auto alive = guardOf(this);
  // Set before the first await, so that a second call during the logout returns at the check
  // above.
  signingOut_ = true;
  emit accountChanged();
  auto notifier = container_->read(currentUserProvider);
  QString failure;
  try {
    co_await notifier->logout();
  } catch (const std::exception& e) {
    failure = errorText(e);
  }
  // The object may be gone after the logout, so no member is touched before this check.
  if (!alive) co_return;
  signingOut_ = false;
  // Comes after the reset, because its accountChanged also announces signingOut_.
  updateAccount();
  emit message(failure.isEmpty() ? QStringLiteral("已退出登录") : failure);
}

}  // namespace pellbrook
