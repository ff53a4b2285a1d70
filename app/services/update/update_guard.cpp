/*
 * Keeps the two facts that block a restart, the set of running activities and the current route
 * path, and works out the answer on demand. The signal carries no answer, so a listener has to ask
 * canRestart() again.
 */
#include "services/update/update_guard.h"

namespace pellbrook {

UpdateGuard& UpdateGuard::instance() {
  static UpdateGuard guard;
  return guard;
}

bool UpdateGuard::canRestart() const {
  if (!activities_.empty()) return false;
  if (currentPath_.startsWith(QLatin1String("/question_bank/mock_exam/practice")) ||
      currentPath_.startsWith(QLatin1String("/question_bank/mock_exam/exam/")) ||
      currentPath_ == QLatin1String("/webview-horizontal") ||
      currentPath_ == QLatin1String("/webview_horizontal_mock_exam")) {
    return false;
  }
  return true;
}

void UpdateGuard::setCurrentPath(const QString& path) {
  if (path == currentPath_) return;
  currentPath_ = path;
  emit changed();
}

UpdateGuard::Activity UpdateGuard::beginActivity() {
  Activity activity(nextId_++);
  activities_.insert(activity);
  emit changed();
  return activity;
}

// Ending a token twice, or a default one with id 0, erases nothing and emits nothing, since ids
// start at 1.
void UpdateGuard::endActivity(const Activity& activity) {
  if (activities_.erase(activity) > 0) emit changed();
}

// nextId_ runs on, so a token from before the reset cannot match a later one.
void UpdateGuard::resetForTesting() {
  activities_.clear();
  currentPath_.clear();
}

}  // namespace pellbrook
