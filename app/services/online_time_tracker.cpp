/*
 * Counts the seconds an eligible user keeps the app in the foreground and claims a daily reward
 * once 60 have gathered. Lifecycle changes and ticks both begin by syncing the scope, a Shanghai
 * day and a user, then open, flush or close the foreground session; a tick may also launch a
 * claim. The stored seconds, the attempted mark and the scope live in the preferences, while
 * foregroundStartedAt_ marks where the time not yet stored begins. Work runs between start() and
 * stop(), and a claim still waiting at stop() gives up.
 */
#include "services/online_time_tracker.h"

#include <algorithm>
#include <chrono>

#include "core/async/clock.h"
#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/areas/gold/gold_service.h"
#include "data/storage/preferences_provider.h"
#include "data/session/current_user_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// Used bare, the seconds and attempted keys hold the running counters of the current scope.
// Extended by scopedKey(), they hold the copy kept for one day and user.
const QString kSecondsKey = QStringLiteral("dailyPunchTracker.seconds");
const QString kAttemptedKey = QStringLiteral("dailyPunchTracker.attempted");
const QString kDayKeyKey = QStringLiteral("dailyPunchTracker.dayKey");
const QString kUserIdKey = QStringLiteral("dailyPunchTracker.userId");

// Stored values are cut to this ceiling of 1,073,741,824, so adding a session's seconds stays far
// from overflowing qint64.
constexpr qint64 kMaxSeconds = qint64(1) << 30;
constexpr qint64 kRewardAfterSeconds = 60;
// Ticks keep coming after a failed claim; without this wait the next one would ask the server
// again at once.
constexpr qint64 kRetryAfterMs = 15000;
// As the answer outbox does with an entry: three refusals and the server
// means it; a lost connection or a time-out is no refusal.
constexpr int kRefusalsBeforeGivingUp = 3;

QDateTime now() { return AppClock::get().now(); }

qint64 clampSeconds(qint64 seconds) { return std::clamp<qint64>(seconds, 0, kMaxSeconds); }

// Whole seconds from `since` to `until`; the part of a second is left out.
qint64 wholeSecondsBetween(const QDateTime& since, const QDateTime& until) { return since.msecsTo(until) / 1000; }

// For the seconds key, day D and user u1 this gives "dailyPunchTracker.seconds:D:u1". An empty
// user id gets a slot of its own, so the signed-out state does not mix with a user's.
QString scopedKey(const QString& key, const OnlineTimeTracker::Scope& scope) {
  const QString user = scope.userId.isEmpty() ? QStringLiteral("__anonymous__") : scope.userId;
  return key + QLatin1Char(':') + scope.dayKey + QLatin1Char(':') + user;
}

void logLine(const QString& text) { LogUtils::log(QStringLiteral("🪙 [DailyPunchTracker] ") + text); }

// The session's current user, read at each use.
class SessionRewardAccount final : public RewardAccount {
 public:
  explicit SessionRewardAccount(std::shared_ptr<state::Ref> ref) : ref_(std::move(ref)) {}
  std::optional<User> user() const override { return ref_->read(currentUserProvider)->state(); }
  QCoro::Task<> refreshGold() override {
    auto notifier = ref_->read(currentUserProvider);
    auto refresh = notifier->refreshGold();
    co_await refresh;
  }

 private:
  std::shared_ptr<state::Ref> ref_;
};

}  // namespace

const state::Provider<std::shared_ptr<RewardAccount>> rewardAccountProvider(
    [](state::Ref& ref) -> std::shared_ptr<RewardAccount> { return std::make_shared<SessionRewardAccount>(ref.shared()); },
    QStringLiteral("rewardAccountProvider"));

// A tick is just a prompt to check. Elapsed time is taken from the clock, so a late tick loses no
// seconds.
const state::Provider<std::shared_ptr<Ticker>> onlineTimeTickerProvider(
    [](state::Ref&) -> std::shared_ptr<Ticker> { return std::make_shared<TimerTicker>(std::chrono::seconds(1)); },
    QStringLiteral("onlineTimeTickerProvider"));

const state::Provider<std::shared_ptr<OnlineTimeTracker>> onlineTimeTrackerProvider(
    [](state::Ref& ref) {
      auto tracker = std::make_shared<OnlineTimeTracker>(ref.shared(), ref.watch(sharedPreferencesProvider),
                                                         ref.watch(appLifecycleProvider),
                                                         ref.watch(onlineTimeTickerProvider));
      // A weak pointer, so the callback does not keep the tracker alive; if its last owner has let
      // go, nothing is left to stop.
      ref.onDispose([weak = std::weak_ptr<OnlineTimeTracker>(tracker)] {
        if (auto kept = weak.lock()) kept->stop();
      });
      return tracker;
    },
    QStringLiteral("onlineTimeTrackerProvider"));

