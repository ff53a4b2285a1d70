/*
 * Joins the server's list of favourite ids with the question rows of the local database. Loading
 * runs in two steps: the ids are fetched and cleaned, then localRows selects the matching rows of
 * the subject. The reading methods come in two strengths: fetchFavoriteQuestionIds and
 * favoriteQuestions let failures through, while the two get methods log them and answer with an
 * empty list. Changes go through a toggle on the server, on which removeFavorite builds a removal.
 * The provider at the end opens the databases before it creates the service.
 */
#include "data/areas/favorites/favorites_service.h"

#include <QSet>

#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "data/api/reply_reading.h"
#include "data/areas/favorites/favorite_api_service.h"
#include "data/storage/provider_await.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/question_bank/question_service_sqlite.h"
#include "data/sqlite/sqlite_database.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

const QString kTag = QStringLiteral("[收藏Service] ");

QString jsonText(const Json& data, const char* key) {
  if (!data.is_object() || !data.contains(key)) return QStringLiteral("null");
  return toQString(data[key].dump());
}

// Names the JSON kind for the log; anything not tested above the last line, null included, comes
// out as "Null".
QString kindOf(const Json& v) {
  if (v.is_array()) return QStringLiteral("List");
  if (v.is_string()) return QStringLiteral("String");
  if (v.is_object()) return QStringLiteral("Map");
  if (v.is_number()) return QStringLiteral("num");
  if (v.is_boolean()) return QStringLiteral("bool");
  return QStringLiteral("Null");
}

}  // namespace

// Accepts an array of ids or objects, or a single text with commas, and returns trimmed,
// non-empty, distinct ids in order of first appearance. The text "12, 7,,12" splits into four
// parts and leaves 12 and 7. localRows relies on the ids being distinct when it compares counts.
QStringList FavoritesService::readQuestionIds(const Json& value) {
  QStringList raw;
  if (value.is_array()) {
    for (const Json& element : value) {
      // An object stands for the id under one of these keys, and any other element stands for
      // itself. Where no id is found the pointer is null, and the element is skipped without
      // failing the whole list.
      const Json* picked = element.is_object()
                               ? presentField(element, {"questionId", "QuestionId", "questionid", "id", "Id"})
                               : &element;
      if (picked && !picked->is_null()) raw << textForm(*picked);
    }
  } else {
    raw = textForm(value).split(QLatin1Char(','));
  }
  QStringList ids;
  QSet<QString> seen;
  for (const QString& id : raw) {
    const QString trimmed = id.trimmed();
    // Trimming comes before the duplicate test, so "7" and " 7" count as one id. The set answers
    // the lookup while the list keeps the order.
    if (trimmed.isEmpty() || seen.contains(trimmed)) continue;
    seen.insert(trimmed);
    ids << trimmed;
  }
  return ids;
}

// Throws when the server refuses, so callers can tell a failure from a subject without favourites.
QCoro::Task<QStringList> FavoritesService::fetchFavoriteQuestionIds(QString subjectId) {
  LogUtils::log(kTag + QStringLiteral("getFavoriteQuestionIds开始 - SubjectId: ") + subjectId);
  auto pending = api_->list(subjectId);
  ApiResponse reply = co_await pending;
  LogUtils::log(kTag + QStringLiteral("API响应 - success: ") + jsonText(reply.data, "success") +
                QStringLiteral(", data: ") + toQString(reply.data.dump()));
  // The ids come beside `success`, not in `data`.
  requireSucceeded(reply.data, QStringLiteral("收藏列表暂时无法加载，请稍后重试"));
  // The contains test matters: `reply` is not const, and operator[] on a missing key would insert
  // it into the reply.
  const Json value = reply.data.contains("questionIds") ? reply.data["questionIds"] : Json();
  LogUtils::log(kTag + QStringLiteral("questionIds原始数据 - Type: ") + kindOf(value) + QStringLiteral(", Value: ") +
                toQString(value.dump()));
  // A missing or null list means no favourites, not an error. It has to be settled before
  // readQuestionIds, whose branch for non-arrays would treat the null as text.
  if (value.is_null()) {
    LogUtils::log(kTag + QStringLiteral("questionIds为null，返回空列表"));
    co_return QStringList{};
  }
  const QStringList ids = readQuestionIds(value);
  LogUtils::log(kTag + QStringLiteral("getFavoriteQuestionIds结果 - SubjectId: ") + subjectId +
                QStringLiteral(", Count: ") + QString::number(ids.size()) + QStringLiteral(", QuestionIds: ") +
                ids.join(QStringLiteral(", ")));
  co_return ids;
}

