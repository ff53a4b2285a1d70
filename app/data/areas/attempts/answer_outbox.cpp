/*
 * Keeps answers, exam records and clear-state requests until the server has taken them, in memory
 * and, where possible, in the answer_outbox table. enqueue() tags an entry with the current user
 * and stores it; flush() lets one delivery run at a time, and deliverAll() sends the entries one
 * by one in list order. Accepted entries are removed, refused ones are counted and in the end set
 * aside, and an unreadable reply ends the pass. A timer retries while entries wait. After an
 * await, coroutines check `alive` before touching members again.
 */
#include "data/areas/attempts/answer_outbox.h"

#include <QDateTime>

#include <algorithm>
#include <optional>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "core/json/json_input.h"
#include "data/api/reply_reading.h"
#include "data/areas/attempts/answer_api_service.h"
#include "data/areas/attempts/exam_api_service.h"
#include "data/areas/profile/user_api_service.h"
#include "data/storage/provider_await.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/storage_service.h"
#include "data/sqlite/sqlite_database.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

constexpr int kDefaultRetryMs = 30'000;

// These names are stored in the `kind` column and read back by kindOf(); changing one would make
// rows already on disk read as answers.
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
  // Any unknown name is taken as an answer.
  return AnswerOutbox::Kind::Answer;
}

QString describe(const AnswerOutbox::Entry& e) {
  return QString::fromLatin1(kindName(e.kind)) + QLatin1Char(' ') + e.itemId;
}

// Every row, set-aside ones too, in the order kept; a row whose body is not
// JSON any more cannot be sent and is left out.
std::vector<AnswerOutbox::Entry> readRows(SqliteConnection& c) {
  std::vector<AnswerOutbox::Entry> out;
  // The column order here must match the indexes used below, and sorting by seq restores the order
  // in which entries were stored.
  for (const SqlRow& row : c.query(QStringLiteral("SELECT seq, kind, examId, itemId, body, userId, refusals "
                                                  "FROM answer_outbox ORDER BY seq"))) {
    std::optional<Json> body = tryParseJson(std::get<QString>(row.value(4)).toStdString(), json_limits::kStored);
    if (!body) continue;
    AnswerOutbox::Entry e;
    e.seq = std::get<qint64>(row.value(0));
    e.kind = kindOf(std::get<QString>(row.value(1)));
    e.examId = std::get<QString>(row.value(2));
    e.itemId = std::get<QString>(row.value(3));
    e.body = std::move(*body);
    e.userId = std::get<QString>(row.value(5));
    e.refusals = static_cast<int>(std::get<qint64>(row.value(6)));
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace

QCoro::Task<std::shared_ptr<AnswerOutbox>> AnswerOutbox::open(std::shared_ptr<SqliteDatabase> db, Sender sender,
                                                              Owner owner) {
  std::vector<Entry> entries;
  bool keeps = db != nullptr;
  if (db) {
    try {
      auto reading = db->run([](SqliteConnection& c) { return readRows(c); });
      entries = co_await reading;
    } catch (const std::exception& e) {
      // The database is still passed on, so a later enqueue() tries it again and a successful
      // write turns offline keeping back on.
      keeps = false;
      LogUtils::log(QStringLiteral("⚠️ 本地答题暂存不可用，作答只在本次运行中暂存: ") + errorText(e));
    }
  }
  auto outbox = std::make_shared<AnswerOutbox>(db, std::move(sender), std::move(owner), std::move(entries), keeps);
  // What an earlier run left goes out once the outbox is in use, not while it opens.
  if (outbox->pendingCount() > 0) {
    // Queued with the outbox as receiver, so the call is dropped if the outbox is destroyed first.
    QMetaObject::invokeMethod(outbox.get(), &AnswerOutbox::flushInBackground, Qt::QueuedConnection);
  }
  co_return outbox;
}

AnswerOutbox::AnswerOutbox(std::shared_ptr<SqliteDatabase> db, Sender sender, Owner owner, std::vector<Entry> entries,
                           bool keepsOffline)
    : db_(std::move(db)),
      sender_(std::move(sender)),
      owner_(std::move(owner)),
      entries_(std::move(entries)),
      keepsOffline_(keepsOffline) {
  // The key names an entry during this run. seq cannot do that, as entries that were never stored
  // all have seq 0.
  for (Entry& e : entries_) e.key = nextKey_++;
  retry_.setInterval(kDefaultRetryMs);
  connect(&retry_, &QTimer::timeout, this, [this] { flushInBackground(); });
  if (pendingCount() > 0) retry_.start();
}

// Flushes still waiting for a delivery end with it.
AnswerOutbox::~AnswerOutbox() {
  for (auto& waiter : waiters_) waiter.complete(false);
}

void AnswerOutbox::setRetryInterval(int ms) {
  // An interval of 0 switches the timed retry off, since afterChange() starts the timer only for
  // an interval above 0.
  retry_.setInterval(ms);
  if (ms <= 0) retry_.stop();
  else if (pendingCount() > 0) retry_.start();
}

int AnswerOutbox::pendingCount() const {
  // Counts the waiting entries of every user, so the timer may run while the current user has
  // none.
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.setAside(); }));
}

