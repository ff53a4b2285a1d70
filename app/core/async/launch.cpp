/*
 * Wraps a task in a coroutine that awaits it and turns its exception into a log line.
 */
#include "core/async/launch.h"

#include "core/errors/app_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {
// Both parameters are taken by value because the coroutine frame must own them after launch() has
// returned.
QCoro::Task<> runLogged(QCoro::Task<> task, QString what) {
  try {
    co_await std::move(task);
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ %1 失败: %2").arg(what, errorText(e)));
  } catch (...) {
    LogUtils::log(QStringLiteral("⚠️ %1 失败").arg(what));
  }
}
}  // namespace

void launch(QCoro::Task<> task, const QString& what) { runLogged(std::move(task), what); }

}  // namespace pellbrook
