#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace pellbrook {

// The content offset at which the span [top, bottom] of a scrolling view's
// content shows in full with `margin` around it, moving as little as
// possible from `contentY`; a span taller than the view shows its top.
qreal scrollToShow(qreal contentY, qreal viewHeight, qreal contentHeight, qreal top, qreal bottom, qreal margin);

// Keeping what the keyboard reaches, or what an answer reveals, in view.
class Scrolling : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  // The `contentY` of `flickable` that shows `item` (inside its content) with
  // `margin` around it; its current one when `item` lies elsewhere.
  Q_INVOKABLE qreal contentYToShow(QQuickItem* flickable, QQuickItem* item, qreal margin = 16) const;
};

}  // namespace pellbrook
