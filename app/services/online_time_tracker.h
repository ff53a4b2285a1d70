#pragma once

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/async/ticker.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/preferences_store.h"
#include "core/state/provider.h"
#include "data/models/user_model.h"

namespace pellbrook {

// The account the online reward goes to: who is signed in, and the refresh of
// their gold balance once a reward arrived. The app's follows the session's
// current user; tests put a settable one in its place.
class RewardAccount {
 public:
  virtual ~RewardAccount() = default;
  // None when nobody is signed in.
  virtual std::optional<User> user() const = 0;
  virtual QCoro::Task<> refreshGold() = 0;
};

extern const state::Provider<std::shared_ptr<RewardAccount>> rewardAccountProvider;
// The tracker's one-second ticker on the UI thread.
extern const state::Provider<std::shared_ptr<Ticker>> onlineTimeTickerProvider;

// Counts the time the app spends in the foreground per Shanghai day and user,
// and once a day's count reaches a minute claims that day's online reward of
// gold, at most once per day and user. The counters live in the preferences,
// so a restart on the same day goes on from them; a new day or another user
// first saves the old counters under keys of their own and loads the new
// ones. The count is written only when something changes (the app's state,
// eligibility, the day or user, a claim, a stop), never on an ordinary tick.
// Log lines keep the tag "[DailyPunchTracker]".
//
// The app root starts it once the privacy agreement is accepted and stops it
// when the root goes away.
class OnlineTimeTracker : public QObject {
  Q_OBJECT
 public:
  // Whose count and for which day: a day key and a user id ("" signed out).
  struct Scope {
    QString dayKey;
    QString userId;
    bool operator==(const Scope&) const = default;
  };

  // Reads the account and the gold service through `ref` at each use.
  OnlineTimeTracker(std::shared_ptr<state::Ref> ref, std::shared_ptr<PreferencesStore> preferences,
                    std::shared_ptr<AppLifecycle> lifecycle, std::shared_ptr<Ticker> ticker);

  // A second start while started does nothing; so does a stop while stopped.
  void start();
  // Stops counting and keeps what was counted.
  void stop();
  bool started() const { return started_; }
  bool claiming() const { return claiming_; }
  // The current scope's seconds with the running session's whole seconds.
  qint64 liveSeconds() const;

  // What the user is told when the day's reward arrived.
  static inline const QString kRewardArrivedText = QStringLiteral("今日在线满 1 分钟，奖励 10 金币已到账");

 signals:
  // The day's reward was given to the current user and their balance read again.
  void rewardArrived();

 private:
  void handleLifecycleState(AppLifecycleState state);
  void onTick();
  QCoro::Task<> claimReward();
  // The awaited part of a claim; `asked` turns true once the server's answer
  // is in, so that a failure after it is no refusal.
  QCoro::Task<> claimSteps(Scope scope, bool& asked);
  void countRefusal(const Scope& scope);
  // After a claim: the session runs on only where it still may.
  void resumeAfterClaim(const Scope& scope);

  void startForegroundSession();
  void endForegroundSession();
  void pauseForegroundSession();
  void flushAccumulatedSeconds();
  void syncScopeIfNeeded();

  qint64 storedSeconds() const;
  void setStoredSeconds(qint64 seconds);
  bool attemptedToday() const;
  void setAttemptedToday(bool attempted);
  void setAttemptedForScope(const Scope& scope);
  std::optional<User> user() const;
  bool eligible() const;
  Scope activeScope() const;
  Scope storedScope() const;
  bool isCurrentScope(const Scope& scope) const { return scope == storedScope(); }
  void persistScopedState(const Scope& scope);
  void restoreScopedState(const Scope& scope);
  // Runs one reaction to a tick or a state change; a failure (the preferences
  // cannot be written) is logged, never thrown into the event loop.
  template <class Step>
  void logFailures(Step&& step);

  std::shared_ptr<state::Ref> ref_;
  std::shared_ptr<PreferencesStore> preferences_;
  std::shared_ptr<AppLifecycle> lifecycle_;
  std::shared_ptr<Ticker> ticker_;
  QMetaObject::Connection lifecycleConnection_;
  AppLifecycleState lastLifecycleState_;
  std::optional<QDateTime> foregroundStartedAt_;
  bool started_ = false;
  bool claiming_ = false;
  qint64 lastClaimFailureAtMs_ = 0;
  // The server's refusals within one scope; the third one ends the day's tries.
  Scope refusalScope_;
  int refusals_ = 0;
};

extern const state::Provider<std::shared_ptr<OnlineTimeTracker>> onlineTimeTrackerProvider;

}  // namespace pellbrook
