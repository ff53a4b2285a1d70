#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/areas/home_stats/home_stats_service.h"

namespace pellbrook {

// The home tab's four figures for the current subject. Zero counts and no
// countdown stand for nothing known.
struct HomeStats {
  int doneCount = 0;
  int totalCount = 0;
  int unreadCount = 0;
  std::optional<int> countdownDays;  // none: neither the server nor the cache told it
  bool operator==(const HomeStats&) const = default;
};

// The figures that need the server.
struct OnlineStats {
  int doneCount = 0;
  int unreadCount = 0;
  bool operator==(const OnlineStats&) const = default;
};

// The figures that work offline (the countdown falls back to its cached value).
struct OfflineStats {
  int totalCount = 0;
  std::optional<int> countdownDays;
  bool operator==(const OfflineStats&) const = default;
};

// Key-value entries of the user database.
inline const QString kFilterOldQuestionsKey = QStringLiteral("filterOldQuestions");
inline const QString kCountdownCacheKey = QStringLiteral("djsDay");

// The stored filter flag: on only for exactly "1" or "true".
bool filterFlagOn(const QString& stored);

// Each recomputes when its sources change or it is invalidated.
extern const state::FutureProvider<HomeStats> homeStatsProvider;
extern const state::FutureProvider<OnlineStats> onlineStatsProvider;
extern const state::FutureProvider<OfflineStats> offlineStatsProvider;
// Whether outdated questions (neither chapter nor knowledge point) are left out
// of the local count. Any failure reads as off.
extern const state::FutureProvider<bool> filterOldQuestionsProvider;

// Makes every home figure fresh: the unread count is dropped, and with it the
// figures that count it (home, online), then the offline ones, whose
// countdown reads the start-up data fetched again; each is computed again
// once, at its next read, at once for whatever is on screen. Called by the
// filter switch.
void invalidateHomeStats(state::Container& container);

// Makes the home figures that count the user's answers (the done count)
// fresh, once each, after answers were given (a practice set was left, a mock
// exam handed in). The unread count and the start-up data did not change:
// the figures computed again take them as they are, with no request.
void invalidateHomeAnswerCounts(state::Container& container);

// The old-question filter switch. Its state is idle, busy or failed (with the
// error); it starts idle.
class FilterOldQuestionsNotifier : public QObject {
  Q_OBJECT
 public:
  enum class Status { Idle, Busy, Failed };

  explicit FilterOldQuestionsNotifier(std::shared_ptr<state::Ref> ref) : ref_(std::move(ref)) {}

  Status status() const { return status_; }
  const std::exception_ptr& error() const { return error_; }

  // Stores the flag, then makes the figures follow it. Never throws: a
  // failure (the flag not stored included) lands in the state.
  QCoro::Task<> toggle(bool value);

 signals:
  void changed();

 private:
  void setStatus(Status status, std::exception_ptr error = nullptr);

  std::shared_ptr<state::Ref> ref_;
  Status status_ = Status::Idle;
  std::exception_ptr error_;
};

extern const state::NotifierProvider<FilterOldQuestionsNotifier> filterOldQuestionsNotifierProvider;

}  // namespace pellbrook
