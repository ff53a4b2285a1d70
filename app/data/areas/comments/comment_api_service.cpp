/*
 * Builds the HTTP requests for comments and returns the client's task with the reply unjudged,
 * leaving success or refusal to the caller. None of these methods is a coroutine: each converts
 * its reference arguments into a path, body or query before it returns.
 */
#include "data/areas/comments/comment_api_service.h"

namespace pellbrook {

QCoro::Task<ApiResponse> CommentApiService::getList(const QString& objectId) {
  return client().post(QStringLiteral("/v1/comments/List"), Json{{"ObjectId", toStd(objectId)}});
}

QCoro::Task<ApiResponse> CommentApiService::create(const QString& content, const QString& objectId,
                                                   const QString& subjectId, const QString& userId) {
  // A set without a subject sends none.
  const Json subject = subjectId.isEmpty() ? Json(nullptr) : Json(toStd(subjectId));
  // SubjectId stays in the body as null for an empty subject; the key itself is not dropped.
  return client().post(QStringLiteral("/v1/comments/CreatePC"), Json{{"Content", toStd(content)},
                                                                    {"UserId", toStd(userId)},
                                                                    {"ObjectId", toStd(objectId)},
                                                                    {"SubjectId", subject}});
}

QCoro::Task<ApiResponse> CommentApiService::createReply(const QString& content, const QString& objectId,
                                                        const QString& commentId, const QString& userId) {
  // The id becomes part of the path, so it goes through pathSegment first. The keys are camelCase
  // here, unlike in create, and parentUserName is sent as null because the signature has no name
  // to pass.
  return client().post(
      QStringLiteral("/v1/comments/") + pathSegment(commentId) + QStringLiteral("/replies"),
      Json{{"content", toStd(content)}, {"userId", toStd(userId)}, {"objectId", toStd(objectId)}, {"parentUserName", nullptr}});
}

QCoro::Task<ApiResponse> CommentApiService::like(const QString& commentId, const QString& userId) {
  // Like is fixed to true, so this call cannot take a like back.
  return client().post(QStringLiteral("/v1/comments/LikeNew"),
                       Json{{"CommentId", toStd(commentId)}, {"UserId", toStd(userId)}, {"Like", true}});
}

QCoro::Task<ApiResponse> CommentApiService::deleteComment(const QString& commentId, const QString& userId) {
  return client().post(QStringLiteral("/v1/comments/") + pathSegment(commentId) + QStringLiteral("/delete"),
                       Json{{"UserId", toStd(userId)}});
}

QCoro::Task<ApiResponse> CommentApiService::getMyComments(const QString& subjectId) {
  return client().get(QStringLiteral("/v1/comments/my-comments"), {{QStringLiteral("subjectId"), subjectId}});
}

}  // namespace pellbrook
