#pragma once

#include <QQuickItem>

#include <memory>

#include "core/platform/web_view/web_view_controller.h"

namespace pellbrook {

// A page's own controller of the process-wide web view (WindowsWebViewImpl):
// the page shows its view, and exactly that controller is disposed of when the
// page lets go of it or closes, so a page still open underneath keeps its own.
class SharedWebViewSlot {
 public:
  SharedWebViewSlot() = default;
  SharedWebViewSlot(const SharedWebViewSlot&) = delete;
  SharedWebViewSlot& operator=(const SharedWebViewSlot&) = delete;
  ~SharedWebViewSlot() { release(); }

  const std::shared_ptr<WebViewController>& controller() const { return controller_; }
  QQuickItem* view() const { return controller_ ? controller_->view() : nullptr; }

  // Holds `controller`, disposing of the one held before.
  void hold(std::shared_ptr<WebViewController> controller);
  // Disposes of the held controller, if any.
  void release();

 private:
  std::shared_ptr<WebViewController> controller_;
};

}  // namespace pellbrook
