#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "ui/widgets/drawing_board/draft_shapes.h"

namespace pellbrook {

// The board's shapes with undo and redo. It keeps at most `kMaxShapes`: a
// new shape beyond them drops the oldest. What is shown is the shapes before
// the undo position; a new shape drops those that were undone. Clearing can be
// undone until the next shape.
class DrawingHistory {
 public:
  static constexpr std::size_t kMaxShapes = 100;

  // The shapes shown, oldest first.
  std::vector<DraftShape> visible() const;
  std::size_t size() const { return shapes_.size(); }
  bool empty() const { return position_ == 0; }

  void add(DraftShape shape);
  bool canUndo() const { return position_ > 0 || beforeClear_.has_value(); }
  bool canRedo() const { return position_ < shapes_.size(); }
  bool undo();
  bool redo();
  // Empties the board; undo brings the drawing back until a new shape is drawn.
  void clear();
  // Replaces everything by `shapes`, all shown, no redo, no undoable clear.
  // More than `kMaxShapes` are kept as they are; the next shape trims them.
  void reset(std::vector<DraftShape> shapes = {});

 private:
  struct Snapshot {
    std::vector<DraftShape> shapes;
    std::size_t position = 0;
  };
  std::vector<DraftShape> shapes_;
  std::size_t position_ = 0;
  std::optional<Snapshot> beforeClear_;
};

}  // namespace pellbrook
