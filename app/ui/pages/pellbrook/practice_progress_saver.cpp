/*
 * Sends progress one request at a time and merges saves that arrive meanwhile: if saves 2 and 3
 * come during 1, only 3's progress is sent next.
 */
#include "ui/pages/pellbrook/practice_progress_saver.h"

#include <QCoro/QCoroSignal>

#include "core/errors/app_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

QCoro::Task<> PracticeProgressSaver::save(std::shared_ptr<PracticeProgressSaver> self, QString progress) {
  self->latest_ = std::move(progress);
  const quint64 wanted = ++self->wanted_;
  if (self->sending_) {
    while (self->saved_ < wanted) co_await qCoro(self.get(), &PracticeProgressSaver::runEnded);
    co_return;
  }
  self->sending_ = true;
  while (self->saved_ < self->wanted_) {
    const quint64 covered = self->wanted_;
    try {
      co_await self->send_(self->latest_);
    } catch (const std::exception& e) {
      LogUtils::log(QStringLiteral("⚠️ 保存进度失败: ") + errorText(e));
    }
    // Advanced after a failure too, so waiting callers are released and the failed save is not
    // repeated.
    self->saved_ = covered;
  }
  self->sending_ = false;
  emit self->runEnded();
}

}  // namespace pellbrook