// The lenient form of fetchFavoriteQuestionIds: a blank subject sends no request, and a failure is
// only logged. An empty result therefore does not prove that there are no favourites.
QCoro::Task<QStringList> FavoritesService::getFavoriteQuestionIds(QString subjectId) {
  if (subjectId.trimmed().isEmpty()) {
    LogUtils::log(kTag + QStringLiteral("getFavoriteQuestionIds跳过 - SubjectId为空"));
    co_return QStringList{};
  }
  try {
    auto fetching = fetchFavoriteQuestionIds(subjectId);
    QStringList ids = co_await fetching;
    co_return ids;
  } catch (const std::exception& e) {
    LogUtils::log(kTag + QStringLiteral("getFavoriteQuestionIds错误 - SubjectId: ") + subjectId +
                  QStringLiteral(", Error: ") + errorText(e));
    co_return QStringList{};
  }
}

// The lenient form of favoriteQuestions, with failures logged and answered by an empty list.
QCoro::Task<std::vector<Question>> FavoritesService::getFavoriteQuestions(QString subjectId) {
  try {
    auto loading = favoriteQuestions(subjectId);
    std::vector<Question> rows = co_await loading;
    co_return rows;
  } catch (const std::exception& e) {
    LogUtils::log(kTag + QStringLiteral("getFavoriteQuestions错误 - Error: ") + errorText(e));
    co_return std::vector<Question>{};
  }
}

// Lets a failure of the server or the database reach the caller. An empty list means a blank
// subject, no favourite ids, or no matching rows in the local database.
QCoro::Task<std::vector<Question>> FavoritesService::favoriteQuestions(QString subjectId) {
  if (subjectId.trimmed().isEmpty()) {
    LogUtils::log(kTag + QStringLiteral("getFavoriteQuestions跳过 - SubjectId为空"));
    co_return std::vector<Question>{};
  }
  LogUtils::log(kTag + QStringLiteral("getFavoriteQuestions开始 - SubjectId: ") + subjectId);
  auto pendingIds = fetchFavoriteQuestionIds(subjectId);
  const QStringList ids = co_await pendingIds;
  // Stops here so that localRows always has at least one id to put into its IN lists.
  if (ids.isEmpty()) {
    LogUtils::log(kTag + QStringLiteral("getFavoriteQuestions - 收藏列表为空"));
    co_return std::vector<Question>{};
  }
  auto reading = localRows(subjectId, ids);
  std::vector<Question> rows = co_await reading;
  co_return rows;
}

// Selects by subject and id. The rows come back by descending orderNum, not in the order in which
// the server listed the ids.
QCoro::Task<std::vector<Question>> FavoritesService::localRows(QString subjectId, QStringList ids) {
  LogUtils::log(kTag + QStringLiteral("getFavoriteQuestions - 开始从本地数据库查询题目, Count: ") +
                QString::number(ids.size()) + QStringLiteral(", QuestionIds: ") + ids.join(QStringLiteral(", ")));
  // Captures copies, so the query does not depend on this coroutine's own variables.
  auto query = db_->run([subjectId, ids](SqliteConnection& c) {
    // The values must follow the order of the placeholders: the subject, then the ids once for
    // each IN list. Two ids make 1 + 2 + 2 = 5 values. The second list compares the id as text, so
    // a stored number 12 also matches the bound text "12".
    std::vector<SqlValue> values{subjectId};
    for (const QString& id : ids) values.emplace_back(id);
    for (const QString& id : ids) values.emplace_back(id);
    const QString placeholders = sqlPlaceholders(ids.size());
    return pellbrook::readQuestions(c,
                                    selectQuestions(QuestionFields::ListRow) +
                                        QStringLiteral(" WHERE subjectid = ? AND (id IN (") +
                                        placeholders + QStringLiteral(") OR CAST(id AS TEXT) IN (") + placeholders +
                                        QStringLiteral(")) ORDER BY orderNum DESC"),
                                    values);
  });
  std::vector<Question> rows = co_await query;
  LogUtils::log(kTag + QStringLiteral("getFavoriteQuestions - 本地数据库查询结果, Count: ") +
                QString::number(rows.size()));
  // The ids are distinct, so fewer rows than ids means that some questions are not in the local
  // database under this subject. That is only logged with the missing ids; the rows that were
  // found are still returned.
  if (rows.size() < static_cast<size_t>(ids.size())) {
    QSet<QString> found;
    for (const auto& q : rows) found.insert(q.id());
    QStringList missing;
    for (const QString& id : ids) {
      if (!found.contains(id)) missing << id;
    }
    LogUtils::log(kTag + QStringLiteral("⚠️ 警告：本地数据库缺少题目！收藏ID数量: ") + QString::number(ids.size()) +
                  QStringLiteral(", 本地题目数量: ") + QString::number(rows.size()));
    LogUtils::log(kTag + QStringLiteral("⚠️ 缺失的题目ID: ") + missing.join(QStringLiteral(", ")));
  }
  co_return rows;
}