// The last initialiser reads the member lifecycle_ because the parameter has been moved from, so
// lifecycle_ must be declared before lastLifecycleState_.
OnlineTimeTracker::OnlineTimeTracker(std::shared_ptr<state::Ref> ref, std::shared_ptr<PreferencesStore> preferences,
                                     std::shared_ptr<AppLifecycle> lifecycle, std::shared_ptr<Ticker> ticker)
    : ref_(std::move(ref)),
      preferences_(std::move(preferences)),
      lifecycle_(std::move(lifecycle)),
      ticker_(std::move(ticker)),
      lastLifecycleState_(lifecycle_->state()) {
  // Connected once for the tracker's whole life; starting and stopping the ticker decides whether
  // ticks arrive.
  connect(ticker_.get(), &Ticker::tick, this, [this] { logFailures([this] { onTick(); }); });
}

// ---- start and stop ----

void OnlineTimeTracker::start() {
  if (started_) return;
  started_ = true;
  lifecycleConnection_ = connect(lifecycle_.get(), &AppLifecycle::stateChanged, this, [this](AppLifecycleState state) {
    logFailures([this, state] { handleLifecycleState(state); });
  });
  // The signal reports changes, so the state the app is already in has to be applied by hand;
  // otherwise a start in the foreground would count nothing until the next change.
  logFailures([this] {
    syncScopeIfNeeded();
    handleLifecycleState(lifecycle_->state());
  });
  logLine(QStringLiteral("已启动"));
}

void OnlineTimeTracker::stop() {
  if (!started_) return;
  // The flush needs foregroundStartedAt_, so it comes before the reset; the other way round the
  // seconds since the last flush would be lost.
  logFailures([this] { flushAccumulatedSeconds(); });
  ticker_->stop();
  foregroundStartedAt_.reset();
  disconnect(lifecycleConnection_);
  // A claim that is still waiting reads this flag when it resumes and then leaves the counters and
  // the account alone.
  started_ = false;
  logLine(QStringLiteral("已停止"));
}

// Runs the step at once, so a lambda may capture locals by reference. Signal handlers go through
// here because an exception must not escape into Qt's event handling.
template <class Step>
void OnlineTimeTracker::logFailures(Step&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ [DailyPunchTracker] 在线时长记录失败: ") + errorText(e));
  }
}

// ---- the foreground session ----

void OnlineTimeTracker::handleLifecycleState(AppLifecycleState state) {
  // The scope comes first, so seconds of an earlier day or user are filed there before the new
  // state opens or closes a session.
  syncScopeIfNeeded();
  lastLifecycleState_ = state;
  if (isForeground(state)) {
    startForegroundSession();
  } else {
    endForegroundSession();
  }
}

void OnlineTimeTracker::startForegroundSession() {
  // Started even for a user who is not eligible, so that a later tick can notice a sign-in or a
  // new nickname.
  ticker_->start();
  if (!eligible()) {
    foregroundStartedAt_.reset();
  } else if (!foregroundStartedAt_) {
    // Reached when no session is open. Resetting an open one on a repeated foreground state would
    // drop the time since its last flush.
    foregroundStartedAt_ = now();
  }
}

void OnlineTimeTracker::endForegroundSession() {
  flushAccumulatedSeconds();
  foregroundStartedAt_.reset();
  ticker_->stop();
}

// The ticker runs on: eligibility may come back.
void OnlineTimeTracker::pauseForegroundSession() {
  flushAccumulatedSeconds();
  foregroundStartedAt_.reset();
}

void OnlineTimeTracker::flushAccumulatedSeconds() {
  if (!foregroundStartedAt_) return;
  const QDateTime moment = now();
  const qint64 seconds = wholeSecondsBetween(*foregroundStartedAt_, moment);
  // Under one whole second the start stays where it is, so the fraction goes on counting. A clock
  // set back gives a negative span and stores nothing either.
  if (seconds <= 0) return;
  setStoredSeconds(storedSeconds() + seconds);
  // The same moment that was measured becomes the new start, so these seconds are not counted
  // again by the next flush or by liveSeconds().
  foregroundStartedAt_ = moment;
}

