#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/state/container.h"
#include "ui/page_model/page_model.h"
#include "data/areas/comments/comment_thread_notifier.h"

Q_MOC_INCLUDE("ui/pages/practice/practice_page_model.h")

namespace pellbrook {

class PracticePageModel;

// The comment section at the end of a question page ("精选笔记"): shown on
// the current question once it is answered or in recite mode. It follows the
// thread of its question (commentThreadProvider) while that question is the
// current one and calls the thread's operations; its status is the thread's
// load ("loading", "error" with 重试, "empty", "ready"). The signed-in user
// decides the delete buttons and whether an action asks to sign in first.
// CommentSection.qml lays it out and presents its dialogs and sheet.
class CommentSectionModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pellbrook::PracticePageModel* screen READ screen WRITE setScreen NOTIFY changed)
  Q_PROPERTY(int row READ row WRITE setRow NOTIFY changed)
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  // "latest" or "hottest"
  Q_PROPERTY(QString sort READ sort NOTIFY changed)
  // One map per first-level comment, in display order: id, userName, timeText,
  // content, likeText, liked, canDelete, replyCountText ("" when none),
  // expanded, replies (each {html}), moreRepliesText ("" when none).
  Q_PROPERTY(QVariantList comments READ comments NOTIFY changed)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)

 public:
  static constexpr int kCollapsedReplies = 3;

  explicit CommentSectionModel(QObject* parent = nullptr);
  // Tests: the container and router of the screen.
  CommentSectionModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);
  ~CommentSectionModel() override;

  PracticePageModel* screen() const;
  void setScreen(PracticePageModel* screen);
  int row() const { return row_; }
  void setRow(int row);

  bool shown() const { return shown_; }
  QString sort() const;
  QVariantList comments() const { return comments_; }
  bool signedIn() const { return userId_.has_value(); }
  // The thread of the row's question while it is the current one; null otherwise.
  std::shared_ptr<CommentThreadNotifier> thread() const { return thread_; }

  // "yyyy-MM-dd HH:mm" of a server time in the device's zone
  // (shownServerTime); any other text as it is.
  static QString formatDate(const QString& createTime);

  Q_INVOKABLE void setSort(const QString& sort);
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
  // A comment was posted: the input box empties and lets go of the focus.
  void submitted();

 protected:
  void pageReady() override;
  // The failed load's 重试: the thread loads again.
  void reload() override;

 private:
  void followUser();
  // Follows the thread of `questionId` ("" for none).
  void followThread(const QString& questionId);
  void refresh();
  QVariantList buildComments(const CommentThreadState& t) const;

  QPointer<PracticePageModel> screen_;
  std::vector<QMetaObject::Connection> screenConnections_;
  std::optional<state::Subscription> userSubscription_;
  std::optional<state::Subscription> threadSubscription_;
  std::shared_ptr<CommentThreadNotifier> thread_;
  QString threadQuestionId_;
  int row_ = -1;
  std::optional<QString> userId_;
  bool shown_ = false;
  // What the list was last built from: a change elsewhere in the thread keeps it.
  QList<Comment> builtComments_;
  QHash<QString, QList<CommentReply>> builtReplies_;
  QSet<QString> builtLiked_;
  QSet<QString> builtExpanded_;
  // False until built, and again once the signed-in user changes.
  bool built_ = false;
  QVariantList comments_;
  CommentSort sort_ = CommentSort::latest;
};

}  // namespace pellbrook
