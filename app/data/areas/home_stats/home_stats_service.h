#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/json/json_fwd.h"
#include "core/state/provider.h"

namespace pellbrook {

class StatsApiService;

// The countdown's console lines start so.
inline const QString kCountdownDebug = QStringLiteral("🔍 [倒计时调试] ");
inline const QString kCountdownFailed = QStringLiteral("❌ [倒计时调试] ");

// A count or a number of days as an int: below 0 is 0, beyond an int's range
// its largest value.
int clampedCount(qint64 count);
// The done count of a "/v1/answers/stats/home" reply: `data.doneCount` when the
// server said yes (0 when it is null), 0 for a refusal. A value that is not an
// integer throws JsonFieldError.
int readDoneCount(const Json& reply);
// A countdown value as the server or the cache gives it: an integer as it is,
// a decimal text parsed (0 when it does not parse), anything else 0; never
// negative.
int countdownDaysOf(const Json& value);
int countdownDaysOfText(const QString& text);

// The home tab's figures that come from the server.
class HomeStatsService {
 public:
  // The start-up data reply body (a failed request throws).
  using StartupReply = std::function<QCoro::Task<Json>()>;

  HomeStatsService(std::shared_ptr<StatsApiService> stats, StartupReply startupReply)
      : stats_(std::move(stats)), startupReply_(std::move(startupReply)) {}

  // How many of the subject's questions the signed-in user has done
  // (readDoneCount). A failed request throws.
  QCoro::Task<int> doneCount(QString subjectId);
  // The exam countdown of the start-up data (its `djsDay`, read by
  // countdownDaysOf); none when the server refused (a refusal says nothing
  // about the date) or sent none. A failed request, or a reply that cannot
  // be read, throws.
  QCoro::Task<std::optional<int>> serverCountdownDays();

 private:
  std::shared_ptr<StatsApiService> stats_;
  StartupReply startupReply_;
};

// Over the shared client's statistics endpoint and the start-up data the
// server configuration fetched (serverConfigProvider).
extern const state::Provider<std::shared_ptr<HomeStatsService>> homeStatsServiceProvider;

}  // namespace pellbrook
