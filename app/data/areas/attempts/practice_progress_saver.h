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
//
// A position carries the user signed in when it was saved and goes out only
// while that user still is, never under another account's credentials.
class PracticeProgressSaver : public QObject {
  Q_OBJECT
 public:
  using Send = std::function<QCoro::Task<>(QString progress)>;
  // The id of the signed-in user ("" when nobody is); none given: always "".
  using Owner = std::function<QCoro::Task<QString>()>;
  explicit PracticeProgressSaver(Send send, Owner owner = {}) : send_(std::move(send)), owner_(std::move(owner)) {}

  // Ends once a send that carried `progress`, or a newer position, has ended
  // (or was dropped because another user signed in meanwhile). A failed send
  // is logged, never thrown: the next save carries it again.
  static QCoro::Task<> save(std::shared_ptr<PracticeProgressSaver> self, QString progress);
  // Ends once no save is on its way.
  static QCoro::Task<> settled(std::shared_ptr<PracticeProgressSaver> self);

  bool idle() const { return !sending_; }

 signals:
  void runEnded();

 private:
  struct Position {
    QString progress;
    QString owner;
  };
  QCoro::Task<QString> currentOwner();

  Send send_;
  Owner owner_;
  Position latest_;
  quint64 wanted_ = 0;
  quint64 saved_ = 0;
  bool sending_ = false;
};

// One position saver per practice record for the whole run, so that a screen
// reopening a record can wait for the position its last screen was still
// sending; reading the record first would put the user back a question.
class PracticeProgressSavers {
 public:
  explicit PracticeProgressSavers(PracticeProgressSaver::Owner owner = {}) : owner_(std::move(owner)) {}
  // The record's saver; `send` makes it when the record has none yet.
  std::shared_ptr<PracticeProgressSaver> forRecord(const QString& examId, const PracticeProgressSaver::Send& send);
  // Ends once no position of the record is on its way.
  QCoro::Task<> settled(QString examId);

 private:
  PracticeProgressSaver::Owner owner_;
  std::map<QString, std::shared_ptr<PracticeProgressSaver>> savers_;
};

// The savers of the run, whose positions go out under the user signed in when they were saved.
extern const state::Provider<std::shared_ptr<PracticeProgressSavers>> practiceProgressSaversProvider;

}  // namespace pellbrook