AnswerOutbox::RecordStatus AnswerOutbox::statusOf(const QString& examId) const {
  RecordStatus status;
  for (const Entry& e : entries_) {
    // Only answers count here; a waiting exam record or clear-state request does not show in the
    // status.
    if (e.kind != Kind::Answer || e.examId != examId) continue;
    if (e.setAside()) ++status.setAside;
    else ++status.waiting;
    status.unsavedQuestions.insert(toQString(e.body.value("questionId", std::string())));
  }
  return status;
}

bool AnswerOutbox::isWaiting(Kind kind, const QString& itemId) const { return fateOf(kind, itemId) == Fate::Waiting; }

AnswerOutbox::Fate AnswerOutbox::fateOf(Kind kind, const QString& itemId) const {
  for (const Entry& e : entries_) {
    if (e.kind == kind && e.itemId == itemId) return e.setAside() ? Fate::SetAside : Fate::Waiting;
  }
  // Not in the list means delivered. That also holds for an id never enqueued and for a
  // clear-state request dropped after a refusal.
  return Fate::Delivered;
}

QCoro::Task<std::vector<AnswerOutbox::Entry>> AnswerOutbox::entries() {
  std::vector<Entry> waiting;
  std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(waiting), [](const Entry& e) { return !e.setAside(); });
  co_return waiting;
}

QCoro::Task<int> AnswerOutbox::setAsideAnswers() {
  auto alive = guardOf(this);
  auto asking = currentOwner();
  const QString userId = co_await asking;
  if (!alive) co_return 0;
  co_return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    // Entries without a user count for whoever is signed in, the same rule deliverAll() and
    // retrySetAside() follow.
    return e.kind == Kind::Answer && e.setAside() && (e.userId == userId || e.userId.isEmpty());
  }));
}

QCoro::Task<QString> AnswerOutbox::currentOwner() {
  // Without an owner function the user is the empty text, which matches only entries kept without
  // a user.
  if (!owner_) co_return QString();
  auto asking = owner_();
  QString id = co_await asking;
  co_return id;
}

// Only a reply that opened into the envelope, whose `success` is a boolean,
// says yes or no; anything else tells nothing about the entry.
AnswerOutbox::Verdict AnswerOutbox::verdictOf(const ApiResponse& reply) {
  const std::optional<bool> said = statedSuccess(reply.data);
  if (!said) return Verdict::Unreadable;
  return *said ? Verdict::Accepted : Verdict::Refused;
}

// The pointer holds only until entries_ next changes, so it must not be used after an await.
AnswerOutbox::Entry* AnswerOutbox::find(quint64 key) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [key](const Entry& e) { return e.key == key; });
  return it == entries_.end() ? nullptr : &*it;
}

void AnswerOutbox::remove(quint64 key) {
  std::erase_if(entries_, [key](const Entry& e) { return e.key == key; });
}

void AnswerOutbox::setKeepsOffline(bool keeps) {
  // Acts on a change only, so a run of failed writes logs this warning once.
  if (keeps == keepsOffline_) return;
  keepsOffline_ = keeps;
  if (!keeps) LogUtils::log(QStringLiteral("⚠️ 本地答题暂存不可用，作答只在本次运行中暂存"));
}

