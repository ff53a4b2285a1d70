/*
 * Loads the favourite questions of the current subject for the page. The builder reads the subject
 * and starts a coroutine that awaits the favourites service, then asks it for the rows.
 */
#include "data/areas/favorites/favorites_providers.h"

#include "data/areas/favorites/favorites_service.h"
#include "data/storage/provider_await.h"
#include "data/storage/subject_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// Takes the ref as a shared pointer and the subject by value, because the coroutine goes on after
// the builder has returned. It calls favoriteQuestions, which lets failures through, and not
// getFavoriteQuestions, which would turn them into an empty list.
QCoro::Task<std::vector<Question>> loadFavorites(std::shared_ptr<state::Ref> ref, QString subjectId) {
  auto opening = watchFuture(ref, favoritesServiceProvider);
  auto service = co_await opening;
  LogUtils::log(QStringLiteral("[收藏页面] 开始加载收藏题目列表"));
  LogUtils::log(QStringLiteral("[收藏页面] 当前科目: ") + subjectId);
  auto loading = service->favoriteQuestions(subjectId);
  std::vector<Question> questions = co_await loading;
  LogUtils::log(QStringLiteral("[收藏页面] 加载完成 - 题目数量: ") + QString::number(questions.size()));
  co_return questions;
}

}  // namespace

const state::FutureProvider<std::vector<Question>> favoriteQuestionsProvider(
    [](state::Ref& ref) {
      belongsToSignedInUser(ref);
      const auto& subject = ref.watch(currentSubjectProvider)->subject();
      // Without a subject the id is empty, which the service answers with an empty list and no
      // request.
      return loadFavorites(ref.shared(), subject ? subject->id : QString());
    },
    QStringLiteral("favoriteQuestionsProvider"), /*autoDispose=*/true);

}  // namespace pellbrook
