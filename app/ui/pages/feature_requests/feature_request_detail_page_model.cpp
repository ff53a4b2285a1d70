/*
 * Shows one feature request with its comments, and lets the user vote and comment. After the route
 * transition start() subscribes to two providers keyed by the request id, and each one fills its
 * own part of the page. Votes and comments do not edit the shown rows: once they succeed they
 * invalidate the providers, and the fresh values come back through the same listeners. Only the
 * detail drives the page status, while the comments keep a state and an error text of their own.
 */
#include "ui/pages/feature_requests/feature_request_detail_page_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/areas/feature_requests/feature_request_providers.h"
#include "data/areas/feature_requests/feature_request_service.h"
#include "ui/pages/feature_requests/feature_request_rows.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

QVariantMap detailRow(const FeatureRequest& r) {
  // Shared by both vote labels: 12 votes read "已支持 (12)" for a voter and "支持 (12)" for others.
  const QString count = QStringLiteral(" (%1)").arg(r.voteCount);
  // An empty reply counts as none; the test also protects the dereference of adminReply further
  // down.
  const bool hasReply = r.adminReply && !r.adminReply->isEmpty();
  return {{QStringLiteral("id"), r.id},
          {QStringLiteral("title"), r.title},
          {QStringLiteral("description"), r.description},
          {QStringLiteral("status"), static_cast<int>(r.status)},
          {QStringLiteral("statusLabel"), featureRequestStatusLabel(r.status)},
          {QStringLiteral("tags"), featureRequestTagChips(r.tags)},
          {QStringLiteral("userName"), r.userName},
          {QStringLiteral("timeText"), featureRequestTimeText(r.createTime, true)},
          {QStringLiteral("voted"), r.voted()},
          {QStringLiteral("voteText"), (r.voted() ? QStringLiteral("已支持") : QStringLiteral("支持")) + count},
          {QStringLiteral("commentsText"), QString::number(r.commentCount) + QStringLiteral(" 评论")},
          {QStringLiteral("viewsText"), QString::number(r.viewCount) + QStringLiteral(" 浏览")},
          {QStringLiteral("hasReply"), hasReply},
          {QStringLiteral("reply"), hasReply ? *r.adminReply : QString()},
          {QStringLiteral("replyTimeText"), r.replyTime ? featureRequestTimeText(*r.replyTime, true) : QString()},
          {QStringLiteral("commentHeading"), QStringLiteral("评论 (%1)").arg(r.commentCount)}};
}

QVariantMap commentRow(const FeatureRequestComment& c) {
  return {{QStringLiteral("id"), c.id},
          {QStringLiteral("userName"), c.userName},
          {QStringLiteral("timeText"), featureRequestTimeText(c.createTime, true)},
          {QStringLiteral("content"), c.content}};
}

}  // namespace

FeatureRequestDetailPageModel::FeatureRequestDetailPageModel(QObject* parent) : PageModel(parent) {}

FeatureRequestDetailPageModel::FeatureRequestDetailPageModel(std::shared_ptr<state::Container> container,
                                                             QString requestId, AppRouter* router, QObject* parent)
    : PageModel(std::move(container), router, parent), requestId_(std::move(requestId)) {
  componentComplete();
}

void FeatureRequestDetailPageModel::setRequestId(const QString& id) {
  if (id == requestId_) return;
  // start() binds its listeners to the id held at that moment, so the id has to be set before the
  // transition ends.
  requestId_ = id;
  emit requestIdChanged();
}

void FeatureRequestDetailPageModel::pageReady() {
  if (!hasContainer()) return;
  // The callback holds the guard instead of a bare this, since the page can be closed before the
  // transition is over.
  auto guard = guardOf(this);
  scheduleAfterRouteTransition(this, [guard]() -> QCoro::Task<> {
    if (guard) guard->start();
    co_return;
  });
}

void FeatureRequestDetailPageModel::start() {
  // Works once only; a second run would register both listeners twice.
  if (started_ || !hasContainer()) return;
  started_ = true;
  listenToUserData(featureRequestDetailProvider(requestId_), [this](const auto&) { showDetail(); });
  listenToUserData(featureRequestCommentsProvider(requestId_), [this](const auto&) { showComments(); });
  // Both are shown once by hand, as the providers may already hold values that bring no further
  // change.
  showDetail();
  showComments();
}

void FeatureRequestDetailPageModel::signedInUserChanged() {
  // With the rows emptied, the next showDetail() and showComments() fall back to their loading
  // states and do not keep the previous user's rows.
  detail_.clear();
  comments_.clear();
  emit changed();
}

