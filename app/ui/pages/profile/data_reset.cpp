/*
 * Counts the data a reset would remove, formats the counts for display, and carries out the reset.
 * Statistics come from the local service first and the server second, and a side that fails still
 * leaves the other side's counts in the result. The reset runs the other way round, server before
 * local records, and reports through ResetOutcome how far it got. Exceptions derived from
 * std::exception become log entries plus fallback values or outcomes.
 */
#include "ui/pages/profile/data_reset.h"

#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "core/state/container.h"
#include "data/api/reply_reading.h"
#include "data/api/services/api_service.h"
#include "data/providers/data_service_providers.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

struct OnlineCount {
  const char* label;
  const char* key;
};

// The row order is the order of the online lines; key is the field read from the reply and label
// the text shown for it.
constexpr OnlineCount kOnlineCounts[] = {
    {"答题记录（在线）", "answerCount"},
    {"考试记录（在线）", "examCount"},
    {"笔记（在线）", "commentCount"},
    {"收藏（在线）", "favoriteCount"},
};

}  // namespace

QString resetStatisticLine(const ResetCount& entry) {
  // A count of 0 reads "0 条"; only a missing count reads "未知". The two-string arg() fills both
  // places in one pass, so a "%2" inside a label would stay as it is.
  return QStringLiteral("• %1: %2").arg(entry.label, entry.count ? QStringLiteral("%1 条").arg(*entry.count)
                                                                  : QStringLiteral("未知"));
}

QStringList resetStatisticLines(const ResetStatistics& statistics) {
  QStringList lines;
  for (const auto& entry : statistics) lines << resetStatisticLine(entry);
  return lines;
}

ResetStatistics onlineStatisticsFrom(const Json& reply) {
  ResetStatistics out;
  const bool yes = succeeded(reply);
  const Json data = replyData(reply);
  for (const auto& c : kOnlineCounts) {
    std::optional<qint64> count;
    if (yes) {
      try {
        // A fraction is cut toward zero, so 12.9 counts as 12. A JsonFieldError is caught inside
        // the loop, so one bad field does not stop the rows after it.
        if (const auto n = strictReal(data, c.key)) count = static_cast<qint64>(*n);
      } catch (const JsonFieldError&) {
        LogUtils::log(QStringLiteral("加载在线统计失败: %1 不是数字").arg(QString::fromLatin1(c.key)));
      }
    }
    out.push_back({QString::fromUtf8(c.label), count});
  }
  if (!yes) LogUtils::log(QStringLiteral("加载在线统计失败: ") + serverMessage(reply, QStringLiteral("服务器未返回统计")));
  return out;
}

QCoro::Task<ResetStatistics> loadResetStatistics(std::shared_ptr<state::Container> container) {
  ResetStatistics result;
  try {
    auto opening = state::awaitFuture(*container, dataResetServiceProvider);
    auto service = co_await opening;
    auto counting = service->getResetStatistics();
    result = co_await counting;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("加载统计数据失败: ") + errorText(e));
    result = DataResetService::uncountedStatistics();
  }
  // Stays default-constructed when the request throws. It still goes through onlineStatisticsFrom
  // below, so the online rows are appended in that case as well.
  Json reply;
  try {
    auto api = container->read(userApiServiceProvider);
    auto asking = api->getDataStats();
    reply = (co_await asking).data;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("加载在线统计失败: ") + errorText(e));
  }
  for (auto& entry : onlineStatisticsFrom(reply)) result.push_back(std::move(entry));
  co_return result;
}

QCoro::Task<ResetOutcome> resetUserData(std::shared_ptr<state::Container> container) {
  const QString failed = QStringLiteral("重置失败: ");
  try {
    auto api = container->read(userApiServiceProvider);
    auto asking = api->resetData();
    const Json reply = (co_await asking).data;
    // Returning here, before the local service is even opened, is what keeps the local records
    // when the server refuses.
    if (!succeeded(reply)) {
      const QString why = serverMessage(reply, QStringLiteral("服务器未能重置数据"));
      LogUtils::log(QStringLiteral("服务器拒绝重置数据: ") + why);
      co_return ResetOutcome{ResetOutcome::Kind::Refused, failed + friendlyErrorMessage(why)};
    }
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("重置服务器数据失败: ") + errorText(e));
    co_return ResetOutcome{ResetOutcome::Kind::Refused, failed + friendlyErrorMessage(e)};
  }
  try {
    auto opening = state::awaitFuture(*container, dataResetServiceProvider);
    auto service = co_await opening;
    auto clearing = service->resetAllData();
    co_await clearing;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("清除本机记录失败: ") + errorText(e));
    // The server has already agreed at this point, so this failure needs its own kind: Refused
    // would tell the user that nothing was removed.
    co_return ResetOutcome{ResetOutcome::Kind::LocalFailed,
                           QStringLiteral("线上数据已重置，但本机的答题、考试记录和草稿纸未能清除: ") +
                               friendlyErrorMessage(e)};
  }
  co_return ResetOutcome{ResetOutcome::Kind::Done, QStringLiteral("数据已重置，正在刷新应用...")};
}

}  // namespace pellbrook
