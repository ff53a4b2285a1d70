/*
 * Loads the questions the user has commented on in the current subject, grouped by a filter. The
 * provider reads the subject and starts a coroutine, which asks the service for the question ids
 * and passes them on to be grouped. Results are held per filter, so a change in the comments has
 * to invalidate each grouping.
 */
#include "data/areas/notes/my_comments_providers.h"

#include "core/errors/app_error.h"
#include "data/areas/notes/my_comments_service.h"
#include "data/storage/subject_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

void log(const QString& line) { LogUtils::log(QStringLiteral("[MyCommentsProvider] ") + line); }

// Takes its arguments by value, and the ref as a shared pointer, because the coroutine can outlive
// the provider callback that started it.
QCoro::Task<MyCommentsState> loadMyComments(std::shared_ptr<state::Ref> ref, std::optional<Subject> subject,
                                            MyCommentFilter filter) {
  if (!subject) co_return MyCommentsState{};
  try {
    auto service = ref->watch(myCommentsServiceProvider);
    auto asking = service->commentedQuestionIds(subject->id);
    const QStringList ids = co_await asking;
    log(QStringLiteral("评论过的题目: %1").arg(ids.size()));
    if (ids.isEmpty()) co_return MyCommentsState{};
    auto grouping = loadQuestionGroups(ref, ids, subject->id, filter, QuestionOrder::asListed);
    MyCommentsState groups = co_await grouping;
    log(QStringLiteral("当前科目 %1 分组 %2 个").arg(subject->id).arg(groups.size()));
    co_return groups;
  } catch (const std::exception& e) {
    log(QStringLiteral("加载失败: ") + errorText(e));
    // Rethrown after logging so that a failed load does not pass for an empty list.
    throw;
  }
}

}  // namespace

const state::FutureProviderFamily<MyCommentsState, MyCommentFilter> myCommentsProvider(
    [](state::Ref& ref, const MyCommentFilter& filter) {
      belongsToSignedInUser(ref);
      const auto& subject = ref.watch(currentSubjectProvider)->subject();
      return loadMyComments(ref.shared(), subject, filter);
    },
    QStringLiteral("myCommentsProvider"), /*autoDispose=*/true);

void invalidateMyComments(state::Container& container) {
  for (MyCommentFilter filter : kQuestionGroupings) container.invalidate(myCommentsProvider(filter));
}

}  // namespace pellbrook
