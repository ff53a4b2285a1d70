/*
 * Fetches the signed-in user's comments for the current subject, reduces them to distinct question
 * ids, loads those questions and passes them on to be grouped. The provider family runs one such
 * load for a given grouping. A missing subject or a reply without usable ids gives empty groups,
 * while a refusal or failure leaves as an exception, so the two stay distinguishable.
 */
#include "ui/pages/notes/my_comments_provider.h"

#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "data/api/reply_reading.h"
#include "data/api/services/api_service.h"
#include "data/models/comment_model.h"
#include "data/providers/data_service_providers.h"
#include "data/providers/provider_await.h"
#include "data/providers/subject_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

void log(const QString& line) { LogUtils::log(QStringLiteral("[MyCommentsProvider] ") + line); }

// The arguments are held by value because the coroutine can go on after the provider's callback
// has returned, when its references would no longer be good.
QCoro::Task<MyCommentsState> loadMyComments(std::shared_ptr<state::Ref> ref, std::optional<Subject> subject,
                                            MyCommentFilter filter) {
  if (!subject) co_return MyCommentsState{};
  try {
    auto opening = watchFuture(ref, questionServiceProvider);
    auto questions = co_await opening;
    const auto api = ref->watch(commentApiServiceProvider);
    auto asking = api->getMyComments(subject->id);
    const ApiResponse reply = co_await asking;
    const QStringList ids = readMyCommentQuestionIds(reply.data);
    log(QStringLiteral("评论过的题目: %1").arg(ids.size()));
    // Without ids neither the question lookup nor the grouping is run.
    if (ids.isEmpty()) co_return MyCommentsState{};
    auto reading = questions->getByIdsInOrder(ids);
    std::vector<Question> rows = co_await reading;
    auto grouping = groupAndNameQuestions(ref, std::move(rows), subject->id, filter);
    MyCommentsState groups = co_await grouping;
    log(QStringLiteral("当前科目 %1 分组 %2 个").arg(subject->id).arg(groups.size()));
    co_return groups;
  } catch (const std::exception& e) {
    log(QStringLiteral("加载失败: ") + errorText(e));
    // Logged and passed on: returning empty groups here would look like a user without notes.
    throw;
  }
}

}  // namespace

QStringList readMyCommentQuestionIds(const Json& reply) {
  if (!succeeded(reply)) {
    const QString message = serverMessage(reply, QStringLiteral("笔记暂时无法加载，请稍后重试"));
    log(QStringLiteral("服务器拒绝: ") + message);
    throw ServiceError(message);
  }
  const Json data = replyData(reply);
  QStringList ids;
  if (!data.is_array()) return ids;
  for (const Json& element : data) {
    if (!element.is_object()) continue;
    QString id;
    // One unreadable comment costs only itself; the rest of the list still counts.
    try {
      id = Comment::fromJson(element).objectId;
    } catch (const std::exception& e) {
      log(QStringLiteral("跳过无法读取的评论: ") + errorText(e));
      continue;
    }
    if (!id.isEmpty()) ids << id;
  }
  // The first occurrence stays: comments under q2, q1, q2 give q2, q1.
  ids.removeDuplicates();
  return ids;
}

const state::FutureProviderFamily<MyCommentsState, MyCommentFilter> myCommentsProvider(
    [](state::Ref& ref, const MyCommentFilter& filter) {
      belongsToSignedInUser(ref);
      const auto& subject = ref.watch(currentSubjectProvider)->subject();
      return loadMyComments(ref.shared(), subject, filter);
    },
    QStringLiteral("myCommentsProvider"), /*autoDispose=*/true);

void invalidateMyComments(state::Container& container) {
  // A grouping is a provider of its own, so dropping just one would leave the others with old
  // groups.
  for (MyCommentFilter filter : kQuestionGroupings) container.invalidate(myCommentsProvider(filter));
}

}  // namespace pellbrook
