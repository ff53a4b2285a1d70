/*
 * Keeps unsent entries in the `answer_outbox` table and delivers them one at a time, oldest first.
 * `enqueue` only inserts a row; `open`, the retry timer or a caller then starts `flush`, which
 * lets one `deliverAll` loop run at a time. That loop sends the oldest row through `sender_`, then
 * deletes it when accepted or raises its refusal count. After an insert or a delete the rows are
 * counted again and `setPending` brings the timer and the signal into line. The object can go away
 * during a co_await, so members are used again only after a check of `alive`.
 */
#include "data/services/user_data/answer_outbox.h"

#include <QDateTime>

#include <QCoro/QCoroTimer>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/api/services/api_service.h"
#include "data/providers/provider_await.h"
#include "data/providers/sqlite_provider.h"
#include "data/services/storage_service.h"
#include "data/sqlite/sqlite_database.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

constexpr int kDefaultRetryMs = 30'000;

// These names are stored in the `kind` column: renaming one here would make `kindOf` read the rows
// already kept as plain answers.
const char* kindName(AnswerOutbox::Kind kind) {
  switch (kind) {
    case AnswerOutbox::Kind::ExamRecord: return "exam";
    case AnswerOutbox::Kind::Answer: return "answer";
    case AnswerOutbox::Kind::ClearState: return "clear-state";
  }
  return "answer";
}

AnswerOutbox::Kind kindOf(const QString& name) {
  if (name == QLatin1String("exam")) return AnswerOutbox::Kind::ExamRecord;
  if (name == QLatin1String("clear-state")) return AnswerOutbox::Kind::ClearState;
  return AnswerOutbox::Kind::Answer;
}

// Counts the waiting rows of all users. With `kMaxRefusals` at 3, rows with 0 to 2 refusals count
// and a row that has reached 3 does not; the reading queries use the same limit.
qint64 countRows(SqliteConnection& c) {
  const SqlRows rows = c.query(QStringLiteral("SELECT COUNT(*) FROM answer_outbox WHERE refusals < ?"),
                               {qint64{AnswerOutbox::kMaxRefusals}});
  return std::get<qint64>(rows.front().value(0));
}

}  // namespace

QCoro::Task<std::shared_ptr<AnswerOutbox>> AnswerOutbox::open(std::shared_ptr<SqliteDatabase> db, Sender sender,
                                                              Owner owner) {
  auto counting = db->run([](SqliteConnection& c) { return countRows(c); });
  const qint64 pending = co_await counting;
  auto outbox = std::make_shared<AnswerOutbox>(db, std::move(sender), std::move(owner), static_cast<int>(pending));
  // Rows left from an earlier run go out at once instead of after the first retry interval.
  if (pending > 0) outbox->flushInBackground();
  co_return outbox;
}

// Takes the count as an argument because a constructor cannot await the database; `open` reads it
// first.
AnswerOutbox::AnswerOutbox(std::shared_ptr<SqliteDatabase> db, Sender sender, Owner owner, int pending)
    : db_(std::move(db)), sender_(std::move(sender)), owner_(std::move(owner)), pending_(pending) {
  retry_.setInterval(kDefaultRetryMs);
  connect(&retry_, &QTimer::timeout, this, [this] { flushInBackground(); });
  if (pending_ > 0) retry_.start();
}

void AnswerOutbox::setRetryInterval(int ms) {
  retry_.setInterval(ms);
  // The stop matters: a QTimer with interval 0 would fire on each pass of the event loop.
  // `setPending` also checks the interval, so a later entry does not start the timer again.
  if (ms <= 0) retry_.stop();
  else if (pending_ > 0) retry_.start();
}

QCoro::Task<QString> AnswerOutbox::currentOwner() {
  if (!owner_) co_return QString();
  auto asking = owner_();
  QString id = co_await asking;
  co_return id;
}

bool AnswerOutbox::accepted(const ApiResponse& reply) {
  auto it = reply.data.find("success");
  // Only a JSON true counts; 1 or "true" is a refusal. For a reply that is not an object `find`
  // gives `end()`, and the earlier tests keep it from being dereferenced.
  return reply.data.is_object() && it != reply.data.end() && it->is_boolean() && it->get<bool>();
}

void AnswerOutbox::setPending(int count) {
  if (count == pending_) return;
  pending_ = count;
  // An active timer is left alone, since `start` would begin its interval anew and a steady stream
  // of new entries could keep putting the retry off.
  if (pending_ > 0 && retry_.interval() > 0 && !retry_.isActive()) retry_.start();
  if (pending_ == 0) retry_.stop();
  emit pendingChanged(pending_);
}

