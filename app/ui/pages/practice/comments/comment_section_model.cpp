/*
 * Turns one question's comment thread into the flags and the list of maps that QML draws, and
 * hands the user's actions to that thread. A change of screen session, row, signed-in user or
 * thread ends in refresh(), which picks the thread to follow, rebuilds the list only when its
 * inputs differ and emits changed() at the end. The actions leave comments_ alone: what they do
 * shows up when the thread's listener runs refresh() again. A failed like or post goes to
 * showFailure(), a missing sign-in to loginRequired().
 */
#include "ui/pages/practice/comments/comment_section_model.h"

#include <QDateTime>
#include <QTimer>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/time/shown_time.h"
#include "data/session/current_user_id_provider.h"
#include "ui/pages/practice/practice_page_model.h"
#include "data/areas/practice/practice_session.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

const QString kSubmitFailed = QStringLiteral("评论提交失败，请稍后重试");
constexpr int kSubmitMessageMs = 2000;

}  // namespace

CommentSectionModel::CommentSectionModel(QObject* parent) : PageModel(parent) {}

CommentSectionModel::CommentSectionModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                         QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

CommentSectionModel::~CommentSectionModel() {
  for (const auto& c : screenConnections_) QObject::disconnect(c);
}

void CommentSectionModel::pageReady() {
  followUser();
  refresh();
}

PracticePageModel* CommentSectionModel::screen() const { return screen_; }

void CommentSectionModel::setScreen(PracticePageModel* screen) {
  if (screen_ == screen) return;
  for (const auto& c : screenConnections_) QObject::disconnect(c);
  screenConnections_.clear();
  screen_ = screen;
  if (screen_) {
    // The screen tells every change of its session.
    screenConnections_.push_back(
        connect(screen_, &PracticePageModel::changed, this, &CommentSectionModel::refresh));
  }
  refresh();
}

void CommentSectionModel::setRow(int row) {
  if (row_ == row) return;
  row_ = row;
  refresh();
}

void CommentSectionModel::followUser() {
  if (!hasContainer()) return;
  userId_ = container()->read(currentUserIdProvider);
  // Signing in or out changes the delete buttons and the sign-in prompts at once.
  listen(currentUserIdProvider, [this](const std::optional<QString>& id) {
    userId_ = id;
    // The user is not among the inputs refresh() compares, yet canDelete depends on it; without
    // this the old delete buttons would stay.
    built_ = false;
    refresh();
  });
}

void CommentSectionModel::followThread(const QString& questionId) {
  // The same id is tried again while no thread is held, as when there was no container before; an
  // empty id needs none.
  if (questionId == threadQuestionId_ && (thread_ || questionId.isEmpty())) return;
  threadSubscription_.reset();
  thread_.reset();
  threadQuestionId_ = questionId;
  if (questionId.isEmpty() || !hasContainer()) return;
  QPointer<CommentSectionModel> self(this);
  // Listening comes before reading, because a thread lives while someone listens to it.
  threadSubscription_ = container()->listen(commentThreadProvider(questionId), [self](const auto&) {
    if (self) self->refresh();
  });
  thread_ = container()->read(commentThreadProvider(questionId));
}

QString CommentSectionModel::sort() const {
  return sort_ == CommentSort::hottest ? QStringLiteral("hottest") : QStringLiteral("latest");
}

