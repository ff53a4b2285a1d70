/*
 * Stores unfinished mock exams in the local table mock_exam_draft, with the paper and the answers
 * packed as JSON texts. keep binds its values in the order of `kColumns`, and draftOf takes them
 * out by the same positions for find and ofSubject. Reads give nothing when there is no database
 * and log a row they cannot decode, while keep and remove throw without a database. The functions
 * on the container work out the owner and wait for the store before they call it.
 */
#include "data/areas/mock_exam/mock_exam_draft.h"

#include <QSet>

#include <algorithm>

#include "core/async/clock.h"
#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "core/json/json_fields.h"
#include "core/json/json_input.h"
#include "data/storage/provider_await.h"
#include "data/storage/sqlite_provider.h"
#include "data/session/user_data_owner_provider.h"
#include "data/sqlite/sqlite_database.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// The order is shared with the values bound in keep, after userId, and with the indexes 0 to 6 in
// draftOf. A column added or moved here has to be followed in both, and in the number of
// placeholders of the INSERT.
const QString kColumns =
    QStringLiteral("examId, subjectId, startTime, timeSpent, paper, answers, updateTime");

std::string paperText(const std::vector<MockExamPaperSlot>& paper) {
  Json list = Json::array();
  for (const MockExamPaperSlot& slot : paper) {
    Json item = Json::object();
    // These key names are the stored format. draftOf looks for the same "id" and "seed", so after
    // a rename here the papers already kept would lose their slots or seeds.
    item["id"] = toStd(slot.questionId);
    item["seed"] = slot.optionSeed;
    list.push_back(std::move(item));
  }
  return list.dump();
}

std::string answersText(const std::vector<MockExamChoice>& answers) {
  Json list = Json::array();
  for (const MockExamChoice& choice : answers) {
    Json item = Json::object();
    item["questionId"] = toStd(choice.questionId);
    item["keys"] = toStd(choice.keys);
    list.push_back(std::move(item));
  }
  return list.dump();
}

// Throws for anything but a JSON list, which makes the whole draft unreadable instead of restoring
// an exam without its paper or answers. `what` only names the column in the message.
Json storedList(const SqlValue& value, const char* what) {
  const auto* text = std::get_if<QString>(&value);
  // Has to stay a named local: the view given to the parser points into these bytes.
  const QByteArray bytes = text ? text->toUtf8() : QByteArray();
  std::optional<Json> list = tryParseJson(std::string_view(bytes.constData(), bytes.size()), json_limits::kStored);
  if (!list || !list->is_array()) throw AppError(QStringLiteral("the kept %1 is not a list").arg(QString::fromLatin1(what)));
  return *list;
}

qint64 storedInteger(const SqlValue& value) {
  const auto* n = std::get_if<qint64>(&value);
  return n ? *n : 0;
}

// A row of `kColumns`, in that order.
MockExamDraft draftOf(const SqlRow& row) {
  MockExamDraft draft;
  const auto* examId = std::get_if<QString>(&row.value(0));
  const auto* subjectId = std::get_if<QString>(&row.value(1));
  draft.examId = examId ? *examId : QString();
  draft.subjectId = subjectId ? *subjectId : QString();
  // Times are kept as milliseconds since the epoch. A value that is not an integer reads as 0,
  // which is the start of 1970 and not an invalid date.
  draft.startTime = QDateTime::fromMSecsSinceEpoch(storedInteger(row.value(2)));
  draft.timeSpentSeconds = std::max<qint64>(0, storedInteger(row.value(3)));
  // A damaged element is skipped on its own, unlike a damaged list. A slot needs an id to be kept;
  // a missing seed becomes 0.
  for (const Json& item : storedList(row.value(4), "paper")) {
    if (!item.is_object()) continue;
    const QString id = lenientText(item, "id").value_or(QString());
    if (id.isEmpty()) continue;
    const qint64 seed = lenientInteger(fieldOrNull(item, "seed")).value_or(0);
    // Clamped before the cast, which alone would wrap: 4294967296 becomes 4294967295 instead of 0,
    // and -1 becomes 0 instead of 4294967295.
    draft.paper.push_back({id, static_cast<quint32>(std::clamp<qint64>(seed, 0, 0xffffffffLL))});
  }
  for (const Json& item : storedList(row.value(5), "answers")) {
    if (!item.is_object()) continue;
    const QString questionId = lenientText(item, "questionId").value_or(QString());
    const QString keys = lenientText(item, "keys").value_or(QString());
    // An entry lacking either text is dropped, so each answer read back names a question and a
    // choice.
    if (!questionId.isEmpty() && !keys.isEmpty()) draft.answers.push_back({questionId, keys});
  }
  draft.updateTime = QDateTime::fromMSecsSinceEpoch(storedInteger(row.value(6)));
  return draft;
}

std::shared_ptr<SqliteDatabase> requireDatabase(const std::shared_ptr<SqliteDatabase>& db) {
  if (!db) throw ServiceError(QStringLiteral("本机学习记录不可用，作答无法保存"));
  return db;
}

}  // namespace

// Answers to questions that are not on the paper are left out: with A, B and C on the paper and
// answers to A, C and D, the result is 2. It counts entries in `answers`, not distinct questions.
int MockExamDraft::answeredCount() const {
  QSet<QString> onPaper;
  for (const MockExamPaperSlot& slot : paper) onPaper.insert(slot.questionId);
  return static_cast<int>(std::count_if(answers.begin(), answers.end(),
                                        [&](const MockExamChoice& c) { return onPaper.contains(c.questionId); }));
}

