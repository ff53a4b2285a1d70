/*
 * Holds the state of one question's comment thread and carries out loading, sorting, posting,
 * replying, liking and deleting. Changes build a copy of state_ and hand it to publish, which
 * stores it and emits changed(). Posting and replying reload the thread after success, while
 * liking and deleting edit the local lists. Two checks guard the code after a co_await: `alive`
 * for the notifier itself, and loadSerial_ for loads overtaken by newer ones. ShownCommentThreads
 * picks the thread for a screen, carries the sort order over and starts its load.
 */
#include "data/areas/comments/comment_thread_notifier.h"

#include <algorithm>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/api_error.h"
#include "core/errors/app_error.h"
#include "data/areas/comments/comments_service.h"
#include "data/session/current_user_id_provider.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

namespace {

const QString kTooShort = QStringLiteral("评论内容至少需要4个字符");
const QString kUnavailable = QStringLiteral("评论功能暂时不可用，请稍后再试");
const QString kNetwork = QStringLiteral("网络连接失败，请检查网络后重试");
const QString kSubmitFailed = QStringLiteral("评论提交失败，请稍后重试");
const QString kLoadFailed = QStringLiteral("笔记加载失败");
const QString kLikeFailed = QStringLiteral("点赞失败，请稍后重试");
constexpr int kMinimumCommentLength = 4;

// Why a post failed, by the kind of failure (the HTTP stack's texts differ
// from platform to platform, its kinds do not).
QString submitFailureMessage(const std::exception& error) {
  // The status is looked at before the kind, so a 404 reads as unavailable whatever kind it
  // carries.
  if (const auto* api = dynamic_cast<const ApiError*>(&error)) {
    if (api->statusCode() == 404) return kUnavailable;
    switch (api->kind()) {
      case ApiError::Kind::ConnectionTimeout:
      case ApiError::Kind::SendTimeout:
      case ApiError::Kind::ReceiveTimeout:
      case ApiError::Kind::ConnectionError: return kNetwork;
      default: return kSubmitFailed;
    }
  }
  // Errors outside ApiError can still mean a lost connection. Whatever matches nothing gets the
  // general text, so an exception's own wording is never returned from here.
  if (dynamic_cast<const SocketError*>(&error) || dynamic_cast<const TimeoutError*>(&error)) return kNetwork;
  return kSubmitFailed;
}

// The thread in the order chosen (equal ones keep theirs).
QList<Comment> sortedComments(QList<Comment> comments, CommentSort sort) {
  if (sort == CommentSort::latest) {
    // The server's time text decides: ISO texts sort as their times do.
    std::stable_sort(comments.begin(), comments.end(),
                     [](const Comment& a, const Comment& b) { return a.createTime > b.createTime; });
  } else {
    // Most liked first: likes of 2, 5, 5 become 5, 5, 2, with the two fives in the order they came
    // in.
    std::stable_sort(comments.begin(), comments.end(),
                     [](const Comment& a, const Comment& b) { return a.like > b.like; });
  }
  return comments;
}

}  // namespace

// Fields left unset in the change keep their value. An empty string or list still counts as set,
// which is how load() clears the old error and the old thread.
CommentThreadState CommentThreadState::copyWith(const Changes& c) const {
  CommentThreadState s = *this;
  if (c.comments) s.comments = *c.comments;
  if (c.commentSort) s.commentSort = *c.commentSort;
  if (c.commentLoading) s.commentLoading = *c.commentLoading;
  if (c.likedComments) s.likedComments = *c.likedComments;
  if (c.expandedComments) s.expandedComments = *c.expandedComments;
  if (c.replies) s.replies = *c.replies;
  if (c.commentLoadError) s.commentLoadError = *c.commentLoadError;
  // The enum has no other value, so the filter is simply set again on every copy.
  s.commentFilter = CommentFilter::all;
  return s;
}

// Keeps the ref rather than a service: the methods read their providers through its container at
// the moment they are called.
CommentThreadNotifier::CommentThreadNotifier(state::Ref& ref, QString questionId)
    : ref_(ref.shared()), questionId_(std::move(questionId)) {}

