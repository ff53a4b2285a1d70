#include "ui/widgets/app_bar/app_bar_navigation.h"

#include "app_bootstrap/app_bootstrap.h"

namespace pellbrook {

QQuickItem* AppBarNavigation::navigatorOf(QQuickItem* item) const {
  for (QQuickItem* i = item ? item->parentItem() : nullptr; i; i = i->parentItem()) {
    if (i->inherits("QQuickStackView")) return i;
  }
  return nullptr;
}

AppRouter* AppBarNavigation::currentRouter() const {
  AppBootstrap* bootstrap = AppBootstrap::mounted();
  return bootstrap ? bootstrap->router() : nullptr;
}

}  // namespace pellbrook
