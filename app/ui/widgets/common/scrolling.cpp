/*
 * Works out the offset that brings an item into a flickable's view, reading the flickable's state
 * by property name and leaving the scrolling itself to the caller.
 */
#include "ui/widgets/common/scrolling.h"

#include <algorithm>

namespace pellbrook {

qreal scrollToShow(qreal contentY, qreal viewHeight, qreal contentHeight, qreal top, qreal bottom, qreal margin) {
  qreal y = contentY;
  // With a view of 100 at offset 0, a span from 150 to 180 and margin 16, y becomes 96.
  if (bottom + margin > y + viewHeight) y = bottom + margin - viewHeight;
  // Tested last, so the top wins when the span and its margins do not fit.
  if (top - margin < y) y = top - margin;
  return std::clamp(y, 0.0, std::max(0.0, contentHeight - viewHeight));
}

qreal Scrolling::contentYToShow(QQuickItem* flickable, QQuickItem* item, qreal margin) const {
  if (!flickable) return 0;
  const qreal contentY = flickable->property("contentY").toReal();
  auto* content = flickable->property("contentItem").value<QQuickItem*>();
  if (!item || !content || !content->isAncestorOf(item)) return contentY;
  const QRectF span = item->mapRectToItem(content, item->boundingRect());
  return scrollToShow(contentY, flickable->height(), flickable->property("contentHeight").toReal(), span.top(),
                      span.bottom(), margin);
}

}  // namespace pellbrook
