#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "ui/navigation/app_router.h"

namespace pellbrook {

// What the app bars' default back action needs to find: the navigator (stack
// view) a page lies in, and the router of the app it belongs to.
class AppBarNavigation : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  // The nearest stack view above `item`, or null.
  Q_INVOKABLE QQuickItem* navigatorOf(QQuickItem* item) const;
  // The router of the page scope `object` was made in, or null.
  Q_INVOKABLE pellbrook::AppRouter* routerOf(QObject* object) const;
  // Presses the back arrow `page` shows in its app bar, as a click would (its
  // own back action, or the default one). False when it shows none.
  Q_INVOKABLE bool pressBack(QQuickItem* page) const;
  // Whether the keyboard focus of `item`'s window lies in a popup (a dialog,
  // sheet or menu): a page shown meanwhile leaves it there.
  Q_INVOKABLE bool focusInPopup(QQuickItem* item) const;
};

}  // namespace pellbrook
