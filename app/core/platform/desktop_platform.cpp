/*
 * Applies the flags, state, size and position before show(), so the window does not appear first
 * and then jump.
 */
#include "core/platform/desktop_platform.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

namespace pellbrook {

void initDesktopWindow(QQuickWindow* window, const DesktopWindowOptions& options) {
  if (options.titleBarHidden) {
    window->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint |
                     Qt::WindowCloseButtonHint);
  }
  if (window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized)) {
    window->setWindowState(Qt::WindowNoState);
  }
  window->resize(options.size);
  if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Subtracting half the size centres the window: 800x800 on a 1920x1040 area at the origin,
    // whose centre is (959, 519), lands at (559, 119). With no screen the position stays as it
    // was.
    window->setPosition(area.center() - QPoint(options.size.width() / 2, options.size.height() / 2));
  }
  window->setMinimumSize(options.minimumSize);
  window->setTitle(QString::fromUtf8(options.title));
  window->show();
  window->requestActivate();
}

}  // namespace pellbrook
