/*
 * Keeps a snack bar clear of the control that the user last acted on. An event filter on the
 * area's window notes presses and activating keys as they pass; captureCause() turns the latest of
 * them into a rectangle in the area's coordinates, and position() feeds that to
 * snackBarPosition(). Later input does not move the bar until captureCause() is called again.
 */
#include "ui/widgets/common/snack_bar_placement.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickWindow>

namespace pellbrook {
namespace {

constexpr qreal kGap = 8;
// Around a press on something large (a list, the page): this much of it.
constexpr qreal kPressBand = 56;

}  // namespace

QPointF snackBarPosition(const QRectF& area, const QSizeF& bar, qreal bottomSpacing,
                         const std::optional<QRectF>& avoid) {
  const qreal x = area.left() + (area.width() - bar.width()) / 2;
  qreal y = area.bottom() - bar.height() - bottomSpacing;
  // In an area 400 by 800, a bar 300 by 48 with spacing 16 starts at y 736. A control from 700 to
  // 756 is in its way, so the bar goes to 700 - 8 - 48 = 644.
  if (avoid && QRectF(QPointF(x, y), bar).intersects(avoid->adjusted(-kGap, -kGap, kGap, kGap))) {
    const qreal above = avoid->top() - kGap - bar.height();
    const qreal below = avoid->bottom() + kGap;
    if (above >= area.top() + kGap) {
      y = above;
    } else if (below + bar.height() <= area.bottom() - kGap) {
      y = below;
    } else {
      // Neither side has room: in an area 100 high with a control from 20 to 80, a bar 48 high
      // would start at -36 or end at 136, so it goes to 8.
      y = area.top() + kGap;
    }
  }
  return {x, y};
}

SnackBarPlacement::SnackBarPlacement(QObject* parent) : QObject(parent) {}

SnackBarPlacement::~SnackBarPlacement() {
  if (window_) window_->removeEventFilter(this);
}

void SnackBarPlacement::setArea(QQuickItem* area) {
  if (area_ == area) return;
  if (area_) disconnect(area_, nullptr, this, nullptr);
  area_ = area;
  if (area_) {
    connect(area_, &QQuickItem::windowChanged, this, &SnackBarPlacement::followWindow);
    connect(area_, &QQuickItem::widthChanged, this, &SnackBarPlacement::placeChanged);
    connect(area_, &QQuickItem::heightChanged, this, &SnackBarPlacement::placeChanged);
  }
  // The area may already be in a window, in which case no windowChanged comes to install the
  // filter.
  followWindow();
  emit areaChanged();
  emit placeChanged();
}

void SnackBarPlacement::setBarSize(const QSizeF& size) {
  if (barSize_ == size) return;
  barSize_ = size;
  emit placeChanged();
}

void SnackBarPlacement::setBottomSpacing(qreal spacing) {
  if (qFuzzyCompare(bottomSpacing_, spacing)) return;
  bottomSpacing_ = spacing;
  emit placeChanged();
}

void SnackBarPlacement::followWindow() {
  QQuickWindow* window = area_ ? area_->window() : nullptr;
  if (window_ == window) return;
  if (window_) window_->removeEventFilter(this);
  window_ = window;
  if (window_) window_->installEventFilter(this);
}

bool SnackBarPlacement::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    if (event->type() == QEvent::MouseButtonPress) {
      pressPoint_ = static_cast<QMouseEvent*>(event)->scenePosition();
      // The item is known only at the release; until then the previous press's item must not be
      // paired with this point.
      pressControl_ = nullptr;
      pressIsLatest_ = true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      // Before the release is delivered, the item that took the press still holds it.
      pressControl_ = window_->mouseGrabberItem();
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        keyControl_ = window_->activeFocusItem();
        pressIsLatest_ = false;
      }
    }
  }
  // The base class returns false, so the events are only watched and still reach their items.
  return QObject::eventFilter(watched, event);
}

void SnackBarPlacement::captureCause() {
  QRectF cause;
  if (area_ && window_) {
    if (pressIsLatest_ && pressPoint_) {
      // An item that has left this window has no meaningful place in the area, so the press point
      // is used alone.
      if (pressControl_ && pressControl_->window() == window_) {
        cause = pressControl_->mapRectToItem(area_, pressControl_->boundingRect());
      }
      const QPointF point = area_->mapFromScene(*pressPoint_);
      // Something taller than a third of the area is too large to stay clear of. In an area 600
      // high, a control over 200 is replaced by a band across the full width; a press at 300 gives
      // 272 to 328.
      if (cause.isEmpty() || cause.height() > area_->height() / 3) {
        cause = QRectF(0, point.y() - kPressBand / 2, area_->width(), kPressBand);
      }
    } else if (!pressIsLatest_ && keyControl_ && keyControl_->window() == window_) {
      cause = keyControl_->mapRectToItem(area_, keyControl_->boundingRect());
      // A key activation has no point to fall back on, so a large control leaves no cause and the
      // bar keeps its usual place.
      if (cause.height() > area_->height() / 3) cause = {};
    }
  }
  if (cause == cause_) return;
  cause_ = cause;
  emit placeChanged();
}

QPointF SnackBarPlacement::position() const {
  if (!area_) return {};
  std::optional<QRectF> avoid;
  if (!cause_.isEmpty()) avoid = cause_;
  return snackBarPosition(QRectF(0, 0, area_->width(), area_->height()), barSize_, bottomSpacing_, avoid);
}

}  // namespace pellbrook