void FeatureRequestDetailPageModel::showDetail() {
  const auto value = container()->read(featureRequestDetailProvider(requestId_));
  // The order matters: data, then error, then loading. Loading shows only while detail_ is empty,
  // so a request already shown stays on screen during the reload after a vote or a comment.
  if (value.hasData()) {
    detail_ = detailRow(value.value());
    setPageStatus(PageStatus::Ready);
  } else if (value.hasError()) {
    showError(QStringLiteral("加载失败: ") + friendlyErrorMessage(value.error()));
  } else if (detail_.isEmpty()) {
    showLoading();
  }
  emit changed();
}

void FeatureRequestDetailPageModel::showComments() {
  const auto value = container()->read(featureRequestCommentsProvider(requestId_));
  if (value.hasData()) {
    // Refilled from scratch, as the provider delivers the whole list; appending to the old rows
    // would double them.
    comments_.clear();
    for (const FeatureRequestComment& c : value.value()) comments_.push_back(commentRow(c));
    commentsState_ = comments_.isEmpty() ? QStringLiteral("empty") : QStringLiteral("ready");
    commentsError_.clear();
  } else if (value.hasError()) {
    // A failure here leaves the page status alone, so the request itself stays readable above the
    // failed comments.
    commentsState_ = QStringLiteral("failed");
    commentsError_ = QStringLiteral("加载评论失败: ") + friendlyErrorMessage(value.error());
  } else if (comments_.isEmpty()) {
    commentsState_ = QStringLiteral("loading");
  }
  emit changed();
}

void FeatureRequestDetailPageModel::setCommentText(const QString& text) {
  // Equal text emits nothing, which also ends the round trip when the view writes back the value
  // it was just given.
  if (text == commentText_) return;
  commentText_ = text;
  emit commentTextChanged();
}

void FeatureRequestDetailPageModel::setSending(bool on) {
  if (on == sending_) return;
  sending_ = on;
  emit sendingChanged();
}

void FeatureRequestDetailPageModel::vote() {
  if (!hasContainer()) return;
  launch(voteTask(), QStringLiteral("需求详情投票"));
}

QCoro::Task<> FeatureRequestDetailPageModel::voteTask() {
  auto guard = guardOf(this);
  auto container = this->container();
  // Copied because requestId_ can change during the wait; the invalidation below must hit the
  // request that was voted on.
  const QString id = requestId_;
  auto voting = container->read(featureRequestListProvider)
                    ->toggleVote(id, FeatureRequestListNotifier::VoteDisplay::whenDone);
  // The failure comes back as a value here, so unlike sendTask() there is no catch around the
  // call.
  const std::optional<QString> failure = co_await voting;
  if (!guard) co_return;
  if (failure) {
    showFailure(QStringLiteral("操作失败: ") + friendlyErrorMessage(*failure));
    co_return;
  }
  // The new count and the voted mark come from this reload; detail_ is not changed by hand.
  container->invalidate(featureRequestDetailProvider(id));
  showMessage(QStringLiteral("操作成功"));
}

void FeatureRequestDetailPageModel::send() {
  const QString content = commentText_.trimmed();
  if (content.isEmpty()) {
    showMessage(QStringLiteral("请输入评论内容"));
    return;
  }
  // Tested before the flag is raised, so a second press during a running send adds no second
  // comment.
  if (sending_ || !hasContainer()) return;
  setSending(true);
  launch(sendTask(content), QStringLiteral("发表需求评论"));
}

QCoro::Task<> FeatureRequestDetailPageModel::sendTask(QString content) {
  auto guard = guardOf(this);
  auto container = this->container();
  const QString id = requestId_;
  auto service = container->read(featureRequestServiceProvider);
  std::optional<QString> failure;
  try {
    auto sending = service->comment(id, content);
    co_await sending;
  } catch (...) {
    // Kept as text until the guard is checked, because a closed page can no longer show it.
    failure = friendlyErrorMessage(std::current_exception());
  }
  if (!guard) co_return;
  if (failure) {
    // The typed comment is left in the field, so it can be sent again without retyping.
    showFailure(QStringLiteral("评论失败: ") + *failure);
  } else {
    setCommentText(QString());
    // The comment counts too: the request comes again with the comments.
    container->invalidate(featureRequestCommentsProvider(id));
    container->invalidate(featureRequestDetailProvider(id));
    showMessage(QStringLiteral("评论成功"));
  }
  // Lowered after either outcome, which opens send() for the next comment.
  setSending(false);
}

}  // namespace pellbrook
