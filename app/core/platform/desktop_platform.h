#pragma once

#include <QSize>

class QQuickWindow;

namespace pellbrook {

// The desktop window options applied before the first show.
struct DesktopWindowOptions {
  // The app draws its own title bar, window buttons and resize edges.
  bool titleBarHidden = true;
  QSize size{800, 800};
  QSize minimumSize{800, 600};
  const char* title = "青岚题库";
};

// Hides the system title bar, leaves full screen, maximised or minimised
// state, sizes, centres and titles the window, then shows it and gives it the
// focus.
void initDesktopWindow(QQuickWindow* window, const DesktopWindowOptions& options = {});

}  // namespace pellbrook
