/*
 * Sends the comment requests through CommentApiService and judges the replies with
 * requireSucceeded, which throws on a refusal. Reading a thread goes on to readCommentThread,
 * while the other calls ignore the returned data and finish quietly on success. Parameters are
 * taken by value so that they outlive the waits.
 */
#include "data/areas/comments/comments_service.h"

#include "core/json/json.h"
#include "data/api/reply_reading.h"
#include "data/areas/comments/comment_api_service.h"
#include "utils/log_utils.h"

namespace pellbrook {

QCoro::Task<CommentThread> CommentsService::thread(QString questionId) {
  auto request = api_->getList(questionId);
  const ApiResponse reply = co_await request;
  const Json data = requireSucceeded(reply.data, QString());
  // No data means an empty thread; readCommentThread would throw on null.
  if (data.is_null()) co_return CommentThread{};
  // Logged before the reading, so a value that is not a list shows as 0 ahead of the exception.
  LogUtils::log(QStringLiteral("📋 [Comments] 收到评论数据, 总数: %1").arg(data.is_array() ? data.size() : 0));
  co_return readCommentThread(data);
}

QCoro::Task<> CommentsService::post(QString content, QString questionId, QString subjectId, QString userId) {
  auto request = api_->create(content, questionId, subjectId, userId);
  const ApiResponse reply = co_await request;
  // Has to precede the check, which throws on a refusal and would skip the log.
  LogUtils::log(QStringLiteral("📡 API Response: ") + toQString(reply.data.dump()));
  requireSucceeded(reply.data, QStringLiteral("评论提交失败"));
}

QCoro::Task<> CommentsService::reply(QString content, QString questionId, QString commentId, QString userId) {
  auto request = api_->createReply(content, questionId, commentId, userId);
  const ApiResponse response = co_await request;
  requireSucceeded(response.data, QString());
}

QCoro::Task<> CommentsService::like(QString commentId, QString userId) {
  auto request = api_->like(commentId, userId);
  const ApiResponse reply = co_await request;
  // Called for its throw alone; reaching the end means the like was accepted.
  requireSucceeded(reply.data, QString());
}

QCoro::Task<> CommentsService::remove(QString commentId, QString userId) {
  auto request = api_->deleteComment(commentId, userId);
  const ApiResponse reply = co_await request;
  LogUtils::log(QStringLiteral("📡 Delete response: ") + toQString(reply.data.dump()));
  // Logs the refusal first, because the next call leaves by exception.
  if (!succeeded(reply.data)) LogUtils::log(QStringLiteral("❌ Delete failed: ") + toQString(reply.data.dump()));
  requireSucceeded(reply.data, QString());
}

// Takes its API service from commentApiServiceProvider, so both share the client set there.
const state::Provider<std::shared_ptr<CommentsService>> commentsServiceProvider(
    [](state::Ref& ref) { return std::make_shared<CommentsService>(ref.watch(commentApiServiceProvider)); },
    QStringLiteral("commentsServiceProvider"));

}  // namespace pellbrook
