/*
 * Settles a daily check-in in three steps: local checks, then the exam record, then the service
 * call that completes it. completeDailyPractice throws a StateError holding the text to show,
 * while completeDailyPracticeIfNeeded wraps it and turns refusals and exceptions into an empty
 * result. Both run the same validation, so the inner method does not depend on its caller having
 * checked first.
 */
#include "data/areas/practice/practice_session.h"

#include "core/async/guard.h"
#include "core/errors/state_error.h"
#include "data/areas/daily_practice/daily_practice_service.h"
#include "data/areas/practice/practice_session_internal.h"
#include "utils/log_utils.h"

// Finishing a daily check-in set on the server.

namespace pellbrook {

using namespace session_internal;

std::optional<QString> PracticeSession::validateDailyPracticeCompletion() const {
  if (state_.action != kDaily) return QStringLiteral("当前不是每日打卡");
  if (state_.questions.isEmpty()) return QStringLiteral("暂无题目，无法完成每日打卡");
  if (!dailyPracticeId_ || dailyPracticeId_->isEmpty()) return QStringLiteral("每日打卡状态缺失，请返回工作区后重试");
  if (!examId_ || examId_->isEmpty()) return QStringLiteral("每日打卡状态缺失，请返回工作区后重试");
  for (const auto& q : state_.questions) {
    if (!q.isAnswered) return QStringLiteral("还有未完成的题目，请先完成全部作答");
  }
  return std::nullopt;
}

QCoro::Task<std::optional<DailyPracticeCompletion>> PracticeSession::completeDailyPracticeIfNeeded() {
  auto alive = guardOf(this);
  // A failed check ends quietly here: nothing is logged or published, unlike a failure of the
  // settlement below.
  if (validateDailyPracticeCompletion()) co_return std::nullopt;
  try {
    auto completing = completeDailyPractice();
    DailyPracticeCompletion completion = co_await completing;
    co_return completion;
  } catch (const std::exception& e) {
    const auto* state = dynamic_cast<const StateError*>(&e);
    const QString message = state ? state->message() : failureText(e);
    LogUtils::log(QStringLiteral("每日打卡结算失败: ") + message);
    // The session may have been destroyed during the await, so publish and state_ are touched only
    // while the guard still holds.
    if (alive) publish(state_.copyWith({.error = message}));
    co_return std::nullopt;
  }
}

QCoro::Task<DailyPracticeCompletion> PracticeSession::completeDailyPractice() {
  auto alive = guardOf(this);
  if (auto refusal = validateDailyPracticeCompletion()) throw StateError(*refusal);
  auto ensuring = ensureExamRecordReady();
  co_await ensuring;
  // The lines below read ref_ and both ids from this object, which must therefore still exist
  // after the suspension.
  if (!alive) throw StateError(QStringLiteral("练习已关闭"));
  auto daily = ref_->container().read(dailyPracticeServiceProvider);
  auto completing = daily->complete(*dailyPracticeId_, *examId_);
  DailyPracticeCompletion completion = co_await completing;
  // The service can return normally with completed unset; throwing here keeps such a result from
  // reaching callers as a finished check-in.
  if (!completion.completed) throw StateError(QStringLiteral("还有题目未完成，请检查最后一题是否已成功保存"));
  co_return completion;
}

}  // namespace pellbrook