// The state is replaced before the signal, so a slot that reads it sees the new one.
void CommentThreadNotifier::publish(CommentThreadState next) {
  state_ = std::move(next);
  emit changed();
}

// Unset when nobody is signed in; posting, replying, liking and deleting all stop there without
// sending a request.
std::optional<QString> CommentThreadNotifier::signedInUserId() const {
  return ref_->container().read(currentUserIdProvider);
}

QCoro::Task<> CommentThreadNotifier::load() {
  auto alive = guardOf(this);
  // Numbers the loads so that the latest one wins. If load 2 starts while load 1 waits,
  // loadSerial_ is 2 and the reply to load 1 (serial 1) is dropped, whichever arrives first.
  const int serial = ++loadSerial_;
  // Empties the thread and the old error before the request goes out. Likes and expanded comments
  // are not touched, so they survive a reload.
  publish(state_.copyWith({.comments = QList<Comment>(),
                           .commentLoading = true,
                           .replies = QHash<QString, QList<CommentReply>>(),
                           .commentLoadError = QString()}));
  try {
    auto comments = ref_->container().read(commentsServiceProvider);
    auto request = comments->thread(questionId_);
    const CommentThread thread = co_await request;
    // `alive` has to be tested first, since loadSerial_ is a member and may be read only while the
    // notifier exists.
    if (!alive || serial != loadSerial_) co_return;
    LogUtils::log(QStringLiteral("✅ [Comments] 处理后的数据 - 一级评论: %1, 回复Map keys: %2")
                      .arg(thread.comments.size())
                      .arg(thread.replies.size()));
    // The sort order is read after the wait, so one chosen during the load is the one applied.
    publish(state_.copyWith({.comments = sortedComments(thread.comments, state_.commentSort),
                             .commentLoading = false,
                             .replies = thread.replies}));
  } catch (const ServiceError& refused) {
    if (!alive || serial != loadSerial_) co_return;
    LogUtils::log(QStringLiteral("Failed to load comments: ") + refused.message());
    publish(state_.copyWith({.commentLoading = false,
                             .commentLoadError = friendlyErrorMessage(refused.message(), kLoadFailed)}));
  } catch (const std::exception& e) {
    if (!alive) co_return;
    LogUtils::log(QStringLiteral("Error loading comments: ") + errorText(e));
    // An overtaken load is logged but publishes nothing; commentLoading and the error now belong
    // to the newer load.
    if (serial == loadSerial_) {
      publish(state_.copyWith({.commentLoading = false,
                               .commentLoadError = friendlyErrorMessage(e, kLoadFailed)}));
    }
  }
}

void CommentThreadNotifier::sortComments(CommentSort sort) {
  // Reorders the comments already held, without a request. Storing the order as well makes the
  // next load() use it.
  publish(state_.copyWith({.comments = sortedComments(state_.comments, sort), .commentSort = sort}));
}

