#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "ui/widgets/drawing_board/drawing_board_controller.h"

namespace pellbrook {

// The drawing board on screen: paints the white drawing area and the shapes
// of its controller (finished shapes from a cached layer, so an eraser clears
// strokes and never the sheet under them), and hands pointer, wheel, pinch and
// key input to the controller.
class DrawingBoard : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pellbrook::DrawingBoardController* controller READ controller WRITE setController NOTIFY controllerChanged)
  // The sheet, and what shows around it when it is zoomed out or panned.
  Q_PROPERTY(QColor paperColor READ paperColor WRITE setPaperColor NOTIFY colorsChanged)
  Q_PROPERTY(QColor surroundColor READ surroundColor WRITE setSurroundColor NOTIFY colorsChanged)
  // The focus came from the keyboard (Tab): what a focus ring shows, as on a control.
  Q_PROPERTY(bool visualFocus READ visualFocus NOTIFY visualFocusChanged)

 public:
  explicit DrawingBoard(QQuickItem* parent = nullptr);

  DrawingBoardController* controller() const { return controller_; }
  void setController(DrawingBoardController* controller);
  QColor paperColor() const { return paperColor_; }
  void setPaperColor(const QColor& color);
  QColor surroundColor() const { return surroundColor_; }
  void setSurroundColor(const QColor& color);
  bool visualFocus() const { return visualFocus_; }

  void paint(QPainter* painter) override;

 signals:
  void controllerChanged();
  void colorsChanged();
  void visualFocusChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void invalidateLayer();
  void setVisualFocus(bool on);

  QPointer<DrawingBoardController> controller_;
  QColor paperColor_;
  QColor surroundColor_;
  // The finished shapes as last rendered; null when they must be rendered again.
  QImage layer_;
  bool visualFocus_ = false;
};

}  // namespace pellbrook