void CommentSectionModel::refresh() {
  const auto n = screen_ ? screen_->notifier() : nullptr;
  if (!n) {
    followThread(QString());
    if (shown_ || !comments_.isEmpty()) {
      shown_ = false;
      comments_.clear();
      emit changed();
    }
    return;
  }
  const PracticeSessionState& s = n->state();
  // Keeps the indexing below in bounds: the initial row of -1, or a row past the end, is never
  // current.
  const bool current = row_ >= 0 && row_ < s.questions.size() && s.currentIndex == row_;
  // Only the current question's thread is followed (it is the one loaded).
  followThread(current ? s.questions[row_].question.id() : QString());
  const bool shown = current && (s.questions[row_].isAnswered || s.isReciteMode);
  // Stands in when no thread is held, so the code below reads defaults (no comments, order latest)
  // and t refers to an object that outlives the call.
  static const CommentThreadState kNoThread;
  const CommentThreadState& t = thread_ ? thread_->state() : kNoThread;
  bool dirty = shown != shown_ || t.commentSort != sort_;
  shown_ = shown;
  sort_ = t.commentSort;
  // Another page's question shows none of the thread (it belongs to the current one).
  const bool sameInput = built_ && builtComments_ == t.comments && builtReplies_ == t.replies &&
                         builtLiked_ == t.likedComments && builtExpanded_ == t.expandedComments;
  // A hidden section keeps its last list and inputs, so showing the same thread state again costs
  // no rebuild.
  if (shown && !sameInput) {
    builtComments_ = t.comments;
    builtReplies_ = t.replies;
    builtLiked_ = t.likedComments;
    builtExpanded_ = t.expandedComments;
    built_ = true;
    comments_ = buildComments(t);
    dirty = true;
  }
  // Loading is tested first, so a retry shows as loading even while the last error text is still
  // set.
  if (t.commentLoading) {
    showLoading();
  } else if (!t.commentLoadError.isEmpty()) {
    showError(t.commentLoadError);
  } else {
    setPageStatus(comments_.isEmpty() ? PageStatus::Empty : PageStatus::Ready);
  }
  if (dirty) emit changed();
}

QVariantList CommentSectionModel::buildComments(const CommentThreadState& t) const {
  QVariantList list;
  list.reserve(t.comments.size());
  for (const Comment& c : t.comments) {
    const bool expanded = t.expandedComments.contains(c.id);
    const QList<CommentReply> replies = t.replies.value(c.id);
    // With kCollapsedReplies at 3, five replies show three and the label offers the other 2;
    // opened, all five show with the label to close them. Three or fewer get no label.
    const qsizetype visible = expanded ? replies.size() : std::min<qsizetype>(replies.size(), kCollapsedReplies);
    QVariantList replyItems;
    for (qsizetype i = 0; i < visible; ++i) {
      const CommentReply& r = replies[i];
      const QString name = r.userName && !r.userName->isEmpty() ? *r.userName : QStringLiteral("匿名");
      // Name and content are escaped because the item is HTML, so a typed "<" shows as itself.
      // Both go into one arg() call, which fills the places in a single pass: a name holding "%2"
      // is not replaced by the content.
      replyItems << QVariantMap{{QStringLiteral("html"), QStringLiteral("<b>%1: </b>%2").arg(
                                                             name.toHtmlEscaped(), r.content.toHtmlEscaped())}};
    }
    QString more;
    if (replies.size() > kCollapsedReplies) {
      more = expanded ? QStringLiteral("收起回复")
                      : QStringLiteral("展开更多回复 (%1)").arg(replies.size() - kCollapsedReplies);
    }
    const bool own = userId_ && c.userId == *userId_;
    list << QVariantMap{
        {QStringLiteral("id"), c.id},
        {QStringLiteral("userName"), c.userName && !c.userName->isEmpty() ? *c.userName : QStringLiteral("匿名用户")},
        {QStringLiteral("timeText"), formatDate(c.createTime)},
        {QStringLiteral("content"), c.content},
        {QStringLiteral("likeText"), c.like > 0 ? QString::number(c.like) : QStringLiteral("点赞")},
        {QStringLiteral("liked"), t.likedComments.contains(c.id)},
        {QStringLiteral("canDelete"), own},
        {QStringLiteral("replyCountText"), c.replyCount > 0 ? QStringLiteral("%1 条回复").arg(c.replyCount) : QString()},
        {QStringLiteral("expanded"), expanded},
        {QStringLiteral("replies"), replyItems},
        {QStringLiteral("moreRepliesText"), more},
    };
  }
  return list;
}

QString CommentSectionModel::formatDate(const QString& createTime) {
  return shownServerTime(createTime, QStringLiteral("yyyy-MM-dd HH:mm"), UnzonedTime::kServiceZone, createTime);
}