// Flips the favourite state on the server and returns the new state: true when the question is now
// a favourite. A refusal or an exception gives none, in which case the state on the server is not
// known here. Calling it twice flips twice, so it is no plain "add" or "remove".
QCoro::Task<std::optional<bool>> FavoritesService::toggleFavorite(QString questionId, QString subjectId,
                                                                  QString chapterId, QString knowledgePointId) {
  LogUtils::log(kTag + QStringLiteral("toggleFavorite开始 - QuestionId: ") + questionId +
                QStringLiteral(", SubjectId: ") + subjectId + QStringLiteral(", ChapterId: ") + chapterId +
                QStringLiteral(", KnowledgePointId: ") + knowledgePointId);
  try {
    auto pending = api_->toggle(chapterId, knowledgePointId, questionId, subjectId);
    ApiResponse reply = co_await pending;
    LogUtils::log(kTag + QStringLiteral("toggleFavorite响应 - success: ") + jsonText(reply.data, "success") +
                  QStringLiteral(", data: ") + toQString(reply.data.dump()));
    if (!succeeded(reply.data)) co_return std::nullopt;
    auto it = reply.data.find("isFavorited");
    // Thrown inside the try, so it ends in the catch below: it is logged and the caller gets none,
    // not an exception.
    if (it == reply.data.end() || !it->is_boolean()) throw ServiceError(QStringLiteral("isFavorited is not a bool"));
    const bool favorited = it->get<bool>();
    LogUtils::log(kTag + QStringLiteral("toggleFavorite结果 - QuestionId: ") + questionId +
                  QStringLiteral(", IsFavorited: ") + (favorited ? QStringLiteral("true") : QStringLiteral("false")));
    co_return favorited;
  } catch (const std::exception& e) {
    LogUtils::log(kTag + QStringLiteral("toggleFavorite错误 - QuestionId: ") + questionId + QStringLiteral(", Error: ") +
                  errorText(e));
    co_return std::nullopt;
  }
}

// Makes a removal out of toggles and returns normally only once the server reports the question as
// no favourite. A favourite takes one toggle (false). One already removed elsewhere takes two: the
// first reports true, the second false.
QCoro::Task<> FavoritesService::removeFavorite(QString questionId, QString subjectId) {
  LogUtils::log(kTag + QStringLiteral("removeFavorite - QuestionId: ") + questionId + QStringLiteral(", SubjectId: ") +
                subjectId);
  // Two toggles at most: the second undoes a first that found the question
  // already removed (on another device) and added it back.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto pending = toggleFavorite(questionId, subjectId);
    const std::optional<bool> favorited = co_await pending;
    // Without a known state another toggle could add the question back, so the loop ends here
    // instead of trying again.
    if (!favorited) throw ServiceError(QStringLiteral("服务器未能取消收藏，请稍后重试"));
    if (!*favorited) co_return;
    LogUtils::log(kTag + QStringLiteral("removeFavorite - 题目已不在收藏中，撤销这次切换 - QuestionId: ") + questionId);
  }
  // Reached only when both toggles reported the question as a favourite.
  throw ServiceError(QStringLiteral("服务器未能取消收藏，请稍后重试"));
}

namespace {
// Holds the ref as a shared pointer because it is needed again after each await.
QCoro::Task<std::shared_ptr<FavoritesService>> makeFavoritesService(std::shared_ptr<state::Ref> ref) {
  auto userDb = watchFuture(ref, userSqliteProvider);
  // Awaited only for its completion: the value is dropped, and the service gets the handle from
  // sqliteProvider, which is asked for afterwards.
  co_await userDb;
  auto questionDb = watchFuture(ref, sqliteProvider);
  DatabaseHandle db = co_await questionDb;
  co_return std::make_shared<FavoritesService>(db, ref->watch(favoriteApiServiceProvider));
}
}  // namespace

const state::FutureProvider<std::shared_ptr<FavoritesService>> favoritesServiceProvider(
    [](state::Ref& ref) { return makeFavoritesService(ref.shared()); }, QStringLiteral("favoritesServiceProvider"));

}  // namespace pellbrook