// Lists the waiting rows of all users, whereas `deliverAll` picks only those it may send now.
QCoro::Task<std::vector<AnswerOutbox::Entry>> AnswerOutbox::entries() {
  auto reading = db_->run([](SqliteConnection& c) {
    std::vector<Entry> out;
    for (const SqlRow& row : c.query(QStringLiteral(
             "SELECT seq, kind, examId, itemId, body FROM answer_outbox WHERE refusals < ? ORDER BY seq"),
             {qint64{kMaxRefusals}})) {
      out.push_back(Entry{std::get<qint64>(row.value(0)), kindOf(std::get<QString>(row.value(1))),
                          std::get<QString>(row.value(2)), std::get<QString>(row.value(3)),
                          Json::parse(std::get<QString>(row.value(4)).toStdString())});
    }
    return out;
  });
  std::vector<Entry> list = co_await reading;
  co_return list;
}

QCoro::Task<> AnswerOutbox::enqueue(Kind kind, QString examId, QString itemId, Json body) {
  auto alive = guardOf(this);
  auto asking = currentOwner();
  // The user is asked for before the insert, so the row is bound to whoever is signed in when the
  // answer is kept, not when it is sent.
  QString userId = co_await asking;
  if (!alive) co_return;
  const QString text = toQString(body.dump());
  const QString name = QString::fromLatin1(kindName(kind));
  auto writing = db_->run([name, examId, itemId, text, userId](SqliteConnection& c) {
    c.execute(QStringLiteral("INSERT INTO answer_outbox (kind, examId, itemId, body, createTime, userId) "
                             "VALUES (?, ?, ?, ?, ?, ?)"),
              {name, examId, itemId, text, QDateTime::currentMSecsSinceEpoch(), userId});
    // Counting in the same run as the insert makes the figure include the new row.
    return countRows(c);
  });
  const qint64 count = co_await writing;
  if (!alive) co_return;
  LogUtils::log(QStringLiteral("📥 答题记录暂存本地，待联网后上传: ") + name + QLatin1Char(' ') + itemId);
  setPending(static_cast<int>(count));
}

void AnswerOutbox::flushInBackground() {
  // `self` is a parameter and not a capture: parameters are moved into the coroutine frame, while
  // captures would be gone with the lambda once this function returns.
  auto run = [](QPointer<AnswerOutbox> self) -> QCoro::Task<> {
    if (!self) co_return;
    auto flushing = self->flush();
    co_await flushing;
  };
  launch(run(this), QStringLiteral("待上传答题记录补传"));
}

QCoro::Task<bool> AnswerOutbox::flush() {
  auto alive = guardOf(this);
  if (flushing_) {
    // The running delivery goes round once more and picks up what came since.
    again_ = true;
    while (alive && flushing_) {
      auto pause = QCoro::sleepFor(std::chrono::milliseconds(10));
      co_await pause;
    }
    co_return alive && lastFlushEmptied_;
  }
  flushing_ = true;
  bool empty = false;
  do {
    // Cleared before the pass, so a call arriving while `deliverAll` is suspended is not
    // forgotten. If B is kept and `flush` called while A is being sent, `again_` becomes true and
    // a second pass follows; its result is the one returned.
    again_ = false;
    auto delivering = deliverAll();
    empty = co_await delivering;
    if (!alive) co_return false;
  } while (again_);
  flushing_ = false;
  lastFlushEmptied_ = empty;
  co_return empty;
}

