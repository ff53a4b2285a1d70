/*
 * Sets a page up in a fixed order: componentComplete fills in a missing container and router,
 * marks the model ready, connects its messages and then calls pageReady. The setters return early
 * on an unchanged value, so their signals report real changes. Subscriptions share one list, which
 * stopListening empties as a whole.
 */
#include "ui/page_model/page_model.h"

#include <QQmlEngine>

#include "data/session/user_data_owner_provider.h"
#include "ui/page_model/app_messenger.h"
#include "ui/page_model/page_scope.h"

namespace pellbrook {

PageModel::PageModel(QObject* parent) : QObject(parent) {}

PageModel::PageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent)
    : QObject(parent), container_(std::move(container)), router_(router) {}

PageModel::~PageModel() { stopListening(); }

void PageModel::componentComplete() {
  if (ready_) return;
  if (PageScope* scope = PageScope::of(this)) {
    // A container given to the constructor wins over the scope's.
    if (!container_) container_ = scope->container();
    if (!router_) setRouter(scope->router());
  }
  ready_ = true;
  // Connected before pageReady, so a message raised there already reaches the snack bar.
  forwardMessagesToWindow();
  pageReady();
}

void PageModel::forwardMessagesToWindow() {
  QQmlEngine* engine = qmlEngine(this);
  if (!engine) return;
  static const int messengerType = qmlTypeId("Pellbrook", 1, 0, "AppMessenger");
  auto* messenger = engine->singletonInstance<AppMessenger*>(messengerType);
  if (!messenger) return;
  connect(this, &PageModel::message, messenger, [messenger](const QString& text, MessageKind kind, int durationMs) {
    messenger->show(text, durationMs, kind == MessageKind::Failure);
  });
}

QString PageModel::status() const {
  switch (pageStatus_) {
    case PageStatus::Loading: return QStringLiteral("loading");
    case PageStatus::Ready: return QStringLiteral("ready");
    case PageStatus::Empty: return QStringLiteral("empty");
    case PageStatus::Error: return QStringLiteral("error");
  }
  return QStringLiteral("loading");
}

void PageModel::setPageStatus(PageStatus status, const QString& errorText) {
  const QString text = status == PageStatus::Error ? errorText : QString();
  // Two errors with different words still count as a change.
  if (status == pageStatus_ && text == errorText_) return;
  pageStatus_ = status;
  errorText_ = text;
  emit pageStateChanged();
}

void PageModel::retry() {
  if (!hasContainer()) return;
  reload();
}

void PageModel::setRouter(AppRouter* router) {
  if (router_ == router) return;
  AppRouter* previous = router_;
  router_ = router;
  // The hook runs with router() already returning the new one.
  routerReplaced(previous);
  emit routerChanged();
}

void PageModel::setRoute(RouteLifecycle* route) {
  if (route_ == route) return;
  // Without this the old route would go on calling pageShownAgain.
  QObject::disconnect(shownAgain_);
  route_ = route;
  if (route_) shownAgain_ = connect(route_, &RouteLifecycle::shownAgain, this, [this] { pageShownAgain(); });
  emit routeChanged();
}

void PageModel::stopListening() {
  subscriptions_.clear();
  // Clearing the list also dropped the subscription to the user, so the flag must fall with it, or
  // followSignedInUser would return early and never subscribe again.
  followsUser_ = false;
}

void PageModel::followSignedInUser() {
  if (followsUser_) return;
  followsUser_ = true;
  listen(userDataOwnerProvider, [this](const auto&) { signedInUserChanged(); });
}

}  // namespace pellbrook