// To be called after a change to the list or to a refusal count: it keeps the timer in step with
// what waits and tells listeners.
void AnswerOutbox::afterChange() {
  if (pendingCount() == 0) retry_.stop();
  else if (retry_.interval() > 0 && !retry_.isActive()) retry_.start();
  emit changed();
}

QCoro::Task<> AnswerOutbox::enqueue(Kind kind, QString examId, QString itemId, Json body) {
  auto alive = guardOf(this);
  auto asking = currentOwner();
  QString userId = co_await asking;
  if (!alive) co_return;
  // The user is fixed now, so an entry made by one user is not sent after another signs in. seq
  // stays 0 until a row exists.
  Entry entry{0, kind, examId, itemId, body, userId, 0, nextKey_++};
  if (db_) {
    const QString text = toQString(body.dump());
    const QString name = QString::fromLatin1(kindName(kind));
    try {
      // RETURNING hands back the new row's seq from the insert itself, with no second query.
      auto writing = db_->run([name, examId, itemId, text, userId](SqliteConnection& c) {
        const SqlRows rows = c.query(QStringLiteral("INSERT INTO answer_outbox (kind, examId, itemId, body, createTime, "
                                                    "userId) VALUES (?, ?, ?, ?, ?, ?) RETURNING seq"),
                                     {name, examId, itemId, text, QDateTime::currentMSecsSinceEpoch(), userId});
        return std::get<qint64>(rows.front().value(0));
      });
      entry.seq = co_await writing;
      // The row is already on disk here, so the next open() finds it even though this outbox is
      // gone.
      if (!alive) co_return;
      setKeepsOffline(true);
    } catch (const std::exception& e) {
      if (!alive) co_return;
      LogUtils::log(QStringLiteral("❌ 答题记录无法写入本地暂存: ") + errorText(e));
      // The entry is still added below with seq 0, so it is sent during this run but lost when the
      // program ends.
      setKeepsOffline(false);
    }
  }
  LogUtils::log(QStringLiteral("📥 答题记录暂存，待上传: ") + describe(entry));
  // Added only after the write, so a flush cannot deliver the entry before its seq is known and
  // leave its row behind.
  entries_.push_back(std::move(entry));
  afterChange();
}

QCoro::Task<AnswerOutbox::Fate> AnswerOutbox::send(Kind kind, QString examId, QString itemId, Json body) {
  auto alive = guardOf(this);
  auto keeping = enqueue(kind, examId, itemId, std::move(body));
  co_await keeping;
  // With the outbox gone nobody can tell the outcome, so the entry is reported as waiting.
  if (!alive) co_return Fate::Waiting;
  auto flushing = flush();
  co_await flushing;
  if (!alive) co_return Fate::Waiting;
  // Read from the list, not from flush(): this entry may be delivered although a later one failed
  // and made the flush return false.
  co_return fateOf(kind, itemId);
}

void AnswerOutbox::flushInBackground() {
  // Captures nothing, because the lambda is gone once this function returns; the QPointer
  // parameter is copied into the coroutine's frame and turns null if the outbox is destroyed.
  auto run = [](QPointer<AnswerOutbox> self) -> QCoro::Task<> {
    if (!self) co_return;
    auto flushing = self->flush();
    co_await flushing;
  };
  launch(run(this), QStringLiteral("待上传答题记录补传"));
}

// One caller runs the delivery and the others wait for its result. True means that nothing
// sendable was left for the current user.
QCoro::Task<bool> AnswerOutbox::flush() {
  auto alive = guardOf(this);
  if (flushing_) {
    // The running delivery goes round once more, picks up what came since,
    // and wakes this caller with its result.
    again_ = true;
    OneShot<bool> mine;
    waiters_.push_back(mine);
    auto waiting = mine.wait(std::chrono::milliseconds(-1));
    const std::optional<bool> result = co_await waiting;
    // The destructor completes waiters too, so `alive` is checked before the result is believed.
    co_return alive && result.value_or(false);
  }
  flushing_ = true;
  bool empty = false;
  do {
    // Cleared before the pass, so a flush() asked for during it sets the flag again and causes
    // another round.
    again_ = false;
    try {
      auto delivering = deliverAll();
      empty = co_await delivering;
    } catch (const std::exception& e) {
      // Whatever went wrong, the next flush must be able to run.
      LogUtils::log(QStringLiteral("⚠️ 暂存答题记录补传中断: ") + errorText(e));
      empty = false;
    }
    // flushing_ is left alone here because it went with the outbox, whose destructor has already
    // woken the waiters.
    if (!alive) co_return false;
  } while (again_);
  flushing_ = false;
  // The flag is cleared and the list swapped out first, since a woken caller may call flush() at
  // once and add a waiter while this loop runs.
  for (auto& waiter : std::exchange(waiters_, {})) waiter.complete(empty);
  co_return empty;
}