// Adds the open session to the stored seconds without writing anything: 40 stored and 25 running
// give 65, enough for a claim.
qint64 OnlineTimeTracker::liveSeconds() const {
  qint64 seconds = storedSeconds();
  if (foregroundStartedAt_) seconds += std::max<qint64>(0, wholeSecondsBetween(*foregroundStartedAt_, now()));
  return clampSeconds(seconds);
}

void OnlineTimeTracker::onTick() {
  syncScopeIfNeeded();
  if (!isForeground(lastLifecycleState_)) return;
  if (!eligible()) {
    pauseForegroundSession();
    return;
  }
  if (!foregroundStartedAt_) foregroundStartedAt_ = now();
  // One claim at a time; the session goes on counting while the claim waits.
  if (claiming_) return;
  // After a failure at time t, ticks launch no claim before t + 15000 ms.
  const bool retryWaitOver = AppClock::get().nowMs() - lastClaimFailureAtMs_ >= kRetryAfterMs;
  if (!attemptedToday() && retryWaitOver && liveSeconds() >= kRewardAfterSeconds) {
    launch(claimReward(), QStringLiteral("领取在线奖励"));
  }
}

// ---- the day and the user ----

void OnlineTimeTracker::syncScopeIfNeeded() {
  const Scope active = activeScope();
  const Scope stored = storedScope();
  if (active == stored) return;
  // An empty stored day means no scope was recorded yet, so there are no counters to file.
  if (!stored.dayKey.isEmpty()) {
    // The flush must come before the copy: it adds the open session to the running counter, which
    // persistScopedState() then saves. A session running across midnight thus gives its seconds up
    // to this sync to the old day.
    flushAccumulatedSeconds();
    persistScopedState(stored);
  }
  // The next foreground state or tick opens a session for the new scope, with no time carried over
  // from the old one.
  foregroundStartedAt_.reset();
  preferences_->setString(kDayKeyKey, active.dayKey);
  preferences_->setString(kUserIdKey, active.userId);
  restoreScopedState(active);
}

void OnlineTimeTracker::persistScopedState(const Scope& scope) {
  preferences_->setString(scopedKey(kSecondsKey, scope), QString::number(storedSeconds()));
  preferences_->setString(scopedKey(kAttemptedKey, scope), attemptedToday() ? QStringLiteral("1") : QStringLiteral("0"));
}

// A scope without a saved copy begins with 0 seconds and not attempted. When user A returns on the
// same day after user B, A's saved seconds and mark come back.
void OnlineTimeTracker::restoreScopedState(const Scope& scope) {
  preferences_->setString(kSecondsKey,
                          preferences_->getString(scopedKey(kSecondsKey, scope)).value_or(QStringLiteral("0")));
  setAttemptedToday(preferences_->getString(scopedKey(kAttemptedKey, scope)) == QStringLiteral("1"));
}

OnlineTimeTracker::Scope OnlineTimeTracker::activeScope() const {
  const std::optional<User> signedIn = user();
  return Scope{shanghaiDayKey(now()), signedIn ? signedIn->id : QString()};
}

OnlineTimeTracker::Scope OnlineTimeTracker::storedScope() const {
  return Scope{preferences_->getString(kDayKeyKey).value_or(QString()),
               preferences_->getString(kUserIdKey).value_or(QString())};
}

std::optional<User> OnlineTimeTracker::user() const { return ref_->read(rewardAccountProvider)->user(); }

bool OnlineTimeTracker::eligible() const {
  const std::optional<User> signedIn = user();
  // A nickname made of blanks counts as none.
  return signedIn && !signedIn->nickname.trimmed().isEmpty();
}

// ---- the counters ----

qint64 OnlineTimeTracker::storedSeconds() const {
  bool isInteger = false;
  const qint64 seconds = preferences_->getString(kSecondsKey).value_or(QString()).toLongLong(&isInteger);
  // Missing or unreadable text such as "12x" counts as 0, and "-5" is raised to 0.
  return isInteger ? clampSeconds(seconds) : 0;
}

void OnlineTimeTracker::setStoredSeconds(qint64 seconds) {
  preferences_->setString(kSecondsKey, QString::number(clampSeconds(seconds)));
}

bool OnlineTimeTracker::attemptedToday() const {
  return preferences_->getString(kAttemptedKey) == QStringLiteral("1");
}

void OnlineTimeTracker::setAttemptedToday(bool attempted) {
  preferences_->setString(kAttemptedKey, attempted ? QStringLiteral("1") : QStringLiteral("0"));
}

