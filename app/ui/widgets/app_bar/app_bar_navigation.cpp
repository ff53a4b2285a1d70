#include "ui/widgets/app_bar/app_bar_navigation.h"

#include "ui/page_model/page_scope.h"

namespace pellbrook {

QQuickItem* AppBarNavigation::navigatorOf(QQuickItem* item) const {
  for (QQuickItem* i = item ? item->parentItem() : nullptr; i; i = i->parentItem()) {
    if (i->inherits("QQuickStackView")) return i;
  }
  return nullptr;
}

AppRouter* AppBarNavigation::routerOf(QObject* object) const {
  PageScope* scope = PageScope::of(object);
  return scope ? scope->router() : nullptr;
}

}  // namespace pellbrook
