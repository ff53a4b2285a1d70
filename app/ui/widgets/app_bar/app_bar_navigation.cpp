#include "ui/widgets/app_bar/app_bar_navigation.h"

#include <QQmlEngine>
#include <QQuickWindow>

#include "ui/page_model/page_scope.h"

namespace pellbrook {

QQuickItem* AppBarNavigation::navigatorOf(QQuickItem* item) const {
  for (QQuickItem* i = item ? item->parentItem() : nullptr; i; i = i->parentItem()) {
    if (i->inherits("QQuickStackView")) return i;
  }
  return nullptr;
}

namespace {

bool isBackControl(const QQuickItem* item) {
  return item->objectName() == QLatin1String("appBarBack") || item->property("backControl").toBool();
}

// The first back control shown under `item`, depth first: the page's own bar
// comes before the bars of anything it nests. It may be disabled.
QQuickItem* shownBackArrow(QQuickItem* item) {
  if (!item || !item->isVisible()) return nullptr;
  if (isBackControl(item)) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = shownBackArrow(child)) return found;
  }
  return nullptr;
}

}  // namespace

QQuickItem* AppBarNavigation::routedPageOf(QQuickItem* item) const {
  for (QQuickItem* i = item; i; i = i->parentItem()) {
    if (i->objectName() == QLatin1String("routedPage")) {
      // Handed to QML, a parentless item would pass to the script engine's care: its navigator owns it.
      QQmlEngine::setObjectOwnership(i, QQmlEngine::CppOwnership);
      return i;
    }
  }
  return nullptr;
}

bool AppBarNavigation::pressBack(QQuickItem* page) const {
  QQuickItem* arrow = shownBackArrow(page);
  return arrow && arrow->isEnabled() && QMetaObject::invokeMethod(arrow, "clicked");
}

bool AppBarNavigation::escape(QQuickItem* item) const {
  QQuickItem* host = routedPageOf(item);
  if (!host) return false;
  // A page that shows a back control is left only through it: a disabled one
  // (a page that may not be left just now) keeps the page.
  if (QQuickItem* arrow = shownBackArrow(host->property("item").value<QQuickItem*>())) {
    return arrow->isEnabled() && QMetaObject::invokeMethod(arrow, "clicked");
  }
  // None: a page over another still has a way out. Only the page shown goes;
  // the first page of a tab stays.
  AppRouter* router = host->property("router").value<AppRouter*>();
  if (!router) router = routerOf(host);
  if (!router || host->property("entry").toMap().value(QStringLiteral("id")).toInt() != router->visibleEntryId()) {
    return false;
  }
  if (!router->canPop()) return false;
  router->back();
  return true;
}

bool AppBarNavigation::focusInPopup(QQuickItem* item) const {
  QQuickItem* focused = item && item->window() ? item->window()->activeFocusItem() : nullptr;
  for (QQuickItem* i = focused; i; i = i->parentItem()) {
    if (i->inherits("QQuickPopupItem")) return true;
  }
  return false;
}

AppRouter* AppBarNavigation::routerOf(QObject* object) const {
  PageScope* scope = PageScope::of(object);
  AppRouter* router = scope ? scope->router() : nullptr;
  // The bootstrap owns the router: handed to QML from an invokable, an object
  // without a parent would otherwise become the JavaScript engine's, and the
  // engine would delete it a second time when it goes.
  if (router) QQmlEngine::setObjectOwnership(router, QQmlEngine::CppOwnership);
  return router;
}

}  // namespace pellbrook