void OnlineTimeTracker::setAttemptedForScope(const Scope& scope) {
  // The mark goes to the claim's own scope in any case. The running mark follows if that scope is
  // still current; otherwise another day or user would be shown as having tried.
  preferences_->setString(scopedKey(kAttemptedKey, scope), QStringLiteral("1"));
  if (isCurrentScope(scope)) setAttemptedToday(true);
}

// ---- the claim ----

QCoro::Task<> OnlineTimeTracker::claimReward() {
  if (claiming_) co_return;
  auto alive = guardOf(this);
  // The claim keeps to the scope it began in, whatever changes meanwhile.
  const Scope scope = activeScope();
  // Set before the first wait, so ticks arriving meanwhile do not launch a second claim.
  claiming_ = true;
  // claimSteps() sets this once the server has answered the claim, so a later failure while
  // refreshing the gold is not taken for a refusal.
  bool asked = false;
  // The catch just records the failure; it is handled below, after the checks that the tracker
  // still exists and is started.
  std::optional<QString> failure;
  bool refused = false;
  try {
    auto steps = claimSteps(scope, asked);
    co_await steps;
  } catch (const std::exception& e) {
    failure = errorText(e);
    // A readable no from the server (a refusal, a reply of the wrong form).
    refused = !asked && dynamic_cast<const ServiceError*>(&e) != nullptr;
  }
  if (!alive) co_return;
  if (started_) {
    logFailures([&] {
      if (failure) {
        lastClaimFailureAtMs_ = AppClock::get().nowMs();
        LogUtils::log(QStringLiteral("❌ [DailyPunchTracker] 领取在线奖励失败: ") + *failure);
        if (refused) countRefusal(scope);
      }
      resumeAfterClaim(scope);
    });
  }
  // Cleared even after stop(), so a tracker started again can claim.
  claiming_ = false;
}

// `asked` refers to a local of claimReward(), whose frame waits for this task and so outlives it.
QCoro::Task<> OnlineTimeTracker::claimSteps(Scope scope, bool& asked) {
  auto alive = guardOf(this);
  // Moves the running seconds into the stored counter, which the next line tests. The tick judged
  // by liveSeconds(), so without this flush 40 stored and 25 running would fall short of 60.
  flushAccumulatedSeconds();
  if (storedSeconds() < kRewardAfterSeconds || attemptedToday() || !eligible()) co_return;
  auto service = ref_->read(goldServiceProvider);
  auto call = service->addForDailyPunch();
  const GoldRewardResult result = co_await call;
  // Stopped meanwhile: the container that holds the account may be gone.
  if (!alive || !started_) co_return;
  asked = true;
  // Tried whatever the answer: a reward already given is no reason to ask again.
  setAttemptedForScope(scope);
  // If the day or user changed during the call, the account now current is not the one that
  // claimed, so it is neither refreshed nor told of a reward.
  if (!result.awarded || !isCurrentScope(scope)) co_return;
  auto account = ref_->read(rewardAccountProvider);
  auto refresh = account->refreshGold();
  co_await refresh;
  logLine(QStringLiteral("今日在线奖励已到账"));
  // Checked anew because the refresh was another wait. `alive` comes first, since the other two
  // conditions use this object.
  if (alive && started_ && isCurrentScope(scope)) emit rewardArrived();
}

void OnlineTimeTracker::countRefusal(const Scope& scope) {
  // Refusals belong to one day and user, so a different scope begins again at 0. Failures of other
  // kinds neither add to the count nor reset it.
  if (refusalScope_ != scope) {
    refusalScope_ = scope;
    refusals_ = 0;
  }
  // The first and second refusals return here. The third marks the scope as attempted, which keeps
  // onTick() from claiming again that day.
  if (++refusals_ < kRefusalsBeforeGivingUp) return;
  setAttemptedForScope(scope);
  logLine(QStringLiteral("在线奖励已被拒绝 %1 次，今日不再领取").arg(refusals_));
}

// After a failure that allows another try, an open session is left as it is, so the time spent
// waiting for the server still counts.
void OnlineTimeTracker::resumeAfterClaim(const Scope& scope) {
  const bool runsOn =
      isCurrentScope(scope) && isForeground(lastLifecycleState_) && eligible() && !attemptedToday();
  if (!runsOn) {
    foregroundStartedAt_.reset();
  } else if (!foregroundStartedAt_) {
    foregroundStartedAt_ = now();
  }
}

}  // namespace pellbrook
