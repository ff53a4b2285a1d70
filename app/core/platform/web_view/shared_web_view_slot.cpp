#include "core/platform/web_view/shared_web_view_slot.h"

#include <utility>

#include "core/platform/web_view/windows_web_view_impl.h"

namespace pellbrook {

void SharedWebViewSlot::hold(std::shared_ptr<WebViewController> controller) {
  release();
  controller_ = std::move(controller);
}

void SharedWebViewSlot::release() {
  // Forgotten before it goes: disposing may reach code that asks for the view.
  if (auto controller = std::exchange(controller_, nullptr)) WindowsWebViewImpl::dispose(controller);
}

}  // namespace pellbrook
