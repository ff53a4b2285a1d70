/*
 * Declares the comment requests and the provider that builds their service on the shared client.
 * Methods hand back the raw ApiResponse, so a refusal by the server does not throw here;
 * CommentsService checks the replies of the calls it makes.
 */
#pragma once

#include "data/api/endpoint_service.h"

namespace pellbrook {

// Comments on questions. The server takes PascalCase keys here, except for replies.
class CommentApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  QCoro::Task<ApiResponse> getList(const QString& objectId);
  QCoro::Task<ApiResponse> create(const QString& content, const QString& objectId, const QString& subjectId,
                                  const QString& userId);
  QCoro::Task<ApiResponse> createReply(const QString& content, const QString& objectId, const QString& commentId,
                                       const QString& userId);
  QCoro::Task<ApiResponse> like(const QString& commentId, const QString& userId);
  QCoro::Task<ApiResponse> deleteComment(const QString& commentId, const QString& userId);
  QCoro::Task<ApiResponse> getMyComments(const QString& subjectId);
};

// Being inline, this is one provider object shared by all the sources that include the header.
inline const auto commentApiServiceProvider = apiServiceOnSharedClient<CommentApiService>("commentApiServiceProvider");

}  // namespace pellbrook
