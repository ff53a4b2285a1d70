#pragma once

#include <QString>

#include <memory>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/areas/comments/comment_api_service.h"
#include "data/areas/comments/comments_records.h"

namespace pellbrook {

// The comments on a question: its thread, and posting, replying, liking and
// deleting as the signed-in user. Every call throws ServiceError in the
// server's words when the server refuses (else in the fallback it names, or
// none), and a failed request as the client threw it.
class CommentsService {
 public:
  explicit CommentsService(std::shared_ptr<CommentApiService> api) : api_(std::move(api)) {}

  // The question's thread (none when the server lists nothing; no fallback
  // words; std::invalid_argument for a list that does not read).
  QCoro::Task<CommentThread> thread(QString questionId);
  // Posts a first-level comment ("评论提交失败"); the server's answer is logged.
  QCoro::Task<> post(QString content, QString questionId, QString subjectId, QString userId);
  // Replies to a comment (no fallback words).
  QCoro::Task<> reply(QString content, QString questionId, QString commentId, QString userId);
  // Likes a comment (no fallback words).
  QCoro::Task<> like(QString commentId, QString userId);
  // Deletes a comment or reply of the user's (no fallback words); the
  // server's answer is logged, and a refusal with it.
  QCoro::Task<> remove(QString commentId, QString userId);

 private:
  std::shared_ptr<CommentApiService> api_;
};

// Built over the shared client's comment service.
extern const state::Provider<std::shared_ptr<CommentsService>> commentsServiceProvider;

}  // namespace pellbrook