QCoro::Task<bool> AnswerOutbox::deliverAll() {
  auto alive = guardOf(this);
  auto asking = currentOwner();
  const QString userId = co_await asking;
  if (!alive) co_return false;
  while (true) {
    // Entries kept before they carried a user go out with whoever is signed in.
    auto next = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
      return !e.setAside() && (e.userId == userId || e.userId.isEmpty());
    });
    // Set-aside entries and those of other users do not count, so true does not mean that the list
    // is empty.
    if (next == entries_.end()) co_return true;
    // A copy, because enqueue() may grow entries_ during the awaits below and leave a reference
    // dangling.
    const Entry entry = *next;

    // Stays in force when the sender throws, so a network failure never counts as a refusal.
    Verdict verdict = Verdict::Unreadable;
    QString reason;
    try {
      auto sending = sender_(entry.kind, entry.body);
      const ApiResponse reply = co_await sending;
      if (!alive) co_return false;
      verdict = verdictOf(reply);
      // The replace handler keeps dump() from throwing on invalid UTF-8, which would land in the
      // catch below; the text is cut to 200 characters for the log.
      reason = toQString(reply.data.dump(-1, ' ', false, Json::error_handler_t::replace)).left(200);
    } catch (const std::exception& e) {
      if (!alive) co_return false;
      reason = errorText(e);
    }

    if (verdict == Verdict::Unreadable) {
      LogUtils::log(QStringLiteral("⚠️ 暂存答题记录上传失败，稍后重试: ") + describe(entry) + QLatin1Char(' ') + reason);
      // Ends the pass without counting a refusal. The entry keeps its place, so later ones do not
      // overtake it.
      co_return false;
    }
    if (verdict == Verdict::Accepted || entry.kind == Kind::ClearState) {
      // A wrong-answer mark the server will not clear is no answer of the
      // user's: it is dropped rather than held against what follows.
      if (verdict == Verdict::Accepted) {
        LogUtils::log(QStringLiteral("✅ 暂存答题记录已上传: ") + describe(entry));
      } else {
        LogUtils::log(QStringLiteral("答对移除失败: ") + reason);
      }
      // Taken out of the list before the row is deleted, so a failed delete cannot make this run
      // send it again.
      remove(entry.key);
      // seq 0 means that no row was written, which also covers an outbox without a database.
      if (entry.seq > 0) {
        auto deleting = db_->run([seq = entry.seq](SqliteConnection& c) {
          c.execute(QStringLiteral("DELETE FROM answer_outbox WHERE seq = ?"), {seq});
        });
        try {
          co_await deleting;
        } catch (const std::exception& e) {
          // The row goes out again at a later start; the server knows the id.
          LogUtils::log(QStringLiteral("⚠️ 暂存答题记录删除失败: ") + errorText(e));
        }
        if (!alive) co_return false;
      }
      afterChange();
      // Emitted after the removal, so a listener asking fateOf() no longer finds this entry. A
      // dropped clear-state request emits nothing.
      if (verdict == Verdict::Accepted) emit delivered(entry.kind, entry.examId, entry.itemId);
      continue;
    }

    // Looked up again by key, since the list may have moved in memory during the send.
    Entry* refused = find(entry.key);
    if (!refused) continue;
    // The new count is kept in a local because `refused` may dangle once the update below is
    // awaited.
    const int refusals = ++refused->refusals;
    if (entry.seq > 0) {
      auto counting = db_->run([seq = entry.seq, refusals](SqliteConnection& c) {
        c.execute(QStringLiteral("UPDATE answer_outbox SET refusals = ? WHERE seq = ?"), {qint64{refusals}, seq});
      });
      try {
        co_await counting;
      } catch (const std::exception& e) {
        // The count in memory still holds for this run; a restart would begin from the older one
        // on disk.
        LogUtils::log(QStringLiteral("⚠️ 暂存答题记录拒绝次数未能记下: ") + errorText(e));
      }
      if (!alive) co_return false;
    }
    // Below the limit the pass stops here, so an entry gains at most one refusal per pass and
    // still goes before later ones.
    if (refusals < kMaxRefusals) {
      LogUtils::log(QStringLiteral("⚠️ 暂存答题记录被服务器拒绝，稍后重试: ") + describe(entry) + QLatin1Char(' ') + reason);
      afterChange();
      co_return false;
    }
    LogUtils::log(QStringLiteral("⚠️ 暂存答题记录多次被服务器拒绝，已搁置: ") + describe(entry) + QLatin1Char(' ') + reason);
    // The loop goes on: the search passes over set-aside entries, so this one no longer blocks
    // those behind it.
    afterChange();
  }
}

