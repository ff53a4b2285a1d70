#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include <QCoro/QCoroTask>

#include "core/json/json_fwd.h"
#include "core/state/provider.h"

namespace pellbrook {

class CommentApiService;

// The ids of the questions the reply's comments were written under, each once,
// in order of first appearance. A refusal throws with the server's words; a
// reply without a list of comments has none.
QStringList readMyCommentQuestionIds(const Json& reply);

// The signed-in user's own comments (their notes) on the server.
class MyCommentsService {
 public:
  explicit MyCommentsService(std::shared_ptr<CommentApiService> comments) : comments_(std::move(comments)) {}

  // The questions commented on in a subject (readMyCommentQuestionIds).
  QCoro::Task<QStringList> commentedQuestionIds(QString subjectId);

 private:
  std::shared_ptr<CommentApiService> comments_;
};

// Over the shared client's comment endpoints (commentApiServiceProvider).
extern const state::Provider<std::shared_ptr<MyCommentsService>> myCommentsServiceProvider;

}  // namespace pellbrook
