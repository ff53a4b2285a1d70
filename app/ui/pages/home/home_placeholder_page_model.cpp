/*
 * Supplies a start page with the list of subjects and the account's name, and handles its taps:
 * opening a subject, opening an account page and signing out. connectSources() subscribes to both
 * providers and reads each once; later changes run the matching update method, which copies the
 * provider's state into plain members and emits a signal. Signing out ends in the same account
 * update, so the page shows what the provider holds and not what the tap intended.
 */
#include "ui/pages/home/home_placeholder_page_model.h"

#include <QUrl>
#include <QVariantMap>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "core/platform/startup_milestones.h"
#include "data/providers/subject_providers.h"
#include "ui/providers/current_user_provider.h"

namespace pellbrook {

HomePlaceholderPageModel::HomePlaceholderPageModel(QObject* parent) : PageModel(parent) {}

HomePlaceholderPageModel::HomePlaceholderPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                   QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

void HomePlaceholderPageModel::connectSources() {
  // Earlier subscriptions are dropped first, so calling this again replaces them instead of
  // running each update twice.
  stopListening();
  if (!hasContainer()) return;
  listen(allSubjectsProvider, [this](const auto&) { updateSubjects(); });
  listen(currentUserProvider, [this](const auto&) { updateAccount(); });
  updateSubjects();
  updateAccount();
}

void HomePlaceholderPageModel::updateSubjects() {
  if (!hasContainer()) return;
  const auto value = container()->read(allSubjectsProvider);
  if (value.hasData()) {
    subjects_.clear();
    for (const Subject& s : value.value()) {
      subjects_ << QVariantMap{{QStringLiteral("id"), s.id}, {QStringLiteral("name"), s.name}};
    }
    subjectsStatus_ = subjects_.isEmpty() ? QStringLiteral("empty") : QStringLiteral("ready");
    StartupMilestones::instance().noteStartPageFilled();
  } else if (value.hasError()) {
    // Only the status changes here and while loading: rows read earlier stay in subjects_.
    subjectsStatus_ = QStringLiteral("error");
  } else {
    subjectsStatus_ = QStringLiteral("loading");
  }
  emit subjectsChanged();
}

void HomePlaceholderPageModel::updateAccount() {
  if (!hasContainer()) return;
  const auto& user = container()->read(currentUserProvider)->state();
  signedIn_ = user.has_value();
  // The nickname comes first, then the mobile number when it is empty; signed out, the name is
  // empty.
  userName_ = !user ? QString() : user->nickname.isEmpty() ? user->mobile : user->nickname;
  emit accountChanged();
}

void HomePlaceholderPageModel::openSubject(const QString& subjectId) {
  if (!router() || subjectId.isEmpty()) return;
  // Encoding keeps the id one path segment: "a/b" becomes "a%2Fb".
  router()->push(QStringLiteral("/question_bank/subject/") + QString::fromLatin1(QUrl::toPercentEncoding(subjectId)));
}

void HomePlaceholderPageModel::openAccountPage(const QString& location) {
  if (!router()) return;
  // The whole location must equal one of the four, so a known page with a query added is ignored
  // too.
  if (location != kLogin && location != kRegister && location != kEditProfile && location != kChangePassword) return;
  router()->push(location);
}

void HomePlaceholderPageModel::signOut() { launch(signOutNow(), QStringLiteral("退出登录")); }

QCoro::Task<> HomePlaceholderPageModel::signOutNow() {
  if (signingOut_ || !hasContainer() || !signedIn()) co_return;
  auto alive = guardOf(this);
  signingOut_ = true;
  emit accountChanged();
  auto notifier = container()->read(currentUserProvider);
  QString failure;
  try {
    co_await notifier->logout();
  } catch (const std::exception& e) {
    // The text is kept in a local, because the page may no longer exist when the exception
    // arrives.
    failure = errorText(e);
  }
  if (!alive) co_return;
  signingOut_ = false;
  // Reads the account again rather than assuming it is gone, since a failed logout may leave the
  // user signed in. Its signal also announces the cleared signingOut_.
  updateAccount();
  emit message(failure.isEmpty() ? QStringLiteral("已退出登录") : failure, !failure.isEmpty());
}

}  // namespace pellbrook
