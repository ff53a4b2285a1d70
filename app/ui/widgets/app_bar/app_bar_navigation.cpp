#include "ui/widgets/app_bar/app_bar_navigation.h"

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

// The first back arrow shown under `item`, depth first: the page's own bar
// comes before the bars of anything it nests.
QQuickItem* shownBackArrow(QQuickItem* item) {
  if (!item || !item->isVisible() || !item->isEnabled()) return nullptr;
  if (item->objectName() == QLatin1String("appBarBack")) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = shownBackArrow(child)) return found;
  }
  return nullptr;
}

}  // namespace

bool AppBarNavigation::pressBack(QQuickItem* page) const {
  QQuickItem* arrow = shownBackArrow(page);
  return arrow && QMetaObject::invokeMethod(arrow, "clicked");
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
  return scope ? scope->router() : nullptr;
}

}  // namespace pellbrook
