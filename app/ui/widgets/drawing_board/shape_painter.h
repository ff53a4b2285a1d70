#pragma once

#include <QPainterPath>

#include <vector>

#include "ui/widgets/drawing_board/draft_shapes.h"

class QImage;
class QPainter;
class QSize;
class QTransform;

namespace pellbrook {

// A stored path as a painter path. Angles of arcs are radians, clockwise.
QPainterPath toPainterPath(const DrawPath& path);

// Paints one shape with the painter's transform. An eraser clears what lies
// under its stroke, so shapes are painted on a layer of their own (see
// `renderDrawingLayer`), never straight over what the board shows beneath.
void paintDraftShape(QPainter& painter, const DraftShape& shape);

// The shapes, oldest first, on a transparent layer of `size` logical pixels
// (`transform` maps drawing coordinates to them): erasers clear only strokes.
QImage renderDrawingLayer(const std::vector<DraftShape>& shapes, QSize size, const QTransform& transform,
                          double devicePixelRatio = 1.0);

}  // namespace pellbrook
