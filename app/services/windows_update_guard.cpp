/*
 * Decides whether an update restart may happen now, from the set of running activities and the
 * current page, and signals changes so that listeners can ask canRestart again.
 */
#include "services/windows_update_guard.h"

namespace pellbrook {

WindowsUpdateGuard& WindowsUpdateGuard::instance() {
  static WindowsUpdateGuard guard;
  return guard;
}

bool WindowsUpdateGuard::canRestart() const {
  if (!activities_.empty()) return false;
  // The first prefix has no closing slash, so it also covers the bare practice page; the second
  // needs something after exam/, so /question_bank/mock_exam/exam alone does not block.
  if (currentPath_.startsWith(QLatin1String("/question_bank/mock_exam/practice")) ||
      currentPath_.startsWith(QLatin1String("/question_bank/mock_exam/exam/")) ||
      currentPath_ == QLatin1String("/webview-horizontal") ||
      currentPath_ == QLatin1String("/webview_horizontal_mock_exam")) {
    return false;
  }
  return true;
}

void WindowsUpdateGuard::setCurrentPath(const QString& path) {
  if (path == currentPath_) return;
  currentPath_ = path;
  emit changed();
}

WindowsUpdateGuard::Activity WindowsUpdateGuard::beginActivity() {
  Activity activity(nextId_++);
  activities_.insert(activity);
  emit changed();
  return activity;
}

void WindowsUpdateGuard::endActivity(const Activity& activity) {
  if (activities_.erase(activity) > 0) emit changed();
}

void WindowsUpdateGuard::resetForTesting() {
  activities_.clear();
  currentPath_.clear();
}

}  // namespace pellbrook
