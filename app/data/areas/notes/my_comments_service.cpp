/*
 * Turns the server's reply about the user's comments into question ids. commentedQuestionIds
 * awaits the comment client and hands the reply to readMyCommentQuestionIds, which keeps two cases
 * apart: a refusal is logged and thrown on to the caller, while a reply that holds no list gives
 * an empty result.
 */
#include "data/areas/notes/my_comments_service.h"

#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "data/api/reply_reading.h"
#include "data/areas/comments/comment_api_service.h"
#include "data/areas/comments/comment_model.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

void log(const QString& line) { LogUtils::log(QStringLiteral("[MyCommentsProvider] ") + line); }

}  // namespace

QStringList readMyCommentQuestionIds(const Json& reply) {
  Json data;
  try {
    data = requireSucceeded(reply, QStringLiteral("笔记暂时无法加载，请稍后重试"));
  } catch (const ServiceError& refusal) {
    log(QStringLiteral("服务器拒绝: ") + refusal.message());
    throw;
  }
  QStringList ids;
  if (!data.is_array()) return ids;
  for (const Json& element : data) {
    if (!element.is_object()) continue;
    QString id;
    // The catch sits inside the loop, so an unreadable comment costs only its own entry and the
    // ids around it are still gathered.
    try {
      id = Comment::fromJson(element).objectId;
    } catch (const std::exception& e) {
      log(QStringLiteral("跳过无法读取的评论: ") + errorText(e));
      continue;
    }
    if (!id.isEmpty()) ids << id;
  }
  ids.removeDuplicates();
  return ids;
}

QCoro::Task<QStringList> MyCommentsService::commentedQuestionIds(QString subjectId) {
  auto asking = comments_->getMyComments(subjectId);
  const ApiResponse reply = co_await asking;
  co_return readMyCommentQuestionIds(reply.data);
}

const state::Provider<std::shared_ptr<MyCommentsService>> myCommentsServiceProvider(
    [](state::Ref& ref) { return std::make_shared<MyCommentsService>(ref.watch(commentApiServiceProvider)); },
    QStringLiteral("myCommentsServiceProvider"));

}  // namespace pellbrook
