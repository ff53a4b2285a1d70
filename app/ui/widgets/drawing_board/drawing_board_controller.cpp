/*
 * Turns pointer, wheel and key input into drawing shapes and view changes. A press starts either a
 * stroke in `active_` or a pan in `panFrom_`, never both; moves extend it, and the release hands a
 * finished stroke to `history_`. Points pass through `viewport_` on the way in, so shapes are held
 * in drawing coordinates and survive later zooms and pans. Undo, redo, clear, load, tool change,
 * turn and view reset call `cancelStroke` first, so none of them runs with a half-drawn shape.
 * Changes of content go out through `bumpContent`, changes of the view through `changeView`.
 */
#include "ui/widgets/drawing_board/drawing_board_controller.h"

#include <QLineF>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

#include "ui/widgets/drawing_board/draft_json.h"

namespace pellbrook {
namespace {

constexpr double kZoomStep = 1.25;
constexpr double kKeyPanStep = 40.0;
// A shape tool released closer than this to where it was pressed was a tap.
constexpr double kTapDistance = 1.0;

bool finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

double distance(QPointF a, QPointF b) { return QLineF(a, b).length(); }

}  // namespace

// Colours are packed as 0xAARRGGBB. The list is built on the first call and lives until the
// program ends, so the returned reference stays valid.
const std::vector<std::pair<quint32, QString>>& DrawingBoardController::paletteColors() {
  static const std::vector<std::pair<quint32, QString>> colors = {
      {0xFF000000u, QStringLiteral("黑色")}, {0xFFF44336u, QStringLiteral("红色")},
      {0xFF2196F3u, QStringLiteral("蓝色")}, {0xFF4CAF50u, QStringLiteral("绿色")},
      {0xFFFF9800u, QStringLiteral("橙色")}, {0xFF9C27B0u, QStringLiteral("紫色")},
  };
  return colors;
}

DrawingBoardController::DrawingBoardController(QObject* parent) : QObject(parent) {}

QVariantList DrawingBoardController::palette() const {
  QVariantList list;
  for (const auto& [argb, name] : paletteColors()) {
    list << QVariantMap{{QStringLiteral("color"), QColor::fromRgba(argb)}, {QStringLiteral("name"), name}};
  }
  return list;
}

// Choosing the tool already in use returns early and leaves a running stroke alone; a real change
// drops it.
void DrawingBoardController::setTool(Tool tool) {
  if (tool == tool_) return;
  cancelStroke();
  tool_ = tool;
  emit toolChanged();
}

void DrawingBoardController::setColor(const QColor& color) {
  // The comparison is on the packed 8-bit value, so colours that differ only below that precision
  // count as equal and send no signal.
  if (!color.isValid() || color.rgba() == color_) return;
  color_ = color.rgba();
  emit colorChanged();
}

void DrawingBoardController::setStrokeWidth(double width) {
  // This check must come before the clamp, which would let a NaN through. Finite values are pulled
  // into range: 80 becomes 50 and 0.2 becomes 1.
  if (!std::isfinite(width)) return;
  width = std::clamp(width, kMinStrokeWidth, kMaxStrokeWidth);
  if (width == strokeWidth_) return;
  strokeWidth_ = width;
  emit strokeWidthChanged();
}

// --- history ------------------------------------------------------------------------

void DrawingBoardController::bumpContent() {
  // Raised before the signal, so a slot that reads `revision()` already sees the new number.
  ++revision_;
  emit contentChanged();
}

void DrawingBoardController::undo() {
  cancelStroke();
  if (history_.undo()) bumpContent();
}

void DrawingBoardController::redo() {
  cancelStroke();
  if (history_.redo()) bumpContent();
}

void DrawingBoardController::clear() {
  cancelStroke();
  // `size()` also counts undone shapes. With three shapes all undone the board looks blank, yet
  // clearing still removes them, and an undo afterwards makes them redoable again.
  if (history_.size() == 0) return;
  history_.clear();
  bumpContent();
}

void DrawingBoardController::setShapes(std::vector<DraftShape> shapes) {
  cancelStroke();
  history_.reset(std::move(shapes));
  bumpContent();
}

QString DrawingBoardController::exportJson() const { return encodeDraft(history_.visible()); }

// Decoding finishes before `setShapes` is entered, so a throw happens before the stroke or the
// history is touched.
void DrawingBoardController::importJson(const QString& text) { setShapes(decodeDraft(text)); }

// --- view ---------------------------------------------------------------------------

void DrawingBoardController::changeView(const std::function<void(BoardViewport&)>& change) {
  const BoardViewport before = viewport_;
  change(viewport_);
  if (viewport_ != before) emit viewChanged();
}

void DrawingBoardController::setViewSize(QSizeF size) {
  changeView([&](BoardViewport& v) { v.setViewSize(size); });
}

// Pan and zoom let a running stroke go on: its points are drawing coordinates, and the next move
// is mapped through the new view.
void DrawingBoardController::panBy(QPointF delta) {
  changeView([&](BoardViewport& v) { v.panBy(delta); });
}

void DrawingBoardController::zoomAt(double factor, QPointF viewPoint) {
  changeView([&](BoardViewport& v) { v.zoomAt(factor, viewPoint); });
}

void DrawingBoardController::rotate() {
  cancelStroke();
  changeView([](BoardViewport& v) { v.rotateQuarter(); });
}

void DrawingBoardController::zoomIn() {
  changeView([](BoardViewport& v) { v.zoomBy(kZoomStep); });
}

void DrawingBoardController::zoomOut() {
  // The exact inverse of a zoom in: 1.25 × 0.8 = 1, so one step each way returns to the same scale
  // unless a limit cut one short.
  changeView([](BoardViewport& v) { v.zoomBy(1.0 / kZoomStep); });
}

void DrawingBoardController::resetView() {
  cancelStroke();
  changeView([](BoardViewport& v) { v.reset(); });
}

void DrawingBoardController::wheel(QPointF viewPoint, QPoint angleDelta, QPoint pixelDelta,
                                   Qt::KeyboardModifiers modifiers) {
  // The power makes steps multiply: two half notches of 60 equal one of 120, and -120 undoes +120.
  // A purely sideways wheel gives 1.2^0 = 1, which leaves the scale alone.
  if (modifiers & Qt::ControlModifier) {
    // One notch (120) zooms by a fifth.
    zoomAt(std::pow(1.2, angleDelta.y() / 120.0), viewPoint);
    return;
  }
  // Pixel deltas, where the device supplies them, are used as they are. Otherwise one notch of 120
  // pans by 60.
  QPointF delta = !pixelDelta.isNull() ? QPointF(pixelDelta) : QPointF(angleDelta) / 2.0;
  // Shift turns a vertical wheel into a sideways pan.
  if ((modifiers & Qt::ShiftModifier) && delta.x() == 0) delta = QPointF(delta.y(), 0);
  panBy(delta);
}

void DrawingBoardController::pinch(QPointF viewPoint, double delta) {
  // A delta of -1 or less would make the zoom factor zero or negative. -0.2 passes and gives 0.8.
  if (!std::isfinite(delta) || delta <= -1.0) return;
  zoomAt(1.0 + delta, viewPoint);
}

// Returns true for a key of the board even when it changed nothing, such as Ctrl+Z with an empty
// history.
bool DrawingBoardController::handleKey(int key, int modifiers) {
  const bool ctrl = modifiers & Qt::ControlModifier;
  if (ctrl && key == Qt::Key_Z) {
    (modifiers & Qt::ShiftModifier) ? redo() : undo();
    return true;
  }
  if (ctrl && key == Qt::Key_Y) {
    redo();
    return true;
  }
  // Keeps other Ctrl combinations, such as Ctrl+0, from falling into the plain keys below.
  if (ctrl) return false;
  switch (key) {
    // Arrows move the window over the paper: Left pans by +40, the same as dragging the board 40
    // to the right.
    case Qt::Key_Left: panBy({kKeyPanStep, 0}); return true;
    case Qt::Key_Right: panBy({-kKeyPanStep, 0}); return true;
    case Qt::Key_Up: panBy({0, kKeyPanStep}); return true;
    case Qt::Key_Down: panBy({0, -kKeyPanStep}); return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomIn(); return true;
    case Qt::Key_Minus: zoomOut(); return true;
    case Qt::Key_0: resetView(); return true;
    default: return false;
  }
}

// --- strokes ------------------------------------------------------------------------

double DrawingBoardController::brushWidth(double previousWidth, double distance, double baseWidth) {
  // With base 10 and distance 10 the factor is 1.4 - 0.4 × 1 × 0.5 = 1.2, a target of 12. From a
  // previous width of 10 the result goes half the way, to 11. The lower bound 0.35 is reached at
  // 5.25 base widths. `baseWidth` must not be zero.
  const double factor = std::clamp(1.4 - kBrushPrecision * (distance / baseWidth) * 0.5, 0.35, 1.4);
  return previousWidth + (baseWidth * factor - previousWidth) / (kBrushSmoothLevel + 1);
}

void DrawingBoardController::pointerPressed(QPointF viewPoint, Qt::MouseButton button) {
  if (!finite(viewPoint)) return;
  // Any new press, even of another button, drops what was going on.
  cancelStroke();
  if (button == Qt::MiddleButton || button == Qt::RightButton) {
    panFrom_ = viewPoint;
    return;
  }
  if (button != Qt::LeftButton) return;
  const QPointF p = viewport_.toDrawing(viewPoint);
  // The paint is copied at the press, so a colour or width chosen during the stroke affects only
  // the next one.
  const DrawPaint paint = currentPaint();
  switch (tool_) {
    case Pen:
      active_ = SimpleLineShape{kPenMinPointDistance, true, {p}, std::nullopt, paint};
      break;
    case Brush:
      // Points and widths start with one entry each; `extendActive` reads the last of both and
      // adds to both together.
      active_ = SmoothLineShape{kBrushPrecision, kPenMinPointDistance, true, kBrushSmoothLevel, {p}, {strokeWidth_}, paint};
      break;
    case StraightLine:
      active_ = StraightLineShape{p, p, paint};
      break;
    case Rectangle:
      active_ = RectangleShape{p, p, paint};
      break;
    case Circle:
      active_ = CircleShape{false, true, p, 0.0, p, p, paint};
      break;
    case Eraser:
      active_ = EraserShape{DrawPath::polyline({p}), paint};
      break;
  }
  emit activeShapeChanged();
}

void DrawingBoardController::pointerMoved(QPointF viewPoint) {
  if (!finite(viewPoint)) return;
  if (panFrom_) {
    const QPointF delta = viewPoint - *panFrom_;
    // Moved along each time, so each delta is one step: positions 10, 14, 20 pan by 4, then 6.
    panFrom_ = viewPoint;
    panBy(delta);
    return;
  }
  if (!active_) return;
  extendActive(viewport_.toDrawing(viewPoint));
}

void DrawingBoardController::pointerReleased(QPointF viewPoint) {
  if (panFrom_) {
    panFrom_.reset();
    return;
  }
  if (!active_) return;
  // An unusable release point is left out, but the stroke is still finished with the points it
  // has.
  if (finite(viewPoint)) extendActive(viewport_.toDrawing(viewPoint));
  finishStroke();
}

void DrawingBoardController::cancelStroke() {
  panFrom_.reset();
  if (!active_) return;
  active_.reset();
  emit activeShapeChanged();
}

// Needs `active_` to be set. Distances are in drawing units, so the spacing of points does not
// depend on the zoom. Pen, brush and eraser skip points that are too close and then send no
// signal.
void DrawingBoardController::extendActive(QPointF p) {
  bool changed = false;
  std::visit(
      [&](auto& shape) {
        using S = std::decay_t<decltype(shape)>;
        if constexpr (std::is_same_v<S, SimpleLineShape>) {
          if (distance(shape.points.back(), p) >= shape.minPointDistance) {
            shape.points.push_back(p);
            changed = true;
          }
        } else if constexpr (std::is_same_v<S, SmoothLineShape>) {
          const double d = distance(shape.points.back(), p);
          if (d >= shape.minPointDistance) {
            shape.strokeWidthList.push_back(brushWidth(shape.strokeWidthList.back(), d, shape.paint.strokeWidth));
            shape.points.push_back(p);
            changed = true;
          }
        } else if constexpr (std::is_same_v<S, StraightLineShape> || std::is_same_v<S, RectangleShape>) {
          // Compared before the assignment below, which would otherwise hide the change.
          changed = shape.endPoint != p;
          shape.endPoint = p;
        } else if constexpr (std::is_same_v<S, CircleShape>) {
          changed = shape.endPoint != p;
          shape.endPoint = p;
          shape.radius = distance(shape.center, p);
        } else if constexpr (std::is_same_v<S, EraserShape>) {
          // A reference into `steps`, invalid once `push_back` grows the vector, so it is read
          // only before that. Values 0 and 1 are the end point of the line steps added here.
          const auto& last = shape.path.steps.back().values;
          if (distance(QPointF(last[0], last[1]), p) >= kPenMinPointDistance) {
            shape.path.steps.push_back(PathStep::lineTo(p));
            changed = true;
          }
        }
      },
      *active_);
  if (changed) emit activeShapeChanged();
}

void DrawingBoardController::finishStroke() {
  panFrom_.reset();
  if (!active_) return;
  DraftShape shape = std::move(*active_);
  // A moved-from optional still holds a value, so it has to be emptied explicitly.
  active_.reset();
  // A tap with a shape tool draws nothing; a tap with a pen leaves a dot.
  const bool empty = std::visit(
      [](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, StraightLineShape> || std::is_same_v<S, RectangleShape>) {
          return distance(s.startPoint, s.endPoint) < kTapDistance;
        } else if constexpr (std::is_same_v<S, CircleShape>) {
          return s.radius < kTapDistance;
        } else {
          return false;
        }
      },
      shape);
  // Sent for a discarded tap too, so its preview disappears. At this moment the shape is in
  // neither `active_` nor the history; `bumpContent` announces it there.
  emit activeShapeChanged();
  if (empty) return;
  history_.add(std::move(shape));
  bumpContent();
}

}  // namespace pellbrook
