/*
 * Keeps flash-card ratings until the server has taken them, and sends them in batches that can be
 * repeated under the same key. Changes to a list run through the outbox's queue, while the sending
 * itself runs outside it, so a slow server does not hold up new ratings. A send goes through three
 * steps: `takeBatch` marks the logs, the sender carries them off, and `settleBatch` removes them
 * or frees the batch to go again. Lists are loaded once per owner and shared between outboxes
 * through a process-wide map.
 */
#include "data/areas/srs/srs_study_log_outbox.h"

#include <QUuid>

#include <algorithm>

#include "core/json/json_input.h"
#include "data/storage/user_data/key_value_service_sqlite.h"
#include "core/errors/app_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// The lists of every owner of every database in use in this process, so that
// two outboxes of one database never hold two copies of a list.
QHash<QString, std::weak_ptr<void>>& sharedLists() {
  // Weak pointers, so a list lives only as long as some outbox holds it. The map has no lock of
  // its own, so outboxes must be used from one thread. Only `Logs` are put in, which is what makes
  // the casts from void in `logsOf` right.
  static QHash<QString, std::weak_ptr<void>> lists;
  return lists;
}

}  // namespace

SrsStudyLogOutbox::SrsStudyLogOutbox(Sender sender, std::shared_ptr<KeyValueServiceSqlite> store, Owner owner)
    : sender_(std::move(sender)), store_(std::move(store)), owner_(std::move(owner)) {}

QString SrsStudyLogOutbox::storageKey(const QString& owner) { return QStringLiteral("srsPendingStudyLogs_") + owner; }

QString SrsStudyLogOutbox::sharedKey(const QString& owner) const {
  // Without a store the logs are this outbox's alone.
  if (!store_ || store_->databasePath().isEmpty()) return {};
  // The path is part of the key, so one owner's lists in two databases stay apart.
  return store_->databasePath() + QLatin1Char('\n') + storageKey(owner);
}

QCoro::Task<> SrsStudyLogOutbox::add(SrsStudyLog log) {
  std::function<QCoro::Task<>()> action = [this, log]() { return addNow(log); };
  auto running = queue_.run<void>(std::move(action));
  co_await std::move(running);
}

// Each turn takes, sends and settles one batch, until none is left. With logs A and B held by a
// failed batch K1 and C free, the first turn sends A and B under K1, the second sends C under a
// new key, and the third finds nothing and ends.
QCoro::Task<> SrsStudyLogOutbox::submitPending() {
  for (;;) {
    std::function<QCoro::Task<std::optional<Batch>>()> taking = [this]() { return takeBatch(); };
    auto choosing = queue_.run<std::optional<Batch>>(std::move(taking));
    std::optional<Batch> batch = co_await std::move(choosing);
    if (!batch) co_return;
    // Kept for later because a catch block cannot co_await, and the batch has to be settled before
    // the failure goes on.
    std::exception_ptr failure;
    try {
      auto sending = sender_(batch->logs, batch->key);
      co_await std::move(sending);
    } catch (...) {
      failure = std::current_exception();
    }
    // Uses the owner the batch was taken for instead of asking again, since another user may have
    // signed in during the send.
    std::function<QCoro::Task<>()> settling = [this, owner = batch->owner, key = batch->key, taken = !failure]() {
      return settleBatch(owner, key, taken);
    };
    auto settled = queue_.run<void>(std::move(settling));
    co_await std::move(settled);
    // Also ends the loop; otherwise the next turn would pick the same failed batch again at once.
    if (failure) std::rethrow_exception(failure);
  }
}

// Goes through the queue too, so it sees the list after the changes asked for earlier.
QCoro::Task<std::vector<SrsStudyLog>> SrsStudyLogOutbox::pending() {
  std::function<QCoro::Task<std::vector<SrsStudyLog>>()> action = [this]() -> QCoro::Task<std::vector<SrsStudyLog>> {
    auto asking = owner_();
    const QString owner = co_await std::move(asking);
    auto reading = logsOf(owner);
    const std::shared_ptr<Logs> logs = co_await std::move(reading);
    std::vector<SrsStudyLog> out;
    for (const Entry& entry : logs->entries) out.push_back(entry.log);
    co_return out;
  };
  auto running = queue_.run<std::vector<SrsStudyLog>>(std::move(action));
  co_return co_await std::move(running);
}

QCoro::Task<> SrsStudyLogOutbox::addNow(SrsStudyLog log) {
  auto asking = owner_();
  const QString owner = co_await std::move(asking);
  auto reading = logsOf(owner);
  const std::shared_ptr<Logs> logs = co_await std::move(reading);
  logs->entries.push_back(Entry{logs->nextKey++, std::move(log), {}});
  auto writing = write(owner);
  co_await std::move(writing);
}

