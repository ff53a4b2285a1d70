#pragma once

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/json/json_fwd.h"
#include "core/state/provider.h"
#include "data/models/question_bank_models.h"

namespace pellbrook {

class FavoriteApiService;
class SqliteDatabase;

// The user's favourite questions: ids kept on the server per subject, rows
// from the local question bank. Nothing is cached; every call asks the server.
// The get* calls never throw (the practice screen marks favourites with them);
// the favourites page uses favoriteQuestions, which tells a failure from an
// empty list.
class FavoritesService {
 public:
  FavoritesService(std::shared_ptr<SqliteDatabase> questionDb, std::shared_ptr<FavoriteApiService> api)
      : db_(std::move(questionDb)), api_(std::move(api)) {}

  // Distinct ids in the server's order; empty on any failure.
  QCoro::Task<QStringList> getFavoriteQuestionIds(QString subjectId);
  // The local rows of the favourites, highest orderNum first; empty on any failure.
  QCoro::Task<std::vector<Question>> getFavoriteQuestions(QString subjectId);
  // The same rows; a failure of the server or the bank throws (empty only
  // when there are none).
  QCoro::Task<std::vector<Question>> favoriteQuestions(QString subjectId);
  // The new flag as the server reports it; none when the toggle failed, so a
  // caller can keep what it showed before.
  QCoro::Task<std::optional<bool>> toggleFavorite(QString questionId, QString subjectId, QString chapterId = {},
                                                  QString knowledgePointId = {});
  // Takes a favourite out through the server's toggle. A toggle that failed
  // throws; one that made the question a favourite again (it had been removed
  // elsewhere) is toggled back, so the question ends up removed either way.
  QCoro::Task<> removeFavorite(QString questionId, QString subjectId);

  // The lenient reading of a reply's `questionIds`: a list of ids or of objects
  // holding one, or one comma-separated text; trimmed, blanks and repeats dropped.
  static QStringList readQuestionIds(const Json& value);

 private:
  // The ids as the server lists them; throws when they cannot be had.
  QCoro::Task<QStringList> fetchFavoriteQuestionIds(QString subjectId);
  QCoro::Task<std::vector<Question>> localRows(QString subjectId, QStringList ids);

  std::shared_ptr<SqliteDatabase> db_;
  std::shared_ptr<FavoriteApiService> api_;
};

// Waits for the user database and the question bank, then builds the service on the bank.
extern const state::FutureProvider<std::shared_ptr<FavoritesService>> favoritesServiceProvider;

}  // namespace pellbrook
