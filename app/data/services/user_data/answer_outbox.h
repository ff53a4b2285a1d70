#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "core/json/json.h"
#include "core/state/provider.h"
#include "data/api/api_client.h"

namespace pellbrook {

class SqliteDatabase;

// Practice records and answers that could not reach the server (offline,
// refused) wait here, in user_data.db, and are sent again strictly in the
// order they were kept. An entry leaves only when the server accepted it, so
// nothing the user answered is lost; an entry is sent under its own id every
// time, so the server can tell a repeat. An entry the server refuses
// `kMaxRefusals` times is set aside (kept in the table, no longer sent), so
// that one bad entry cannot hold back everything kept after it. Entries carry
// the id of the user who answered and go out only while that user is signed
// in, never under another account's token.
class AnswerOutbox : public QObject {
  Q_OBJECT
 public:
  // ClearState: a wrong-answer mark to clear once the right answer kept
  // before it has gone out (body {"id": questionId}).
  enum class Kind { ExamRecord, Answer, ClearState };
  static constexpr int kMaxRefusals = 3;
  struct Entry {
    qint64 seq = 0;
    Kind kind = Kind::Answer;
    QString examId;
    QString itemId;  // the record's or the answer's id
    Json body;
  };
  // Sends one entry; throws or returns a reply whose `success` is not true on failure.
  using Sender = std::function<QCoro::Task<ApiResponse>(Kind kind, Json body)>;
  // The id of the signed-in user ("" when nobody is); none given: always "".
  using Owner = std::function<QCoro::Task<QString>()>;

  // Reads the number of waiting entries before it is used.
  static QCoro::Task<std::shared_ptr<AnswerOutbox>> open(std::shared_ptr<SqliteDatabase> db, Sender sender,
                                                         Owner owner = {});
  AnswerOutbox(std::shared_ptr<SqliteDatabase> db, Sender sender, Owner owner, int pending);

  // Entries still to be sent, whoever they belong to (set-aside ones not counted).
  int pendingCount() const { return pending_; }
  QCoro::Task<std::vector<Entry>> entries();
  // Keeps an entry at the end of the queue (delivery: flush or the retry timer).
  QCoro::Task<> enqueue(Kind kind, QString examId, QString itemId, Json body);
  // Sends the signed-in user's waiting entries in order until one fails (a
  // refusal that sets an entry aside goes on with the next). True when none of
  // them is left.
  // A call while a delivery runs makes that one go round once more.
  QCoro::Task<bool> flush();
  void flushInBackground();

  // While entries wait, a delivery is tried this often (0: only on demand).
  void setRetryInterval(int ms);

  static bool accepted(const ApiResponse& reply);

 signals:
  void delivered(pellbrook::AnswerOutbox::Kind kind, const QString& examId, const QString& itemId);
  void pendingChanged(int count);

 private:
  QCoro::Task<bool> deliverAll();
  void setPending(int count);
  QCoro::Task<QString> currentOwner();

  std::shared_ptr<SqliteDatabase> db_;
  Sender sender_;
  Owner owner_;
  int pending_ = 0;
  bool flushing_ = false;
  bool again_ = false;
  bool lastFlushEmptied_ = false;
  QTimer retry_;
};

// The outbox of the user database, sending through the exam and answer services.
extern const state::FutureProvider<std::shared_ptr<AnswerOutbox>> answerOutboxProvider;

}  // namespace pellbrook
