/*
 * Keeps one replaceable callback in a function-local static and calls it on request.
 */
#include "app_restart/restart_app.h"

namespace pellbrook {

std::function<void()>& restartHook() {
  static std::function<void()> hook;
  return hook;
}

void restartApp() {
  if (auto& hook = restartHook()) hook();
}

}  // namespace pellbrook
