#include "ui/widgets/drawing_board/board_viewport.h"

#include <algorithm>
#include <cmath>

namespace pellbrook {
namespace {

// The shift along one axis that keeps the drawing area [a, b], widened by
// `margin` on both sides, over the whole view [0, view] (or, when it is the
// smaller of the two, inside it).
double clampShift(double a, double b, double margin, double view) {
  const double lo = view - margin - b;
  const double hi = margin - a;
  return std::clamp(0.0, std::min(lo, hi), std::max(lo, hi));
}

}  // namespace

void BoardViewport::setViewSize(QSizeF size) {
  if (size == view_) return;
  view_ = size;
  clampPan();
}

QTransform BoardViewport::transform() const {
  const QPointF c(view_.width() / 2, view_.height() / 2);
  QTransform t;
  t.translate(offset_.x() + c.x(), offset_.y() + c.y());
  t.scale(scale_, scale_);
  t.rotate(90.0 * quarterTurns_);
  t.translate(-c.x(), -c.y());
  return t;
}

QPointF BoardViewport::toView(QPointF drawingPoint) const { return transform().map(drawingPoint); }

QPointF BoardViewport::toDrawing(QPointF viewPoint) const { return transform().inverted().map(viewPoint); }

QRectF BoardViewport::canvasInView() const { return transform().mapRect(QRectF(QPointF(0, 0), view_)); }

void BoardViewport::zoomAt(double factor, QPointF anchor) {
  if (!(factor > 0) || !std::isfinite(factor)) return;
  const QPointF fixed = toDrawing(anchor);
  scale_ = std::clamp(scale_ * factor, kMinScale, kMaxScale);
  // Put the fixed drawing point back under the anchor.
  offset_ += anchor - toView(fixed);
  clampPan();
}

void BoardViewport::zoomBy(double factor) { zoomAt(factor, QPointF(view_.width() / 2, view_.height() / 2)); }

void BoardViewport::panBy(QPointF delta) {
  if (!std::isfinite(delta.x()) || !std::isfinite(delta.y())) return;
  offset_ += delta;
  clampPan();
}

void BoardViewport::rotateQuarter() {
  quarterTurns_ = (quarterTurns_ + 1) % 4;
  clampPan();
}

void BoardViewport::reset() {
  scale_ = 1.0;
  quarterTurns_ = 0;
  offset_ = {0, 0};
}

void BoardViewport::clampPan() {
  if (view_.isEmpty()) return;
  const QRectF canvas = canvasInView();
  const double margin = view_.width();
  offset_ += QPointF(clampShift(canvas.left(), canvas.right(), margin, view_.width()),
                     clampShift(canvas.top(), canvas.bottom(), margin, view_.height()));
}

}  // namespace pellbrook
