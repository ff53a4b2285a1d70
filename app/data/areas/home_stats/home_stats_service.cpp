/*
 * Fetches the done count and the exam countdown and turns loosely typed values into non-negative
 * ints. The done count comes from the statistics endpoint, the countdown from the start-up reply,
 * which the provider supplies as a function called on demand. A refused or missing countdown gives
 * none, while an unreadable reply throws; the caller needs that difference to choose between 0 and
 * the cached value.
 */
#include "data/areas/home_stats/home_stats_service.h"

#include <limits>
#include <stdexcept>

#include "core/json/json_fields.h"
#include "data/api/reply_reading.h"
#include "data/areas/attempts/stats_api_service.h"
#include "data/areas/catalogue/init_api_service.h"
#include "data/areas/app_config/server_config_providers.h"
#include "utils/log_utils.h"

namespace pellbrook {
int clampedCount(qint64 count) {
  if (count < 0) return 0;
  return count > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(count);
}

int readDoneCount(const Json& reply) {
  // A refusal yields no data, so a null Json stands in and the lookup finds no count.
  const auto done = strictInteger(dataWhenSucceeded(reply).value_or(Json()), "doneCount");
  return done ? clampedCount(*done) : 0;
}

int countdownDaysOfText(const QString& text) {
  bool ok = false;
  // Blanks around the number are dropped first: " 12 " gives 12, "-3" is clamped to 0, and "12.5"
  // does not parse and gives 0.
  const qint64 days = text.trimmed().toLongLong(&ok, 10);
  return ok ? clampedCount(days) : 0;
}

int countdownDaysOf(const Json& value) {
  // Tested first because unsigned values also count as integers: one beyond the qint64 range would
  // turn negative there and end as 0.
  if (value.is_number_unsigned()) {
    const std::uint64_t days = value.get<std::uint64_t>();
    return days > std::uint64_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(days);
  }
  if (value.is_number_integer()) return clampedCount(value.get<qint64>());
  if (value.is_string()) return countdownDaysOfText(toQString(value.get<std::string>()));
  return 0;
}

QCoro::Task<int> HomeStatsService::doneCount(QString subjectId) {
  auto request = stats_->getHomeStats(subjectId);
  const ApiResponse reply = co_await request;
  co_return readDoneCount(reply.data);
}

QCoro::Task<std::optional<int>> HomeStatsService::serverCountdownDays() {
  LogUtils::log(kCountdownDebug + QStringLiteral("调用服务端 API: ") + InitApiService::initDataPath());
  auto request = startupReply_();
  const Json body = co_await request;
  LogUtils::log(kCountdownDebug + QStringLiteral("API 响应: ") + toQString(body.dump()));
  const std::optional<bool> said = statedSuccess(body);
  // An empty optional does not equal false, so only a stated refusal returns here.
  if (said == false) {
    LogUtils::log(kCountdownFailed + QStringLiteral("API 调用失败: ") + serverMessage(body, QStringLiteral("null")));
    co_return std::nullopt;
  }
  // A reply that cannot be read says as little as no connection: the cache answers.
  if (!said) throw std::runtime_error("the init data reply cannot be read");
  const Json* value = presentField(body, "djsDay");
  LogUtils::log(kCountdownDebug + QStringLiteral("服务端返回的 djsDay: ") +
                (value ? textForm(*value) : QStringLiteral("null")) + QStringLiteral(" (类型: ") +
                QString::fromUtf8(value ? value->type_name() : "null") + QStringLiteral(")"));
  // None goes back instead of 0, so that the caller can show 0 without writing it to the cache.
  if (!value) {
    LogUtils::log(kCountdownDebug + QStringLiteral("djsDay 为空，返回 0"));
    co_return std::nullopt;
  }
  const int days = countdownDaysOf(*value);
  LogUtils::log(kCountdownDebug + QStringLiteral("最终倒计时天数: ") + QString::number(days));
  co_return days;
}

const state::Provider<std::shared_ptr<HomeStatsService>> homeStatsServiceProvider(
    [](state::Ref& ref) {
      // Read when the countdown is asked for: the configuration is fetched then.
      auto startupReply = [ref = ref.shared()] { return ref->read(serverConfigProvider)->latestReply(); };
      return std::make_shared<HomeStatsService>(ref.watch(statsApiServiceProvider), std::move(startupReply));
    },
    QStringLiteral("homeStatsServiceProvider"));

}  // namespace pellbrook