// Any text but "hottest" means latest. sort_ is not set here: refresh() takes it from the thread's
// state.
void CommentSectionModel::setSort(const QString& sort) {
  if (thread_) thread_->sortComments(sort == QLatin1String("hottest") ? CommentSort::hottest : CommentSort::latest);
}

void CommentSectionModel::reload() {
  if (thread_) launch(thread_->load(), QStringLiteral("加载评论"));
}

void CommentSectionModel::toggleReplies(const QString& commentId) {
  if (thread_) thread_->toggleReplies(commentId);
}

void CommentSectionModel::like(const QString& commentId) {
  if (!signedIn()) {
    emit loginRequired();
    return;
  }
  launch(likeTask(commentId), QStringLiteral("点赞"));
}

// The id is taken by value: the coroutine keeps its own copy, while a reference could outlive the
// caller's string across the await.
QCoro::Task<> CommentSectionModel::likeTask(QString commentId) {
  // A share of its own keeps the notifier alive across the await even if followThread() lets go of
  // thread_.
  auto t = thread_;
  if (!t) co_return;
  auto alive = guardOf(this);
  auto liking = t->likeComment(commentId);
  const QString failure = co_await liking;
  // The guard is tested before this object is used again, as the page may have closed during the
  // await.
  if (!alive || failure.isEmpty()) co_return;
  showFailure(failure);
}

void CommentSectionModel::reply(const QString& commentId) {
  if (!signedIn()) {
    emit loginRequired();
    return;
  }
  if (!thread_) return;
  for (const Comment& c : thread_->state().comments) {
    if (c.id == commentId) {
      emit replyRequested(commentId, c.userName.value_or(QStringLiteral("匿名")));
      return;
    }
  }
}

// True means that the sheet may close, not that the server took the reply: its result is not
// awaited here.
bool CommentSectionModel::sendReply(const QString& commentId, const QString& text) {
  if (text.isEmpty()) return false;
  if (thread_) launch(thread_->replyComment(commentId, text), QStringLiteral("回复评论"));
  return true;
}

void CommentSectionModel::confirmDelete(const QString& commentId) {
  if (thread_) launch(thread_->deleteComment(commentId), QStringLiteral("删除评论"));
}

void CommentSectionModel::submit(const QString& text) { launch(submitText(text), QStringLiteral("提交评论")); }

QCoro::Task<> CommentSectionModel::submitText(QString text) {
  LogUtils::log(QStringLiteral("🔘 [UI] Send button clicked"));
  LogUtils::log(QStringLiteral("📏 [UI] Text length: %1").arg(text.size()));
  if (text.isEmpty()) {
    LogUtils::log(QStringLiteral("⚠️ [UI] Text is empty, not submitting"));
    co_return;
  }
  auto t = thread_;
  if (!t) co_return;
  // Read before the await, since screen_ may change meanwhile; empty when the screen, its params
  // or its subject is missing.
  const QString subject = screen_ && screen_->params() ? screen_->params()->subjectId.value_or(QString()) : QString();
  auto alive = guardOf(this);
  bool loginAsked = false;
  // The flag lives in this coroutine's frame, which stays in place while suspended, so the
  // callback can write to it by reference.
  auto submitting = t->submitComment(text, subject, [&loginAsked] { loginAsked = true; });
  const std::optional<QString> failure = co_await submitting;
  if (!alive) co_return;
  // Tested before the failure: a guest's attempt returns none, just as a posted comment does, and
  // would otherwise reach submitted() and empty the box.
  if (loginAsked) {
    // The typed text stays in the box for after the sign-in.
    emit loginRequired();
    co_return;
  }
  if (failure) {
    LogUtils::log(QStringLiteral("⚠️ [UI] Error: ") + *failure);
    showFailure(friendlyErrorMessage(*failure, kSubmitFailed), kSubmitMessageMs);
    co_return;
  }
  LogUtils::log(QStringLiteral("🧹 [UI] Input cleared and unfocused"));
  emit submitted();
}

void CommentSectionModel::openLogin() {
  // After the dialog has gone, and only while this page is still there.
  QTimer::singleShot(0, this, [this] {
    if (router()) router()->push(QStringLiteral("/login"));
  });
}

}  // namespace pellbrook
