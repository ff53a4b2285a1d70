#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace pellbrook {

// How the drawing area sits in the board's view: zoomed (0.2 to 20 times),
// panned, and turned by quarter turns about its centre. The drawing area is as
// large as the view was when the board was laid out; unzoomed it fills the
// view. It may be panned up to one view width beyond each of its edges.
class BoardViewport {
 public:
  static constexpr double kMinScale = 0.2;
  static constexpr double kMaxScale = 20.0;

  // The view's size; the drawing area takes it too. Keeps zoom and turn.
  void setViewSize(QSizeF size);
  QSizeF viewSize() const { return view_; }
  QSizeF canvasSize() const { return view_; }

  double scale() const { return scale_; }
  int quarterTurns() const { return quarterTurns_; }
  QPointF offset() const { return offset_; }

  // Drawing-area coordinates to view coordinates, and back.
  QTransform transform() const;
  QPointF toView(QPointF drawingPoint) const;
  QPointF toDrawing(QPointF viewPoint) const;

  // Zooms by `factor` keeping the drawing point under `anchor` (a view point) in place.
  void zoomAt(double factor, QPointF anchor);
  // Zooms about the view's centre.
  void zoomBy(double factor);
  void panBy(QPointF delta);
  // A quarter turn clockwise about the drawing area's centre.
  void rotateQuarter();
  // Unzoomed, unpanned, unturned.
  void reset();

  // Where the drawing area lies in the view.
  QRectF canvasInView() const;

  bool operator==(const BoardViewport&) const = default;

 private:
  void clampPan();

  QSizeF view_{0, 0};
  double scale_ = 1.0;
  int quarterTurns_ = 0;
  QPointF offset_{0, 0};
};

}  // namespace pellbrook
