#include "core/platform/frame_scheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace pellbrook {

FrameScheduler eventLoopFrameScheduler() {
  return [](std::function<void()> callback) {
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(callback));
  };
}

FrameScheduler windowFrameScheduler(QQuickWindow* window) {
  QPointer<QQuickWindow> guarded(window);
  return [guarded](std::function<void()> callback) {
    if (!guarded || !guarded->isExposed()) {
      QTimer::singleShot(0, QCoreApplication::instance(), std::move(callback));
      return;
    }
    // Whichever comes first: the swapped frame, or a fallback in case the
    // window stops drawing (hidden between the request and the frame).
    auto once = std::make_shared<std::function<void()>>(std::move(callback));
    auto fire = [once] {
      if (!*once) return;
      auto cb = std::move(*once);
      *once = nullptr;
      cb();
    };
    QObject::connect(guarded, &QQuickWindow::frameSwapped, QCoreApplication::instance(), fire,
                     Qt::SingleShotConnection);
    QTimer::singleShot(1000, QCoreApplication::instance(), fire);
    guarded->update();
  };
}

}  // namespace pellbrook
