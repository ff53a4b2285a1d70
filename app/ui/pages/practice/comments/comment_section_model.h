#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/state/container.h"
#include "ui/pages/practice/session/practice_session_state.h"

Q_MOC_INCLUDE("ui/pages/practice/practice_page_model.h")

namespace pellbrook {

class PracticeSession;
class PracticePageModel;

// The comment section at the end of a question page ("精选笔记"): shown on
// the current question once it is answered or in recite mode. It reads the
// session's thread and calls its comment operations; the signed-in user
// decides the delete buttons and whether an action asks to sign in first.
// CommentSection.qml lays it out and presents its dialogs and sheet.
class CommentSectionModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pellbrook::PracticePageModel* screen READ screen WRITE setScreen NOTIFY changed)
  Q_PROPERTY(int row READ row WRITE setRow NOTIFY changed)
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  // "latest" or "hottest"
  Q_PROPERTY(QString sort READ sort NOTIFY changed)
  // "loading", "error", "empty" or "ready"
  Q_PROPERTY(QString bodyState READ bodyState NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  // One map per first-level comment, in display order: id, userName, timeText,
  // content, likeText, liked, canDelete, replyCountText ("" when none),
  // expanded, replies (each {html}), moreRepliesText ("" when none).
  Q_PROPERTY(QVariantList comments READ comments NOTIFY changed)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)

 public:
  static constexpr int kCollapsedReplies = 3;

  explicit CommentSectionModel(QObject* parent = nullptr);
  ~CommentSectionModel() override;

  PracticePageModel* screen() const;
  void setScreen(PracticePageModel* screen);
  int row() const { return row_; }
  void setRow(int row);

  bool shown() const;
  QString sort() const;
  QString bodyState() const;
  QString errorText() const;
  QVariantList comments() const { return comments_; }
  bool signedIn() const { return userId_.has_value(); }

  // "yyyy-MM-dd HH:mm" of an ISO date and time (a space may stand for the T),
  // in the time zone it was written in; any other text as it is.
  static QString formatDate(const QString& createTime);

  Q_INVOKABLE void setSort(const QString& sort);
  // Loads the thread again (after a failed load).
  Q_INVOKABLE void retry();
  Q_INVOKABLE void toggleReplies(const QString& commentId);
  // A guest is asked to sign in (loginRequired); a failed like is reported.
  Q_INVOKABLE void like(const QString& commentId);
  // A guest is asked to sign in; otherwise the reply sheet opens (replyRequested).
  Q_INVOKABLE void reply(const QString& commentId);
  // The sheet's 发送: false (the sheet stays) for an empty text; otherwise the
  // reply goes out and the sheet may close.
  Q_INVOKABLE bool sendReply(const QString& commentId, const QString& text);
  // The confirmation's 删除.
  Q_INVOKABLE void confirmDelete(const QString& commentId);
  // The input box's send button. An empty text sends nothing; a guest is asked
  // to sign in and keeps the text; a posted comment empties the box (submitted).
  Q_INVOKABLE void submit(const QString& text);
  // The login prompt's 去登录: the login page, once the dialog has gone.
  Q_INVOKABLE void openLogin();

  // The operations behind the invokables (awaitable by tests).
  QCoro::Task<> submitText(QString text);
  QCoro::Task<> likeTask(QString commentId);

 signals:
  void changed();
  void loginRequired();
  void replyRequested(const QString& commentId, const QString& userName);
  // A message for a snack bar, shown for `durationMs`.
  void message(const QString& text, int durationMs);
  // A comment was posted: the input box empties and lets go of the focus.
  void submitted();

 private:
  std::shared_ptr<PracticeSession> notifier() const;
  void followUser();
  void refresh();
  QVariantList buildComments(const PracticeSessionState& s) const;

  QPointer<PracticePageModel> screen_;
  std::vector<QMetaObject::Connection> screenConnections_;
  std::optional<state::Subscription> userSubscription_;
  int row_ = -1;
  std::optional<QString> userId_;
  bool shown_ = false;
  // What the list was last built from: a change elsewhere in the session keeps it.
  QList<Comment> builtComments_;
  QHash<QString, QList<CommentReply>> builtReplies_;
  QSet<QString> builtLiked_;
  QSet<QString> builtExpanded_;
  // False until built, and again once the signed-in user changes.
  bool built_ = false;
  QVariantList comments_;
  CommentSort sort_ = CommentSort::latest;
  bool loading_ = false;
  QString loadError_;
};

}  // namespace pellbrook