QCoro::Task<> MockExamDraftStore::keep(QString userId, MockExamDraft draft) {
  // Checked before anything is packed, and the local copy keeps the database alive while the
  // coroutine waits.
  auto db = requireDatabase(db_);
  // The last value is the clock's time at this call; the draft's own updateTime is not written.
  const std::vector<SqlValue> values = {
      userId,
      draft.examId,
      draft.subjectId,
      static_cast<qint64>(draft.startTime.toMSecsSinceEpoch()),
      draft.timeSpentSeconds,
      toQString(paperText(draft.paper)),
      toQString(answersText(draft.answers)),
      static_cast<qint64>(AppClock::get().now().toMSecsSinceEpoch()),
  };
  auto writing = db->run([values](SqliteConnection& c) {
    // REPLACE removes a row that clashes on a unique key and inserts the new one, so saving again
    // overwrites the whole row and merges nothing.
    c.execute(QStringLiteral("INSERT OR REPLACE INTO mock_exam_draft (userId, ") + kColumns +
                  QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
              values);
  });
  co_await writing;
}

QCoro::Task<std::optional<MockExamDraft>> MockExamDraftStore::find(QString userId, QString examId) {
  if (!db_) co_return std::nullopt;
  auto reading = db_->run([userId, examId](SqliteConnection& c) {
    return c.query(QStringLiteral("SELECT ") + kColumns +
                       QStringLiteral(" FROM mock_exam_draft WHERE userId = ? AND examId = ?"),
                   {userId, examId});
  });
  const SqlRows rows = co_await reading;
  std::optional<MockExamDraft> draft;
  if (rows.empty()) co_return draft;
  try {
    // When this throws, `draft` stays empty and the caller gets the same answer as for no row; the
    // row itself remains in the table.
    draft = draftOf(rows.front());
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ 保存的模拟考试无法读取 %1: %2").arg(examId, errorText(e)));
  }
  co_return draft;
}

QCoro::Task<std::vector<MockExamDraft>> MockExamDraftStore::ofSubject(QString userId, QString subjectId) {
  std::vector<MockExamDraft> drafts;
  if (!db_) co_return drafts;
  auto reading = db_->run([userId, subjectId](SqliteConnection& c) {
    return c.query(QStringLiteral("SELECT ") + kColumns +
                       QStringLiteral(" FROM mock_exam_draft WHERE userId = ? AND subjectId = ? "
                                      "ORDER BY startTime DESC, updateTime DESC"),
                   {userId, subjectId});
  });
  const SqlRows rows = co_await reading;
  for (const SqlRow& row : rows) {
    // The try sits inside the loop, so an unreadable row costs only itself and the subject's other
    // exams are still returned.
    try {
      drafts.push_back(draftOf(row));
    } catch (const std::exception& e) {
      LogUtils::log(QStringLiteral("⚠️ 保存的模拟考试无法读取: ") + errorText(e));
    }
  }
  co_return drafts;
}

QCoro::Task<> MockExamDraftStore::remove(QString userId, QString examId) {
  auto db = requireDatabase(db_);
  auto writing = db->run([userId, examId](SqliteConnection& c) {
    // Removing a draft that is not there is no error: the DELETE then matches no row.
    c.execute(QStringLiteral("DELETE FROM mock_exam_draft WHERE userId = ? AND examId = ?"), {userId, examId});
  });
  co_await writing;
}

const state::FutureProvider<std::shared_ptr<MockExamDraftStore>> mockExamDraftStoreProvider =
    storeOnUserDatabase<MockExamDraftStore>(QStringLiteral("模拟考试作答只在本次运行中有效"), "mockExamDraftStoreProvider");

QString mockExamDraftOwner(state::Container& container) {
  // Without a user id the owner is an empty text, which goes into the queries like any other id.
  return container.read(userDataOwnerProvider)->userId().value_or(QString());
}

QCoro::Task<std::vector<MockExamDraft>> keptMockExams(state::Container& container, QString subjectId) {
  // Read before the first wait, so a change of user while the store opens does not alter whose
  // drafts are asked for.
  const QString owner = mockExamDraftOwner(container);
  std::vector<MockExamDraft> drafts;
  // Failing to open the store and failing to read it both end in the log and an empty list, which
  // the caller cannot tell from having no drafts.
  try {
    auto opening = state::awaitFuture(container, mockExamDraftStoreProvider);
    auto store = co_await opening;
    auto reading = store->ofSubject(owner, subjectId);
    drafts = co_await reading;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ 读取未交卷的模拟考试失败: ") + errorText(e));
  }
  co_return drafts;
}

// Unlike keptMockExams, it lets a failure to open the store or delete the row reach the caller,
// who would otherwise take the draft for gone.
QCoro::Task<> forgetKeptMockExam(state::Container& container, QString examId) {
  const QString owner = mockExamDraftOwner(container);
  auto opening = state::awaitFuture(container, mockExamDraftStoreProvider);
  auto store = co_await opening;
  auto removing = store->remove(owner, examId);
  co_await removing;
}

}  // namespace pellbrook
