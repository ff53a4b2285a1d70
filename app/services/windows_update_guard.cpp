#include "services/windows_update_guard.h"

namespace pellbrook {
WindowsUpdateGuard& WindowsUpdateGuard::instance() {
  static WindowsUpdateGuard guard;
  return guard;
}
}  // namespace pellbrook
