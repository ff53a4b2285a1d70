#pragma once

#include <QString>

namespace pellbrook {

// Process-wide: the current route path, which decides whether an update
// restart must wait (mock exams, web practice pages).
class WindowsUpdateGuard {
 public:
  static WindowsUpdateGuard& instance();

  void setCurrentRoutePath(const QString& path) { currentRoutePath_ = path; }
  const QString& currentRoutePath() const { return currentRoutePath_; }

 private:
  WindowsUpdateGuard() = default;
  QString currentRoutePath_;
};

}  // namespace pellbrook