QCoro::Task<std::optional<SrsStudyLogOutbox::Batch>> SrsStudyLogOutbox::takeBatch() {
  auto asking = owner_();
  const QString owner = co_await std::move(asking);
  auto reading = logsOf(owner);
  const std::shared_ptr<Logs> logs = co_await std::move(reading);
  Batch batch{owner, {}, {}};
  // A batch sent before whose answer never came goes again as it was.
  for (const Entry& entry : logs->entries) {
    // A key in `out` is being sent right now, perhaps by another outbox sharing this list, and
    // must not go twice.
    if (!entry.batch.isEmpty() && !logs->out.contains(entry.batch)) {
      batch.key = entry.batch;
      break;
    }
  }
  bool fresh = false;
  if (batch.key.isEmpty()) {
    const bool anyFree = std::any_of(logs->entries.begin(), logs->entries.end(),
                                     [](const Entry& e) { return e.batch.isEmpty(); });
    if (!anyFree) co_return std::nullopt;
    batch.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    fresh = true;
  }
  // Only a new batch takes in free logs. A repeated one keeps exactly its earlier logs, because
  // the server may already know its key and would not count anything added.
  for (Entry& entry : logs->entries) {
    if (fresh && entry.batch.isEmpty()) entry.batch = batch.key;
    if (entry.batch == batch.key) batch.logs.push_back(entry.log);
  }
  // Marked before the write below suspends: another outbox on this list has its own queue and
  // could otherwise choose the same batch meanwhile.
  logs->out.insert(batch.key);
  // The key is on disk before the batch leaves: sent again after a kill, it is the same batch.
  if (fresh) {
    auto writing = write(owner);
    co_await std::move(writing);
  }
  co_return batch;
}

QCoro::Task<> SrsStudyLogOutbox::settleBatch(QString owner, QString key, bool taken) {
  auto reading = logsOf(owner);
  const std::shared_ptr<Logs> logs = co_await std::move(reading);
  logs->out.remove(key);
  // Not taken: its logs are pending again, once, still under their key.
  if (!taken) co_return;
  // Removed by key, not by position, since logs may have been added during the send. If the app is
  // killed before the write, the batch is sent again under the same key.
  std::erase_if(logs->entries, [&key](const Entry& e) { return e.batch == key; });
  auto writing = write(owner);
  co_await std::move(writing);
}

// Looks in this outbox's map first, then in the process-wide one, and only then in the store. Text
// that is empty, unparsable or no array gives an empty list.
QCoro::Task<std::shared_ptr<SrsStudyLogOutbox::Logs>> SrsStudyLogOutbox::logsOf(QString owner) {
  if (auto known = byOwner_.value(owner)) co_return known;
  const QString shared = sharedKey(owner);
  if (!shared.isEmpty()) {
    if (auto other = std::static_pointer_cast<Logs>(sharedLists().value(shared).lock())) {
      byOwner_.insert(owner, other);
      co_return other;
    }
  }
  auto logs = std::make_shared<Logs>();
  if (store_) {
    try {
      auto reading = store_->getValue(storageKey(owner));
      const QString text = co_await std::move(reading);
      const std::string utf8 = text.toStdString();
      const auto stored = text.isEmpty() ? std::nullopt : tryParseJson(utf8, json_limits::kStored);
      if (stored && stored->is_array()) {
        for (const Json& value : *stored) {
          // Caught for each value, so one unreadable log does not cost the others.
          try {
            // A log a batch holds is kept with its key; a log alone as it is sent.
            const bool held = value.is_object() && value.contains("log") && value.contains("batch");
            const Json& log = held ? value["log"] : value;
            const QString batch = held && value["batch"].is_string() ? toQString(value["batch"].get<std::string>())
                                                                     : QString();
            logs->entries.push_back(Entry{logs->nextKey++, SrsStudyLog::fromJson(log), batch});
          } catch (const std::exception& e) {
            LogUtils::log(QStringLiteral("⚠️ [SRS] 跳过无法读取的学习记录: ") + errorText(e));
          }
        }
      }
    } catch (const std::exception& e) {
      LogUtils::log(QStringLiteral("⚠️ [SRS] 读取待提交的学习记录失败: ") + errorText(e));
    }
  }
  // Another outbox may have read the same list while this one did: one list stays.
  if (auto known = byOwner_.value(owner)) co_return known;
  // Checked again because reading the store suspended. Nothing awaits between this check and the
  // inserts, so no second list can slip in.
  if (!shared.isEmpty()) {
    if (auto other = std::static_pointer_cast<Logs>(sharedLists().value(shared).lock())) {
      byOwner_.insert(owner, other);
      co_return other;
    }
    sharedLists().insert(shared, logs);
  }
  byOwner_.insert(owner, logs);
  co_return logs;
}

// Rewrites the owner's whole list from memory, so `logsOf` must have loaded it first; for an owner
// not loaded it would store an empty array.
QCoro::Task<> SrsStudyLogOutbox::write(QString owner) {
  if (!store_) co_return;
  Json list = Json::array();
  if (const auto logs = byOwner_.value(owner)) {
    for (const Entry& entry : logs->entries) {
      if (entry.batch.isEmpty()) list.push_back(entry.log.toJson());
      else list.push_back(Json{{"batch", toStd(entry.batch)}, {"log", entry.log.toJson()}});
    }
  }
  try {
    auto writing = store_->insertOrUpdate(storageKey(owner), QString::fromStdString(list.dump()));
    co_await std::move(writing);
  } catch (const std::exception& e) {
    // They are still sent from memory, just not beyond this run.
    LogUtils::log(QStringLiteral("⚠️ [SRS] 保存待提交的学习记录失败: ") + errorText(e));
  }
}

}  // namespace pellbrook