// Gives set-aside entries of the current user a fresh set of tries and flushes at once; an empty
// examId takes in every record.
QCoro::Task<bool> AnswerOutbox::retrySetAside(QString examId) {
  auto alive = guardOf(this);
  auto asking = currentOwner();
  const QString userId = co_await asking;
  if (!alive) co_return false;
  std::vector<qint64> seqs;
  for (Entry& e : entries_) {
    if (!e.setAside() || (!e.userId.isEmpty() && e.userId != userId)) continue;
    if (!examId.isEmpty() && e.examId != examId) continue;
    // Reset in memory first, so the entries are sent in this run even if the database update
    // fails.
    e.refusals = 0;
    if (e.seq > 0) seqs.push_back(e.seq);
  }
  if (!seqs.empty()) {
    auto resetting = db_->run([seqs](SqliteConnection& c) {
      // One transaction, so the stored counts are reset together or not at all.
      c.transaction([&] {
        for (qint64 seq : seqs) c.execute(QStringLiteral("UPDATE answer_outbox SET refusals = 0 WHERE seq = ?"), {seq});
      });
    });
    try {
      co_await resetting;
    } catch (const std::exception& e) {
      LogUtils::log(QStringLiteral("⚠️ 搁置的答题记录未能恢复到本地暂存: ") + errorText(e));
    }
    if (!alive) co_return false;
  }
  afterChange();
  auto flushing = flush();
  const bool empty = co_await flushing;
  co_return empty;
}

namespace {
QCoro::Task<std::shared_ptr<AnswerOutbox>> makeOutbox(std::shared_ptr<state::Ref> ref) {
  // Without the database answers are still sent; they just cannot wait on disk.
  auto waiting = userDatabaseOrNone(ref, QStringLiteral("答题暂存只在本次运行中有效"));
  std::shared_ptr<SqliteDatabase> db = co_await waiting;
  auto exams = ref->watch(examApiServiceProvider);
  auto answers = ref->watch(answerApiServiceProvider);
  auto users = ref->watch(userApiServiceProvider);
  AnswerOutbox::Sender sender = [exams, answers, users](AnswerOutbox::Kind kind, Json body) {
    switch (kind) {
      case AnswerOutbox::Kind::ExamRecord: return exams->create(std::move(body));
      // Only the id is sent for this kind, so the stored body has to carry it under "id".
      case AnswerOutbox::Kind::ClearState: return users->clearState(toQString(body.value("id", std::string())));
      case AnswerOutbox::Kind::Answer: break;
    }
    return answers->create(std::move(body));
  };
  // loadUserId is passed as a function and asked again at each use, so a change of user takes
  // effect without a new outbox.
  auto opening = AnswerOutbox::open(db, std::move(sender), &StorageService::loadUserId);
  auto outbox = co_await opening;
  co_return outbox;
}
}  // namespace

const state::FutureProvider<std::shared_ptr<AnswerOutbox>> answerOutboxProvider(
    [](state::Ref& ref) { return makeOutbox(ref.shared()); }, QStringLiteral("answerOutboxProvider"));

}  // namespace pellbrook
