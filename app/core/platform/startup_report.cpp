#include "core/platform/startup_report.h"

#include <QQuickWindow>

#include <atomic>
#include <memory>

#include "core/platform/startup_milestones.h"

namespace pellbrook {

void reportStartupFrames(QQuickWindow* window) {
  // frameSwapped and afterSynchronizing come from the render thread when the
  // scene graph has one; the flags are shared with it.
  struct Flags {
    std::atomic<bool> firstFrameSeen{false};
    std::atomic<bool> startPageWanted{false};  // set on the UI thread
    std::atomic<bool> startPageSynced{false};  // a frame holding the usable page is on its way
    std::atomic<bool> startPageSeen{false};
  };
  auto flags = std::make_shared<Flags>();
  QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [flags] {
    // The UI thread is blocked while the render thread synchronises: a state
    // noted before this point is in the frame that follows.
    if (flags->startPageWanted.load()) flags->startPageSynced.store(true);
  }, Qt::DirectConnection);
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [flags] {
    if (!flags->firstFrameSeen.exchange(true)) printStartupMark("first-frame");
    if (flags->startPageSynced.load() && !flags->startPageSeen.exchange(true)) printStartupMark("start-page");
  }, Qt::DirectConnection);
  auto want = [flags, window] {
    flags->startPageWanted.store(true);
    window->update();
  };
  if (StartupMilestones::instance().startPageUsable()) {
    want();
  } else {
    QObject::connect(&StartupMilestones::instance(), &StartupMilestones::startPageBecameUsable, window, want,
                     Qt::SingleShotConnection);
  }
}

}  // namespace pellbrook
