/*
 * Reports whether debug actions are on and defers a restart to the event loop.
 */
#include "app_restart/debug_actions.h"

#include <QTimer>

#include "app_restart/restart_app.h"
#include "utils/log_utils.h"

namespace pellbrook {

bool DebugActions::enabled() {
#ifdef PELLBROOK_DEVELOPMENT_BUILD
  return true;
#else
  return qEnvironmentVariableIntValue("PELLBROOK_DEBUG_ACTIONS") == 1;
#endif
}

void DebugActions::restartApp() {
  LogUtils::log(QStringLiteral("🔄 调试操作: 重启应用"));
  // The qualified name reaches the free function; unqualified, it would name this method.
  QTimer::singleShot(0, [] { pellbrook::restartApp(); });
}

}  // namespace pellbrook
