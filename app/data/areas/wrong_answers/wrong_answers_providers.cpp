/*
 * Loads the current subject's wrong-answer book for one grouping. The provider watches the subject
 * and passes its id to loadWrongAnswers(), which fetches the question ids, adds them to the spaced
 * review and loads the grouped questions. A failed fetch fails the provider, while a failed review
 * import is only logged.
 */
#include "data/areas/wrong_answers/wrong_answers_providers.h"

#include "core/errors/app_error.h"
#include "data/areas/spaced_review/spaced_review.h"
#include "data/areas/wrong_answers/wrong_answers_service.h"
#include "data/storage/subject_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

QCoro::Task<WrongAnswersState> loadWrongAnswers(std::shared_ptr<state::Ref> ref, QString subjectId,
                                                QuestionGrouping grouping) {
  // Without a subject the book is empty and the server is not asked.
  if (subjectId.isEmpty()) co_return WrongAnswersState{};
  QStringList ids;
  try {
    auto service = ref->watch(wrongAnswersServiceProvider);
    auto fetching = service->wrongQuestionIds(subjectId);
    ids = co_await fetching;
  } catch (...) {
    LogUtils::log(QStringLiteral("获取错题列表失败: ") + errorText(std::current_exception()));
    // Thrown again so that watchers see an error and not an empty book.
    throw;
  }
  // Every question of the book is a review card; kept here, they are the book's copy for offline use.
  auto importing = addWrongQuestions(ref->container(), subjectId, ids);
  // QCoro tasks start when they are called, so this load is already under way while the import is
  // awaited below.
  auto loading = loadQuestionGroups(ref, ids, subjectId, grouping, QuestionOrder::asListed);
  try {
    co_await importing;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ 错题未能加入复习: ") + errorText(e));
  }
  WrongAnswersState groups = co_await loading;
  co_return groups;
}

}  // namespace

const state::FutureProviderFamily<WrongAnswersState, QuestionGrouping> wrongAnswersProvider(
    [](state::Ref& ref, const QuestionGrouping& grouping) {
      belongsToSignedInUser(ref);
      // Watched, so that a change of subject loads the book anew; no subject becomes an empty id.
      const auto& subject = ref.watch(currentSubjectProvider)->subject();
      return loadWrongAnswers(ref.shared(), subject ? subject->id : QString(), grouping);
    },
    QStringLiteral("wrongAnswersProvider"), /*autoDispose=*/true);

void invalidateWrongAnswers(state::Container& container) {
  for (QuestionGrouping grouping : kQuestionGroupings) container.invalidate(wrongAnswersProvider(grouping));
}

}  // namespace pellbrook
