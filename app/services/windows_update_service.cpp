#include "services/windows_update_service.h"

namespace pellbrook {

void WindowsUpdateService::start(std::function<void()> onUpdateReady) {
  // The manifest check and download arrive with the update client.
  started_ = true;
  onUpdateReady_ = std::move(onUpdateReady);
}

}  // namespace pellbrook