// The result is the text to show, or unset when there is none: after success, when signed out, or
// when the notifier has gone.
QCoro::Task<std::optional<QString>> CommentThreadNotifier::submitComment(QString content, QString subjectId,
                                                                          std::function<void()> onLoginRequired) {
  const std::optional<QString> userId = signedInUserId();
  if (!userId) {
    if (onLoginRequired) onLoginRequired();
    co_return std::nullopt;
  }
  // Comes after the sign-in check, so a signed-out user is asked to log in even for a short text.
  // The length is QString::size(), untrimmed: 3 is refused and 4 passes.
  if (content.size() < kMinimumCommentLength) co_return kTooShort;
  auto alive = guardOf(this);
  LogUtils::log(QStringLiteral("🚀 [Comment] Submitting comment..."));
  LogUtils::log(QStringLiteral("📝 Content: \"%1\"").arg(content));
  LogUtils::log(QStringLiteral("👤 User: ") + *userId);
  LogUtils::log(QStringLiteral("🆔 Question: ") + questionId_);
  LogUtils::log(QStringLiteral("📚 Subject: ") + subjectId);
  publish(state_.copyWith({.commentLoading = true}));
  std::optional<QString> outcome;
  try {
    auto comments = ref_->container().read(commentsServiceProvider);
    auto request = comments->post(content, questionId_, subjectId, *userId);
    co_await request;
    if (!alive) co_return std::nullopt;
    LogUtils::log(QStringLiteral("✅ [Comment] Submission successful"));
    // Fetches the thread again so the new comment appears as the server lists it. load() catches
    // its own exceptions and reports them in commentLoadError, so a failed reload does not make
    // the post look failed.
    auto reloading = load();
    co_await reloading;
    co_return std::nullopt;
  } catch (const ServiceError& refused) {
    if (!alive) co_return std::nullopt;
    outcome = refused.message();
    LogUtils::log(QStringLiteral("❌ [Comment] Submission failed: ") + *outcome);
  } catch (const std::exception& e) {
    if (!alive) co_return std::nullopt;
    LogUtils::log(QStringLiteral("❌ [Comment] Failed to submit comment: ") + errorText(e));
    outcome = submitFailureMessage(e);
  }
  // Reached after a failure alone; on success load() has already ended the loading state.
  publish(state_.copyWith({.commentLoading = false}));
  co_return outcome;
}

void CommentThreadNotifier::toggleReplies(const QString& commentId) {
  QSet<QString> expanded = state_.expandedComments;
  // remove() returns false when the id was not in the set, and that is the case in which it must
  // be added.
  if (!expanded.remove(commentId)) expanded.insert(commentId);
  publish(state_.copyWith({.expandedComments = expanded}));
}

QCoro::Task<> CommentThreadNotifier::replyComment(QString commentId, QString content) {
  const std::optional<QString> userId = signedInUserId();
  if (!userId) co_return;
  auto alive = guardOf(this);
  try {
    auto comments = ref_->container().read(commentsServiceProvider);
    auto request = comments->reply(content, questionId_, commentId, *userId);
    co_await request;
    if (!alive) co_return;
    // Reloads the whole thread instead of inserting the reply locally, so its id and time come
    // from the server.
    auto reloading = load();
    co_await reloading;
  } catch (const ServiceError&) {
    // Refused: the thread stays as it is.
  } catch (const std::exception& e) {
    // Nothing is published on failure and no message is returned; the log is the only trace.
    LogUtils::log(QStringLiteral("Failed to reply comment: ") + errorText(e));
  }
}

// Returns the failure text, or "" when there is nothing to report, which covers an id already
// liked and a signed-out user as well as success.
QCoro::Task<QString> CommentThreadNotifier::likeComment(QString commentId) {
  if (state_.likedComments.contains(commentId)) co_return QString();
  const std::optional<QString> userId = signedInUserId();
  if (!userId) co_return QString();
  auto alive = guardOf(this);
  // Shown at once; `delta` to every comment with that id, in the thread shown then.
  const auto raise = [this, &commentId](int delta) {
    // Works on a copy of the list as it is at the time of the call, so the undo below applies to
    // the current comments and not to those from before the request.
    QList<Comment> comments = state_.comments;
    for (Comment& c : comments) {
      if (c.id == commentId) c.like += delta;
    }
    return comments;
  };
  // Remembers which load the raised count belongs to, for the undo after a failure.
  const int threadAtLike = loadSerial_;
  QSet<QString> liked = state_.likedComments;
  liked.insert(commentId);
  // The mark is set before the first wait, so a second tap during the request ends at the
  // contains() check and raises nothing.
  publish(state_.copyWith({.comments = raise(1), .likedComments = liked}));

  QString failure;
  try {
    auto comments = ref_->container().read(commentsServiceProvider);
    auto request = comments->like(commentId, *userId);
    co_await request;
    if (!alive) co_return QString();
  } catch (const ServiceError& refused) {
    if (!alive) co_return QString();
    failure = friendlyErrorMessage(refused.message(), kLikeFailed);
  } catch (const std::exception& e) {
    if (!alive) co_return QString();
    LogUtils::log(QStringLiteral("Failed to like comment: ") + errorText(e));
    failure = friendlyErrorMessage(e, kLikeFailed);
  }
  if (failure.isEmpty()) co_return QString();
  // Not taken: the mark goes, so a later tap can try again, and the count
  // too, unless the thread was loaded again meanwhile (its count is the server's).
  QSet<QString> unliked = state_.likedComments;
  unliked.remove(commentId);
  // Example: a count of 7 was raised to 8 with loadSerial_ at 3. If it is still 3, the count goes
  // back to 7; if a reload made it 4, lowering it would take one off a count that never had ours.
  const QList<Comment> comments = threadAtLike == loadSerial_ ? raise(-1) : state_.comments;
  publish(state_.copyWith({.comments = comments, .likedComments = unliked}));
  co_return failure;
}

