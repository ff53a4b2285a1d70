/*
 * Runs saves as one loop steered by two counters. Each save overwrites latest_ and takes the next
 * number from wanted_; the caller that finds no loop running sends until saved_ catches up, and
 * the others wait for runEnded. PracticeProgressSavers keeps one such saver per record id.
 */
#include "data/areas/attempts/practice_progress_saver.h"

#include <QCoro/QCoroSignal>

#include "core/errors/app_error.h"
#include "data/storage/storage_service.h"
#include "utils/log_utils.h"

namespace pellbrook {

QCoro::Task<QString> PracticeProgressSaver::currentOwner() {
  if (!owner_) co_return QString();
  auto asking = owner_();
  QString id = co_await asking;
  co_return id;
}

// The coroutine holds its own shared pointer, so the saver survives each suspension even after the
// map has dropped it.
QCoro::Task<> PracticeProgressSaver::save(std::shared_ptr<PracticeProgressSaver> self, QString progress) {
  auto asking = self->currentOwner();
  QString owner = co_await asking;
  self->latest_ = {std::move(progress), std::move(owner)};
  const quint64 wanted = ++self->wanted_;
  if (self->sending_) {
    while (self->saved_ < wanted) co_await qCoro(self.get(), &PracticeProgressSaver::runEnded);
    co_return;
  }
  // Nothing suspends between storing the position and this line, so on one thread two callers
  // cannot both start a loop.
  self->sending_ = true;
  while (self->saved_ < self->wanted_) {
    // Number and position are taken together before any wait. If saves 2 and 3 arrive while 1 is
    // being sent, saved_ becomes 1, the next round sends position 3, and 2 is covered by it.
    const quint64 covered = self->wanted_;
    const Position position = self->latest_;
    try {
      auto checking = self->currentOwner();
      const QString signedIn = co_await checking;
      if (signedIn == position.owner) {
        auto sending = self->send_(position.progress);
        co_await sending;
      } else {
        LogUtils::log(QStringLiteral("⚠️ 进度未保存：登录用户已变更"));
      }
    } catch (const std::exception& e) {
      LogUtils::log(QStringLiteral("⚠️ 保存进度失败: ") + errorText(e));
    }
    // Set after a failed or dropped send too, otherwise the loop would repeat the same position
    // without end.
    self->saved_ = covered;
  }
  // Cleared before the signal, so that waiters resumed by it find the saver idle.
  self->sending_ = false;
  emit self->runEnded();
}

QCoro::Task<> PracticeProgressSaver::settled(std::shared_ptr<PracticeProgressSaver> self) {
  while (self->sending_) co_await qCoro(self.get(), &PracticeProgressSaver::runEnded);
}

std::shared_ptr<PracticeProgressSaver> PracticeProgressSavers::forRecord(const QString& examId,
                                                                        const PracticeProgressSaver::Send& send) {
  // The lookup inserts a null entry for a new id. The sweep below skips that id, so idle() is not
  // called on null, and erasing other map entries leaves this reference valid.
  auto& saver = savers_[examId];
  if (!saver) {
    // Savers of other records that have nothing on the way are not needed any more.
    std::erase_if(savers_, [&](const auto& entry) { return entry.first != examId && entry.second->idle(); });
    saver = std::make_shared<PracticeProgressSaver>(send, owner_);
  }
  return saver;
}

QCoro::Task<> PracticeProgressSavers::settled(QString examId) {
  const auto found = savers_.find(examId);
  if (found == savers_.end()) co_return;
  auto settling = PracticeProgressSaver::settled(found->second);
  co_await settling;
}

const state::Provider<std::shared_ptr<PracticeProgressSavers>> practiceProgressSaversProvider(
    [](state::Ref&) { return std::make_shared<PracticeProgressSavers>(&StorageService::loadUserId); },
    QStringLiteral("practiceProgressSaversProvider"));

}  // namespace pellbrook
