/*
 * Joins the endpoint wrapper to the reply readers: each method starts one call, awaits the
 * response and passes its `data` to the matching read function. Failures are not caught here, so
 * what the client or a reader throws reaches whoever awaits the task. The text parameters are
 * taken by value because the coroutine's frame must own them while the call is out; the wrapper
 * takes them by reference.
 */
#include "data/areas/feature_requests/feature_request_service.h"

#include "data/areas/feature_requests/feature_request_api_service.h"

namespace pellbrook {

QCoro::Task<std::vector<FeatureRequest>> FeatureRequestService::list(int page, QString sortBy,
                                                                     std::optional<int> status) {
  // The wrapper takes the status before the sort key, the other way round from this method.
  auto request = api_->getList(page, status, sortBy);
  const ApiResponse reply = co_await request;
  co_return readFeatureRequestList(reply.data);
}

QCoro::Task<FeatureRequest> FeatureRequestService::detail(QString requestId) {
  auto request = api_->getDetail(requestId);
  const ApiResponse reply = co_await request;
  co_return readFeatureRequestDetail(reply.data);
}

// Returns nothing about the new vote or count. FeatureRequestListNotifier works those out itself,
// counting each call that does not throw as one toggle.
QCoro::Task<> FeatureRequestService::vote(QString requestId) {
  auto request = api_->vote(requestId);
  const ApiResponse reply = co_await request;
  requireFeatureRequestSuccess(reply.data, QStringLiteral("Failed to vote"));
}

QCoro::Task<std::vector<FeatureRequestComment>> FeatureRequestService::comments(QString requestId) {
  auto request = api_->getComments(requestId);
  const ApiResponse reply = co_await request;
  co_return readFeatureRequestComments(reply.data);
}

QCoro::Task<> FeatureRequestService::comment(QString requestId, QString content) {
  auto request = api_->createComment(requestId, content);
  const ApiResponse reply = co_await request;
  requireFeatureRequestSuccess(reply.data, QStringLiteral("Failed to create comment"));
}

QCoro::Task<> FeatureRequestService::create(QString title, QString description, QString tags) {
  auto request = api_->create(title, description, tags);
  const ApiResponse reply = co_await request;
  requireFeatureRequestSuccess(reply.data, QStringLiteral("Failed to create feature request"));
}

// The wrapper is watched, so a new one brings a new service, and the list provider, which watches
// this one, follows.
const state::Provider<std::shared_ptr<FeatureRequestService>> featureRequestServiceProvider(
    [](state::Ref& ref) { return std::make_shared<FeatureRequestService>(ref.watch(featureRequestApiServiceProvider)); },
    QStringLiteral("featureRequestServiceProvider"));

}  // namespace pellbrook
