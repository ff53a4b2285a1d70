#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"

namespace pellbrook {

// Saves a practice record's position one save at a time, each carrying the
// newest position: two saves on the wire at once could land in either order
// and leave the server a question behind. Saves asked for while one is on its
// way are covered by the next send. The saver outlives the practice screen, so
// the position of a set the user just left still goes out.
class PracticeProgressSaver : public QObject {
  Q_OBJECT
 public:
  using Send = std::function<QCoro::Task<>(QString progress)>;
  explicit PracticeProgressSaver(Send send) : send_(std::move(send)) {}

  // Ends once a send that carried `progress`, or a newer position, has ended.
  // A failed send is logged, never thrown: the next save carries it again.
  static QCoro::Task<> save(std::shared_ptr<PracticeProgressSaver> self, QString progress);
  // Ends once no save is on its way.
  static QCoro::Task<> settled(std::shared_ptr<PracticeProgressSaver> self);

  bool idle() const { return !sending_; }

 signals:
  void runEnded();

 private:
  Send send_;
  QString latest_;
  quint64 wanted_ = 0;
  quint64 saved_ = 0;
  bool sending_ = false;
};

// One position saver per practice record for the whole run, so that a screen
// reopening a record can wait for the position its last screen was still
// sending; reading the record first would put the user back a question.
class PracticeProgressSavers {
 public:
  // The record's saver; `send` makes it when the record has none yet.
  std::shared_ptr<PracticeProgressSaver> forRecord(const QString& examId, const PracticeProgressSaver::Send& send);
  // Ends once no position of the record is on its way.
  QCoro::Task<> settled(QString examId);

 private:
  std::map<QString, std::shared_ptr<PracticeProgressSaver>> savers_;
};

extern const state::Provider<std::shared_ptr<PracticeProgressSavers>> practiceProgressSaversProvider;

}  // namespace pellbrook