// Reads the head of the queue afresh for each entry, so rows added during a send are picked up in
// their turn. Gives true once no row for this user is left and false at the first failure that
// must be retried.
QCoro::Task<bool> AnswerOutbox::deliverAll() {
  auto alive = guardOf(this);
  auto asking = currentOwner();
  QString userId = co_await asking;
  if (!alive) co_return false;
  while (true) {
    // Entries kept before they carried a user go out with whoever is signed in.
    auto reading = db_->run([userId](SqliteConnection& c) {
      const SqlRows rows = c.query(QStringLiteral("SELECT seq, kind, examId, itemId, body FROM answer_outbox "
                                                  "WHERE refusals < ? AND (userId = ? OR userId = '') "
                                                  "ORDER BY seq LIMIT 1"),
                                   {qint64{kMaxRefusals}, userId});
      // The count is only needed once nothing is left to send.
      return std::pair{rows, rows.empty() ? countRows(c) : qint64{0}};
    });
    const std::pair<SqlRows, qint64> read = co_await reading;
    if (!alive) co_return false;
    const SqlRows& rows = read.first;
    if (rows.empty()) {
      // The count covers all users, so it can stay above 0 here: with two rows of another user
      // left, pending becomes 2, the retry timer keeps running and the result is still true.
      setPending(static_cast<int>(read.second));
      co_return true;
    }
    const SqlRow& row = rows.front();
    const qint64 seq = std::get<qint64>(row.value(0));
    const Kind kind = kindOf(std::get<QString>(row.value(1)));
    const QString examId = std::get<QString>(row.value(2));
    const QString itemId = std::get<QString>(row.value(3));
    Json body = Json::parse(std::get<QString>(row.value(4)).toStdString());
    try {
      auto sending = sender_(kind, std::move(body));
      ApiResponse reply = co_await sending;
      if (!alive) co_return false;
      if (!accepted(reply)) {
        auto counting = db_->run([seq](SqliteConnection& c) {
          // The refusals are counted in the table, so they survive a restart of the app.
          c.execute(QStringLiteral("UPDATE answer_outbox SET refusals = refusals + 1 WHERE seq = ?"), {seq});
          const SqlRows r = c.query(QStringLiteral("SELECT refusals FROM answer_outbox WHERE seq = ?"), {seq});
          return std::pair{r.empty() ? qint64{0} : std::get<qint64>(r.front().value(0)), countRows(c)};
        });
        const std::pair<qint64, qint64> counted = co_await counting;
        const qint64 refusals = counted.first, left = counted.second;
        if (!alive) co_return false;
        // Refusals 1 and 2 end the pass and leave the row at the head, which keeps the order. The
        // third (3 < 3 is false) drops the row out of the queries, and the loop goes on with the
        // next one.
        if (refusals < kMaxRefusals) {
          LogUtils::log(QStringLiteral("⚠️ 暂存答题记录被服务器拒绝，稍后重试: ") + toQString(reply.data.dump()));
          co_return false;
        }
        LogUtils::log(QStringLiteral("⚠️ 暂存答题记录多次被服务器拒绝，已搁置: ") + QString::fromLatin1(kindName(kind)) +
                      QLatin1Char(' ') + itemId + QLatin1Char(' ') + toQString(reply.data.dump()));
        setPending(static_cast<int>(left));
        continue;
      }
    } catch (const std::exception& e) {
      // When the sender throws, `refusals` is not raised, so time spent offline does not use up an
      // entry's tries.
      LogUtils::log(QStringLiteral("⚠️ 暂存答题记录上传失败，稍后重试: ") + errorText(e));
      co_return false;
    }
    // Deleted only after the server accepted it: if the app ends in between, the row is still
    // there and is sent again with the same body.
    auto removing = db_->run([seq](SqliteConnection& c) {
      c.execute(QStringLiteral("DELETE FROM answer_outbox WHERE seq = ?"), {seq});
      return countRows(c);
    });
    const qint64 left = co_await removing;
    if (!alive) co_return false;
    LogUtils::log(QStringLiteral("✅ 暂存答题记录已上传: ") + QString::fromLatin1(kindName(kind)) + QLatin1Char(' ') + itemId);
    setPending(static_cast<int>(left));
    // Emitted once the row is gone and the count is updated, so a slot sees the queue without this
    // entry.
    emit delivered(kind, examId, itemId);
  }
}

namespace {
// Holds the Ref through a shared pointer because the coroutine goes on after the provider's
// callback has returned.
QCoro::Task<std::shared_ptr<AnswerOutbox>> makeOutbox(std::shared_ptr<state::Ref> ref) {
  auto waiting = watchFuture(ref, userSqliteProvider);
  DatabaseHandle db = co_await waiting;
  auto exams = ref->watch(examApiServiceProvider);
  auto answers = ref->watch(answerApiServiceProvider);
  auto users = ref->watch(userApiServiceProvider);
  AnswerOutbox::Sender sender = [exams, answers, users](AnswerOutbox::Kind kind, Json body) {
    switch (kind) {
      case AnswerOutbox::Kind::ExamRecord: return exams->create(std::move(body));
      // Only the id is taken from the body; the other two kinds send their body whole.
      case AnswerOutbox::Kind::ClearState: return users->clearState(toQString(body.value("id", std::string())));
      case AnswerOutbox::Kind::Answer: break;
    }
    return answers->create(std::move(body));
  };
  AnswerOutbox::Owner owner = []() -> QCoro::Task<QString> {
    auto loading = StorageService::loadUser();
    const std::optional<User> user = co_await loading;
    co_return user ? user->id : QString();
  };
  auto opening = AnswerOutbox::open(db, std::move(sender), std::move(owner));
  auto outbox = co_await opening;
  co_return outbox;
}
}  // namespace

const state::FutureProvider<std::shared_ptr<AnswerOutbox>> answerOutboxProvider(
    [](state::Ref& ref) { return makeOutbox(ref.shared()); }, QStringLiteral("answerOutboxProvider"));

}  // namespace pellbrook
