#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "ui/navigation/app_router.h"

namespace pellbrook {

// The ways out of a page: what the app bars' default back action needs to find
// (the navigator a page lies in, the router of its app), and the one Esc rule
// every routed page follows. A back control is the kit's back arrow
// ("appBarBack") or any control that declares `readonly property bool
// backControl: true` (a page's own arrow or close button).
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
  // Presses the back control `page` shows, as a click would (its own back
  // action, or the default one). False when it shows none.
  Q_INVOKABLE bool pressBack(QQuickItem* page) const;
  // Esc on the routed page that holds `item` (the page itself, or content
  // such as a web view that hands back the keys it did not use): presses the
  // page's back control; a page shown over another that shows none goes back
  // as the back gesture does (a page that asks first is asked). False when
  // nothing happened.
  Q_INVOKABLE bool escape(QQuickItem* item) const;
  // The routed page (the router's page host) `item` lies in, or null.
  Q_INVOKABLE QQuickItem* routedPageOf(QQuickItem* item) const;
  // Whether the keyboard focus of `item`'s window lies in a popup (a dialog,
  // sheet or menu): a page shown meanwhile leaves it there.
  Q_INVOKABLE bool focusInPopup(QQuickItem* item) const;
};

}  // namespace pellbrook
