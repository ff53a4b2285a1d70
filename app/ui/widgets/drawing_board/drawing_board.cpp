/*
 * Paints the controller's drawing in a Qt Quick item and passes input on to that controller.
 * Finished shapes are rendered once into layer_ and reused until the content, view, size or pixel
 * ratio changes; the active shape is painted afresh on top. Controller signals either drop the
 * layer or just ask for a repaint, and paint() rebuilds a missing layer. The controller is held by
 * a QPointer, which turns null when it is destroyed, so the handlers test it before use.
 */
#include "ui/widgets/drawing_board/drawing_board.h"

#include <QCursor>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QQuickWindow>

#include "ui/theme/app_theme.h"
#include "ui/widgets/drawing_board/shape_painter.h"

namespace pellbrook {

DrawingBoard::DrawingBoard(QQuickItem* parent)
    : QQuickPaintedItem(parent),
      paperColor_(FixedColors::get().draftPaper),
      surroundColor_(FixedColors::get().draftSurround) {
  // A Qt Quick item accepts no mouse buttons by default, so without this no press would arrive.
  setAcceptedMouseButtons(Qt::LeftButton | Qt::MiddleButton | Qt::RightButton);
  // Opaque painting promises that paint() covers the whole item; its first fillRect keeps that
  // promise.
  setOpaquePainting(true);
  setCursor(Qt::CrossCursor);
}

void DrawingBoard::setController(DrawingBoardController* controller) {
  if (controller_ == controller) return;
  // Drops all connections from the old controller to this item, the lambda included, so it can no
  // longer trigger repaints here.
  if (controller_) disconnect(controller_, nullptr, this, nullptr);
  controller_ = controller;
  if (controller_) {
    connect(controller_, &DrawingBoardController::contentChanged, this, &DrawingBoard::invalidateLayer);
    connect(controller_, &DrawingBoardController::viewChanged, this, &DrawingBoard::invalidateLayer);
    // The active shape is not part of the layer, so a growing stroke needs a repaint but no new
    // rendering of the finished shapes.
    connect(controller_, &DrawingBoardController::activeShapeChanged, this, [this] { update(); });
    controller_->setViewSize(size());
  }
  invalidateLayer();
  emit controllerChanged();
}

void DrawingBoard::setPaperColor(const QColor& color) {
  if (color == paperColor_) return;
  paperColor_ = color;
  // The layer can stay, since the sheet and its surround are painted beneath it and are not part
  // of it.
  update();
  emit colorsChanged();
}

void DrawingBoard::setSurroundColor(const QColor& color) {
  if (color == surroundColor_) return;
  surroundColor_ = color;
  update();
  emit colorsChanged();
}

void DrawingBoard::invalidateLayer() {
  layer_ = QImage();
  update();
}

void DrawingBoard::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  // A mere move keeps the layer, as the rendering depends on the size and not on the position.
  if (newGeometry.size() == oldGeometry.size()) return;
  if (controller_) controller_->setViewSize(newGeometry.size());
  invalidateLayer();
}

void DrawingBoard::paint(QPainter* painter) {
  painter->fillRect(QRectF(QPointF(0, 0), size()), surroundColor_);
  if (!controller_) return;
  const BoardViewport& viewport = controller_->viewport();
  const QTransform transform = viewport.transform();
  painter->save();
  // Combining with the existing transform, by passing true, keeps whatever scaling the painter
  // already carries.
  painter->setTransform(transform, true);
  painter->fillRect(QRectF(QPointF(0, 0), viewport.canvasSize()), paperColor_);
  painter->restore();

  const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  const QSize logical = size().toSize();
  // The layer is measured in device pixels: a 400 by 300 item at ratio 2 needs 800 by 600.
  // Comparing sizes also catches a window that moves to a screen with another ratio.
  if (layer_.isNull() || layer_.size() != logical * dpr) {
    layer_ = renderDrawingLayer(controller_->shapes(), logical, transform, dpr);
  }
  const auto& active = controller_->activeShape();
  if (active && std::holds_alternative<EraserShape>(*active)) {
    // The stroke being erased clears a copy of the layer, never the sheet.
    QImage erased = layer_.copy();
    QPainter p(&erased);
    p.setTransform(transform);
    paintDraftShape(p, *active);
    p.end();
    painter->drawImage(QPointF(0, 0), erased);
    // The copy already holds the finished shapes, so drawing layer_ as well would bring the erased
    // parts back.
    return;
  }
  painter->drawImage(QPointF(0, 0), layer_);
  if (active) {
    painter->save();
    painter->setTransform(transform, true);
    paintDraftShape(*painter, *active);
    painter->restore();
  }
}

void DrawingBoard::mousePressEvent(QMouseEvent* event) {
  if (!controller_) {
    event->ignore();
    return;
  }
  // Key events need active focus. If Tab had already focused the board, no new focus-in event
  // follows, so the ring has to be cleared explicitly.
  forceActiveFocus(Qt::MouseFocusReason);
  setVisualFocus(false);  // drawing with the mouse, the ring would only be in the way
  controller_->pointerPressed(event->position(), event->button());
  event->accept();
}

void DrawingBoard::mouseMoveEvent(QMouseEvent* event) {
  if (controller_) controller_->pointerMoved(event->position());
  event->accept();
}

void DrawingBoard::mouseReleaseEvent(QMouseEvent* event) {
  if (controller_) controller_->pointerReleased(event->position());
  event->accept();
}

void DrawingBoard::mouseUngrabEvent() {
  // Another item took the pointer mid-stroke: keep what was drawn so far.
  if (controller_) controller_->finishStroke();
}

void DrawingBoard::wheelEvent(QWheelEvent* event) {
  if (!controller_) {
    event->ignore();
    return;
  }
  controller_->wheel(event->position(), event->angleDelta(), event->pixelDelta(), event->modifiers());
  event->accept();
}

void DrawingBoard::keyPressEvent(QKeyEvent* event) {
  if (controller_ && controller_->handleKey(event->key(), event->modifiers())) {
    event->accept();
    return;
  }
  // Keys the controller does not use are ignored, so that parent items can handle them.
  event->ignore();
}

void DrawingBoard::setVisualFocus(bool on) {
  if (on == visualFocus_) return;
  visualFocus_ = on;
  emit visualFocusChanged();
}

void DrawingBoard::focusInEvent(QFocusEvent* event) {
  QQuickPaintedItem::focusInEvent(event);
  const Qt::FocusReason reason = event->reason();
  // Just these three reasons count as keyboard focus; a mouse click or a focus set by code shows
  // no ring.
  setVisualFocus(reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason);
}

void DrawingBoard::focusOutEvent(QFocusEvent* event) {
  QQuickPaintedItem::focusOutEvent(event);
  setVisualFocus(false);
}

bool DrawingBoard::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture && controller_) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      // Zoom gestures end here with true; other native gestures go on to the base class.
      controller_->pinch(gesture->position(), gesture->value());
      return true;
    }
  }
  return QQuickPaintedItem::event(event);
}

}  // namespace pellbrook
