#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/async/one_shot.h"
#include "core/json/json.h"
#include "core/state/provider.h"
#include "data/api/api_client.h"

namespace pellbrook {

class SqliteDatabase;

// The one way answers and the practice records they need go to the server.
// Every entry is kept first (in user_data.db, so it outlives the app) and then
// sent, strictly in the order it was kept; it leaves only when the server took
// it, so nothing the user answered is lost, and it goes out under its own id
// every time, so the server can tell a repeat.
//
// Only a readable reply in which the server says no counts against an entry;
// an entry refused `kMaxRefusals` times is set aside (kept in the table, no
// longer sent, shown to the user until they retry it), so that one bad entry
// cannot hold back everything kept after it. No connection, a time-out or a
// reply that cannot be read (a proxy's HTML page, an envelope that does not
// open) is only a reason to try again later.
//
// Entries carry the id of the user who answered and go out only while that
// user is signed in, never under another account's token. When the table
// cannot be written, entries wait in memory only (`keepsOffline` false): they
// are still sent, but do not outlive the app.
class AnswerOutbox : public QObject {
  Q_OBJECT
 public:
  // ClearState: a wrong-answer mark to clear once the right answer kept
  // before it has gone out (body {"id": questionId}).
  enum class Kind { ExamRecord, Answer, ClearState };
  static constexpr int kMaxRefusals = 3;
  struct Entry {
    qint64 seq = 0;  // its row in the table; 0 while it waits in memory only
    Kind kind = Kind::Answer;
    QString examId;
    QString itemId;  // the record's or the answer's id
    Json body;
    QString userId;  // "" for entries kept before they carried a user
    int refusals = 0;
    quint64 key = 0;  // this run's handle on the entry
    bool setAside() const { return refusals >= kMaxRefusals; }
  };
  // How the server took one delivery.
  enum class Verdict { Accepted, Refused, Unreadable };
  // Where an entry handed to `send` stands once the delivery has tried it.
  enum class Fate { Delivered, Waiting, SetAside };
  // The answers of one practice record that are not on the server.
  struct RecordStatus {
    int waiting = 0;
    int setAside = 0;
    QSet<QString> unsavedQuestions;  // the questions of those answers
    bool operator==(const RecordStatus&) const = default;
  };

  // Sends one entry; throws when the server could not be reached.
  using Sender = std::function<QCoro::Task<ApiResponse>(Kind kind, Json body)>;
  // The id of the signed-in user ("" when nobody is); none given: always "".
  using Owner = std::function<QCoro::Task<QString>()>;

  // Reads what waits from the table. Without a database, or when the table
  // cannot be read, the outbox keeps entries in memory only.
  static QCoro::Task<std::shared_ptr<AnswerOutbox>> open(std::shared_ptr<SqliteDatabase> db, Sender sender,
                                                         Owner owner = {});
  AnswerOutbox(std::shared_ptr<SqliteDatabase> db, Sender sender, Owner owner, std::vector<Entry> entries,
               bool keepsOffline);
  ~AnswerOutbox() override;

  // Entries still to be sent, whoever they belong to (set-aside ones not counted).
  int pendingCount() const;
  // The table takes entries: what waits outlives the app.
  bool keepsOffline() const { return keepsOffline_; }
  RecordStatus statusOf(const QString& examId) const;
  bool isWaiting(Kind kind, const QString& itemId) const;
  Fate fateOf(Kind kind, const QString& itemId) const;
  // The entries still to be sent, in order.
  QCoro::Task<std::vector<Entry>> entries();
  // Set-aside answers of the signed-in user.
  QCoro::Task<int> setAsideAnswers();

  // Keeps an entry at the end of the queue (delivery: flush or the retry timer).
  QCoro::Task<> enqueue(Kind kind, QString examId, QString itemId, Json body);
  // Keeps an entry and flushes at once: what became of it.
  QCoro::Task<Fate> send(Kind kind, QString examId, QString itemId, Json body);
  // Sends the signed-in user's waiting entries in order until one fails (a
  // refusal that sets an entry aside goes on with the next). True when none of
  // them is left. A call while a delivery runs makes that one go round once
  // more and returns with it.
  QCoro::Task<bool> flush();
  void flushInBackground();
  // Puts the signed-in user's set-aside entries (of one record, or of all
  // when `examId` is empty) back in line and flushes.
  QCoro::Task<bool> retrySetAside(QString examId = {});

  // While entries wait, a delivery is tried this often (0: only on demand).
  void setRetryInterval(int ms);

  static Verdict verdictOf(const ApiResponse& reply);

 signals:
  void delivered(pellbrook::AnswerOutbox::Kind kind, const QString& examId, const QString& itemId);
  // Anything the counts, the statuses or `keepsOffline` show changed.
  void changed();

 private:
  QCoro::Task<bool> deliverAll();
  QCoro::Task<QString> currentOwner();
  Entry* find(quint64 key);
  void remove(quint64 key);
  // Table writes after the fact; a failure is logged (the entry may go out again later).
  void storeInBackground(QString sql, std::vector<qint64> seqs, QString what);
  void setKeepsOffline(bool keeps);
  void afterChange();

  std::shared_ptr<SqliteDatabase> db_;
  Sender sender_;
  Owner owner_;
  std::vector<Entry> entries_;  // everything kept, set-aside ones too, in order
  quint64 nextKey_ = 1;
  bool keepsOffline_ = true;
  bool flushing_ = false;
  bool again_ = false;
  std::vector<OneShot<bool>> waiters_;  // flushes waiting for the running delivery
  QTimer retry_;
};

// The outbox of the user database, sending through the exam, answer and user services.
extern const state::FutureProvider<std::shared_ptr<AnswerOutbox>> answerOutboxProvider;

}  // namespace pellbrook
