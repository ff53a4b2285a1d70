/*
 * Gathers the counts shown before a data reset and carries out the reset itself. Both functions
 * work through two sources, the local reset service and the server's profile service, and handle
 * the failures of each separately. Counting goes local first, while resetting goes server first so
 * that a refusal leaves the local records alone.
 */
#include "data/areas/profile/data_reset.h"

#include "core/errors/app_error.h"
#include "core/state/container.h"
#include "data/storage/data_service_providers.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

QCoro::Task<ResetStatistics> loadResetStatistics(std::shared_ptr<state::Container> container) {
  ResetStatistics result;
  try {
    auto opening = state::awaitFuture(*container, dataResetServiceProvider);
    auto service = co_await opening;
    auto counting = service->getResetStatistics();
    result = co_await counting;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("加载统计数据失败: ") + errorText(e));
    // Drops whatever was read and substitutes lines without counts, so the online lines below are
    // still added after local ones.
    result = DataResetService::uncountedStatistics();
  }
  auto profile = container->read(profileServiceProvider);
  // Needs no try of its own, since onlineStatistics catches a failed request and returns lines
  // without counts.
  auto counting = profile->onlineStatistics();
  ResetStatistics online = co_await counting;
  for (auto& entry : online) result.push_back(std::move(entry));
  co_return result;
}

QCoro::Task<ResetOutcome> resetUserData(std::shared_ptr<state::Container> container) {
  const QString failed = QStringLiteral("重置失败: ");
  try {
    auto profile = container->read(profileServiceProvider);
    auto resetting = profile->resetServerData();
    co_await resetting;
  } catch (const ServiceError& refusal) {  // the server said no (the transport fails with errors of its own)
    LogUtils::log(QStringLiteral("服务器拒绝重置数据: ") + refusal.message());
    co_return ResetOutcome{ResetOutcome::Kind::Refused, failed + friendlyErrorMessage(refusal.message())};
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("重置服务器数据失败: ") + errorText(e));
    co_return ResetOutcome{ResetOutcome::Kind::Refused, failed + friendlyErrorMessage(e)};
  }
  try {
    // From here on the server's data is already gone, so a failure must be reported as LocalFailed
    // and not as Refused.
    auto opening = state::awaitFuture(*container, dataResetServiceProvider);
    auto service = co_await opening;
    auto clearing = service->resetAllData();
    co_await clearing;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("清除本机记录失败: ") + errorText(e));
    co_return ResetOutcome{ResetOutcome::Kind::LocalFailed,
                           QStringLiteral("线上数据已重置，但本机的答题、考试记录和草稿纸未能清除: ") +
                               friendlyErrorMessage(e)};
  }
  co_return ResetOutcome{ResetOutcome::Kind::Done, QStringLiteral("数据已重置，正在刷新应用...")};
}

}  // namespace pellbrook
