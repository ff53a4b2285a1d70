#pragma once

// A drawing as stored: a JSON array of shapes, oldest first, each object with
// "type" first and its keys in a fixed order; numbers of type number always
// carry a fraction (3.0), ints and colours are whole numbers.

#include <QString>

#include <vector>

#include "core/errors/app_error.h"
#include "ui/widgets/drawing_board/draft_shapes.h"

namespace pellbrook {

// A stored drawing that cannot be read: not JSON, not an array of shapes, a
// key missing or of the wrong type, an unknown path step.
class DraftFormatError : public AppError {
 public:
  using AppError::AppError;
  QString text() const override { return QStringLiteral("FormatException: ") + message(); }
};

// The drawing as compact JSON text ("[]" for none).
QString encodeDraft(const std::vector<DraftShape>& shapes);
// Every shape of a stored drawing, or DraftFormatError: one bad shape makes
// the whole drawing unreadable.
std::vector<DraftShape> decodeDraft(const QString& text);

}  // namespace pellbrook
