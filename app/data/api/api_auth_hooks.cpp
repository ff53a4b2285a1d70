/*
 * Holds two process-wide callbacks in function-local statics, returned by reference so that
 * assigning installs a hook; calling an empty one throws std::bad_function_call.
 */
#include "data/api/api_auth_hooks.h"

namespace pellbrook {

std::function<void(const QString&)>& ApiAuthHooks::onAuthEvent() {
  static std::function<void(const QString&)> hook;
  return hook;
}

std::function<QCoro::Task<>()>& ApiAuthHooks::onSessionExpired() {
  static std::function<QCoro::Task<>()> hook;
  return hook;
}

void ApiAuthHooks::resetForTesting() {
  onAuthEvent() = nullptr;
  onSessionExpired() = nullptr;
}

}  // namespace pellbrook
