#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/state/container.h"
#include "core/state/provider.h"
#include "data/areas/comments/comment_model.h"

namespace pellbrook {

// The comment thread of one question ("精选笔记") as the practice screen shows
// it: the first-level comments in the order chosen, the replies by parent, and
// what the user did to it here (likes, opened replies).
struct CommentThreadState {
  QList<Comment> comments;
  CommentFilter commentFilter = CommentFilter::all;
  CommentSort commentSort = CommentSort::latest;
  bool commentLoading = false;
  QSet<QString> likedComments;
  QSet<QString> expandedComments;
  QHash<QString, QList<CommentReply>> replies;
  // The last load failed: what the section says, beside a retry ("" when none).
  QString commentLoadError;

  struct Changes {
    std::optional<QList<Comment>> comments{};
    std::optional<CommentSort> commentSort{};
    std::optional<bool> commentLoading{};
    std::optional<QSet<QString>> likedComments{};
    std::optional<QSet<QString>> expandedComments{};
    std::optional<QHash<QString, QList<CommentReply>>> replies{};
    std::optional<QString> commentLoadError{};
  };
  // Unset changes keep the current value.
  CommentThreadState copyWith(const Changes& c) const;
};

// One question's thread: loading (numbered, so that only the newest load
// writes it), order, posting, replies, likes and deletion. None of its
// operations throws; the signed-in user decides who may post, like and delete.
class CommentThreadNotifier : public QObject {
  Q_OBJECT
 public:
  CommentThreadNotifier(state::Ref& ref, QString questionId);

  const CommentThreadState& state() const { return state_; }
  const QString& questionId() const { return questionId_; }

  // A failed load leaves `commentLoadError` set; a load overtaken by a newer one writes nothing.
  QCoro::Task<> load();
  void sortComments(CommentSort sort);
  // None when the comment was posted or `onLoginRequired` was called (a guest);
  // otherwise the message to show. `subjectId` is the subject the question is practised under.
  QCoro::Task<std::optional<QString>> submitComment(QString content, QString subjectId,
                                                    std::function<void()> onLoginRequired);
  void toggleReplies(const QString& commentId);
  QCoro::Task<> replyComment(QString commentId, QString content);
  // Raises the count at once; when the server does not take the like, it is
  // taken back and the failure returned ("" when liked or nothing to do).
  QCoro::Task<QString> likeComment(QString commentId);
  // The comment goes only once the server agrees.
  QCoro::Task<> deleteComment(QString commentId);

 signals:
  void changed();

 private:
  void publish(CommentThreadState next);
  std::optional<QString> signedInUserId() const;

  std::shared_ptr<state::Ref> ref_;
  QString questionId_;
  int loadSerial_ = 0;
  CommentThreadState state_;
};

// The threads, one per question id; a thread lives while someone listens to it.
extern const state::NotifierProviderFamily<CommentThreadNotifier, QString> commentThreadProvider;

// The threads of the questions a practice screen has shown: each loads again
// whenever its question is shown again, keeps what the user did to it
// (likes, opened replies) as long as the screen, and takes the order last
// chosen on the screen.
class ShownCommentThreads {
 public:
  explicit ShownCommentThreads(std::shared_ptr<state::Container> container) : container_(std::move(container)) {}

  // The question became the current one: its thread loads.
  void show(const QString& questionId);

 private:
  std::shared_ptr<state::Container> container_;
  std::map<QString, state::Subscription> kept_;
  QString lastShown_;
};

}  // namespace pellbrook
