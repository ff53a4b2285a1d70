/*
 * Keeps one list of shapes and a position in it: undo and redo only move the position, while
 * adding cuts off the undone tail.
 */
#include "ui/widgets/drawing_board/drawing_history.h"

#include <iterator>

namespace pellbrook {

std::vector<DraftShape> DrawingHistory::visible() const {
  return {shapes_.begin(), shapes_.begin() + static_cast<std::ptrdiff_t>(position_)};
}

void DrawingHistory::add(DraftShape shape) {
  beforeClear_.reset();
  shapes_.erase(shapes_.begin() + static_cast<std::ptrdiff_t>(position_), shapes_.end());
  shapes_.push_back(std::move(shape));
  if (shapes_.size() > kMaxShapes) {
    // Normally drops one shape; after a `reset` with 130, the next shape makes 131 and 31 go.
    shapes_.erase(shapes_.begin(), shapes_.begin() + static_cast<std::ptrdiff_t>(shapes_.size() - kMaxShapes));
  }
  position_ = shapes_.size();
}

bool DrawingHistory::undo() {
  if (position_ > 0) {
    --position_;
    return true;
  }
  // A snapshot exists only while the list is empty, since `add` and `reset` discard it.
  if (beforeClear_) {
    shapes_ = std::move(beforeClear_->shapes);
    position_ = beforeClear_->position;
    beforeClear_.reset();
    return true;
  }
  return false;
}

bool DrawingHistory::redo() {
  if (position_ >= shapes_.size()) return false;
  ++position_;
  return true;
}

void DrawingHistory::clear() {
  // Keeps a second clear from overwriting the snapshot with nothing.
  if (shapes_.empty()) return;
  beforeClear_ = Snapshot{std::move(shapes_), position_};
  shapes_.clear();
  position_ = 0;
}

void DrawingHistory::reset(std::vector<DraftShape> shapes) {
  shapes_ = std::move(shapes);
  position_ = shapes_.size();
  beforeClear_.reset();
}

}  // namespace pellbrook