QCoro::Task<> CommentThreadNotifier::deleteComment(QString commentId) {
  const std::optional<QString> userId = signedInUserId();
  if (!userId) co_return;
  auto alive = guardOf(this);
  LogUtils::log(QStringLiteral("🗑️ Deleting comment: ") + commentId);
  publish(state_.copyWith({.commentLoading = true}));
  try {
    auto comments = ref_->container().read(commentsServiceProvider);
    auto request = comments->remove(commentId, *userId);
    co_await request;
    if (!alive) co_return;
    LogUtils::log(QStringLiteral("✅ Delete successful, removing from local state"));
    QList<Comment> kept;
    // Filters the list held after the wait, so changes made during the request are kept.
    for (const Comment& c : state_.comments) {
      if (c.id != commentId) kept.append(c);
    }
    LogUtils::log(QStringLiteral("📊 Comments before: %1, after: %2").arg(state_.comments.size()).arg(kept.size()));
    QHash<QString, QList<CommentReply>> replies = state_.replies;
    // The id may belong to a reply, and the lists are keyed by parent comment, so each list is
    // searched.
    for (auto& list : replies) {
      list.removeIf([&commentId](const CommentReply& r) { return r.id == commentId; });
    }
    publish(state_.copyWith({.comments = kept, .commentLoading = false, .replies = replies}));
  } catch (const ServiceError&) {
    // Refused (logged with the server's answer): the comment stays.
    if (!alive) co_return;
    // Ends the loading state set before the request; the lists stay as they are.
    publish(state_.copyWith({.commentLoading = false}));
  } catch (const std::exception& e) {
    if (!alive) co_return;
    LogUtils::log(QStringLiteral("❌ Failed to delete comment: ") + errorText(e));
    publish(state_.copyWith({.commentLoading = false}));
  }
}

const state::NotifierProviderFamily<CommentThreadNotifier, QString> commentThreadProvider(
    [](state::Ref& ref, const QString& questionId) { return std::make_shared<CommentThreadNotifier>(ref, questionId); },
    QStringLiteral("commentThreadProvider"), /*autoDispose=*/true);

void ShownCommentThreads::show(const QString& questionId) {
  // The container may be gone or disposed by the time this is called, and then there is nothing to
  // read from.
  if (!container_ || container_->isDisposed()) return;
  if (!kept_.contains(questionId)) {
    // The provider is auto-disposed, so a listener is held for each question shown. It is added
    // once per question and comes before the read below.
    kept_.emplace(questionId, container_->listen(commentThreadProvider(questionId), [](const auto&) {}));
  }
  auto thread = container_->read(commentThreadProvider(questionId));
  // The order chosen on this screen holds for every question it shows.
  if (!lastShown_.isEmpty() && lastShown_ != questionId) {
    // Copied before load() starts, so the new thread is sorted in that order when its reply
    // arrives.
    const CommentSort sort = container_->read(commentThreadProvider(lastShown_))->state().commentSort;
    if (thread->state().commentSort != sort) thread->sortComments(sort);
  }
  lastShown_ = questionId;
  // Runs on its own and show() does not wait for it. Showing the same question again loads it
  // again.
  launch(thread->load(), QStringLiteral("加载评论"));
}

}  // namespace pellbrook
