#include "data/areas/srs/srs_study_log_outbox.h"

#include <algorithm>

#include "core/json/json_input.h"
#include "data/services/user_data/key_value_service_sqlite.h"
#include "core/errors/app_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

SrsStudyLogOutbox::SrsStudyLogOutbox(Sender sender, std::shared_ptr<KeyValueServiceSqlite> store, Owner owner)
    : sender_(std::move(sender)), store_(std::move(store)), owner_(std::move(owner)) {}

QString SrsStudyLogOutbox::storageKey(const QString& owner) { return QStringLiteral("srsPendingStudyLogs_") + owner; }

QCoro::Task<> SrsStudyLogOutbox::add(SrsStudyLog log) {
  std::function<QCoro::Task<>()> action = [this, log]() { return addNow(log); };
  auto running = queue_.run<void>(std::move(action));
  co_await std::move(running);
}

QCoro::Task<> SrsStudyLogOutbox::submitPending() {
  std::function<QCoro::Task<>()> action = [this]() { return submitNow(); };
  auto running = queue_.run<void>(std::move(action));
  co_await std::move(running);
}

QCoro::Task<std::vector<SrsStudyLog>> SrsStudyLogOutbox::pending() {
  std::function<QCoro::Task<std::vector<SrsStudyLog>>()> action = [this]() -> QCoro::Task<std::vector<SrsStudyLog>> {
    auto asking = owner_();
    const QString owner = co_await std::move(asking);
    auto reading = entriesOf(owner);
    const std::vector<Entry>* entries = co_await std::move(reading);
    std::vector<SrsStudyLog> logs;
    for (const Entry& entry : *entries) logs.push_back(entry.log);
    co_return logs;
  };
  auto running = queue_.run<std::vector<SrsStudyLog>>(std::move(action));
  co_return co_await std::move(running);
}

QCoro::Task<> SrsStudyLogOutbox::addNow(SrsStudyLog log) {
  auto asking = owner_();
  const QString owner = co_await std::move(asking);
  auto reading = entriesOf(owner);
  std::vector<Entry>* entries = co_await std::move(reading);
  entries->push_back(Entry{nextKey_++, std::move(log)});
  auto writing = write(owner);
  co_await std::move(writing);
}

QCoro::Task<> SrsStudyLogOutbox::submitNow() {
  auto asking = owner_();
  const QString owner = co_await std::move(asking);
  auto reading = entriesOf(owner);
  std::vector<Entry>* entries = co_await std::move(reading);
  if (entries->empty()) co_return;
  std::vector<quint64> sent;
  std::vector<SrsStudyLog> batch;
  for (const Entry& entry : *entries) {
    sent.push_back(entry.key);
    batch.push_back(entry.log);
  }
  auto sending = sender_(std::move(batch));
  co_await std::move(sending);
  // The list may have grown while the batch was out; only the sent go.
  std::vector<Entry>& now = byOwner_[owner];
  std::erase_if(now, [&sent](const Entry& e) { return std::find(sent.begin(), sent.end(), e.key) != sent.end(); });
  auto writing = write(owner);
  co_await std::move(writing);
}

QCoro::Task<std::vector<SrsStudyLogOutbox::Entry>*> SrsStudyLogOutbox::entriesOf(QString owner) {
  if (!byOwner_.contains(owner)) {
    std::vector<Entry> entries;
    if (store_) {
      try {
        auto reading = store_->getValue(storageKey(owner));
        const QString text = co_await std::move(reading);
        const std::string utf8 = text.toStdString();
        const auto stored = text.isEmpty() ? std::nullopt : tryParseJson(utf8, json_limits::kStored);
        if (stored && stored->is_array()) {
          for (const Json& value : *stored) {
            try {
              entries.push_back(Entry{nextKey_++, SrsStudyLog::fromJson(value)});
            } catch (const std::exception& e) {
              LogUtils::log(QStringLiteral("⚠️ [SRS] 跳过无法读取的学习记录: ") + errorText(e));
            }
          }
        }
      } catch (const std::exception& e) {
        LogUtils::log(QStringLiteral("⚠️ [SRS] 读取待提交的学习记录失败: ") + errorText(e));
      }
    }
    byOwner_.insert(owner, std::move(entries));
  }
  co_return &byOwner_[owner];
}

QCoro::Task<> SrsStudyLogOutbox::write(QString owner) {
  if (!store_) co_return;
  Json list = Json::array();
  for (const Entry& entry : byOwner_.value(owner)) list.push_back(entry.log.toJson());
  try {
    auto writing = store_->insertOrUpdate(storageKey(owner), QString::fromStdString(list.dump()));
    co_await std::move(writing);
  } catch (const std::exception& e) {
    // They are still sent from memory, just not beyond this run.
    LogUtils::log(QStringLiteral("⚠️ [SRS] 保存待提交的学习记录失败: ") + errorText(e));
  }
}

}  // namespace pellbrook
