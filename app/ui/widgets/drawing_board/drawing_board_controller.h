#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

#include "ui/widgets/drawing_board/board_viewport.h"
#include "ui/widgets/drawing_board/draft_shapes.h"
#include "ui/widgets/drawing_board/drawing_history.h"

namespace pellbrook {

// Everything the drawing board does, without a window: the tool, colour and
// width; strokes built from pointer input (view coordinates, turned into
// drawing coordinates through the viewport); the history with undo and redo;
// zoom, pan and turn; and the drawing as stored JSON. `DrawingBoard` (the
// item) only paints what this holds and hands it the input.
class DrawingBoardController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Tool tool READ tool WRITE setTool NOTIFY toolChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)
  Q_PROPERTY(bool canUndo READ canUndo NOTIFY contentChanged)
  Q_PROPERTY(bool canRedo READ canRedo NOTIFY contentChanged)
  Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY contentChanged)
  Q_PROPERTY(double zoom READ zoom NOTIFY viewChanged)
  Q_PROPERTY(int quarterTurns READ quarterTurns NOTIFY viewChanged)
  // Whether zooming in or out would still change the view (the zoom is not at its limit).
  Q_PROPERTY(bool canZoomIn READ canZoomIn NOTIFY viewChanged)
  Q_PROPERTY(bool canZoomOut READ canZoomOut NOTIFY viewChanged)
  // The colours on offer: {color, name} maps.
  Q_PROPERTY(QVariantList palette READ palette CONSTANT)

 public:
  enum Tool { Pen, Brush, StraightLine, Rectangle, Circle, Eraser };
  Q_ENUM(Tool)

  static constexpr double kMinStrokeWidth = 1.0;
  static constexpr double kMaxStrokeWidth = 50.0;
  static constexpr double kPenMinPointDistance = 2.0;
  static constexpr double kBrushPrecision = 0.4;
  static constexpr int kBrushSmoothLevel = 1;

  // Black, then red, blue, green, orange and purple.
  static const std::vector<std::pair<quint32, QString>>& paletteColors();

  explicit DrawingBoardController(QObject* parent = nullptr);

  Tool tool() const { return tool_; }
  void setTool(Tool tool);
  QColor color() const { return QColor::fromRgba(color_); }
  void setColor(const QColor& color);
  double strokeWidth() const { return strokeWidth_; }
  // Kept within 1 to 50.
  void setStrokeWidth(double width);
  bool canUndo() const { return history_.canUndo(); }
  bool canRedo() const { return history_.canRedo(); }
  bool isEmpty() const { return history_.empty(); }
  double zoom() const { return viewport_.scale(); }
  int quarterTurns() const { return viewport_.quarterTurns(); }
  bool canZoomIn() const { return zoom() < BoardViewport::kMaxScale - 1e-9; }
  bool canZoomOut() const { return zoom() > BoardViewport::kMinScale + 1e-9; }
  QVariantList palette() const;

  const BoardViewport& viewport() const { return viewport_; }
  // The shapes shown, oldest first, and the one being drawn.
  std::vector<DraftShape> shapes() const { return history_.visible(); }
  const std::optional<DraftShape>& activeShape() const { return active_; }
  // Grows by one with every change of what is shown (a shape, undo, redo,
  // clear, a drawing loaded), so owners can tell whether it changed since.
  quint64 revision() const { return revision_; }

  Q_INVOKABLE void undo();
  Q_INVOKABLE void redo();
  // Empties the board; undo brings it back until the next shape.
  Q_INVOKABLE void clear();
  Q_INVOKABLE void rotate();
  Q_INVOKABLE void zoomIn();
  Q_INVOKABLE void zoomOut();
  Q_INVOKABLE void resetView();

  // Pointer input in view coordinates. The left button draws with the tool;
  // the middle and right buttons pan.
  void pointerPressed(QPointF viewPoint, Qt::MouseButton button = Qt::LeftButton);
  void pointerMoved(QPointF viewPoint);
  void pointerReleased(QPointF viewPoint);
  // Keeps the stroke being drawn as it stands (the pointer was taken away).
  void finishStroke();
  // Drops the stroke being drawn.
  void cancelStroke();
  // A wheel turn: with Ctrl it zooms about the pointer, else it pans.
  void wheel(QPointF viewPoint, QPoint angleDelta, QPoint pixelDelta, Qt::KeyboardModifiers modifiers);
  // A pinch (`delta` as the platform gives it: +0.1 is 10 % larger).
  void pinch(QPointF viewPoint, double delta);
  // Keys of the board: arrows pan, + and - zoom, 0 resets the view, Ctrl+Z
  // undoes, Ctrl+Y and Ctrl+Shift+Z redo. False for any other key.
  // (`modifiers`: Qt::KeyboardModifiers, as QML's key events give them.)
  Q_INVOKABLE bool handleKey(int key, int modifiers);

  void setViewSize(QSizeF size);
  void panBy(QPointF delta);
  void zoomAt(double factor, QPointF viewPoint);

  // The drawing as shown, as stored JSON text: undone shapes are not part of it.
  QString exportJson() const;
  // Replaces the drawing by a stored one (all shown, nothing to redo). Throws
  // DraftFormatError and then leaves the board as it was.
  void importJson(const QString& text);
  // Replaces the drawing (an empty list: a blank board with no history).
  void setShapes(std::vector<DraftShape> shapes);

  // The width of the next point of a brush line: thinner the faster it moves.
  static double brushWidth(double previousWidth, double distance, double baseWidth);

 signals:
  void toolChanged();
  void colorChanged();
  void strokeWidthChanged();
  // What is shown changed (a shape finished, undo, redo, clear, load).
  void contentChanged();
  // The shape being drawn changed.
  void activeShapeChanged();
  void viewChanged();

 private:
  void extendActive(QPointF drawingPoint);
  // Applies `change` to the viewport; the view is told only when it moved (the
  // board re-renders its whole drawing for every change of the view).
  void changeView(const std::function<void(BoardViewport&)>& change);
  void bumpContent();
  DrawPaint currentPaint() const { return DrawPaint::stroke(color_, strokeWidth_); }

  Tool tool_ = Pen;
  quint32 color_ = 0xFF000000u;
  double strokeWidth_ = 3.0;
  DrawingHistory history_;
  BoardViewport viewport_;
  std::optional<DraftShape> active_;
  std::optional<QPointF> panFrom_;
  quint64 revision_ = 0;
};

}  // namespace pellbrook
