#pragma once

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "data/services/user_data/answer_outbox.h"
#include "ui/page_model/page_model.h"
#include "ui/pages/chapter_practice_nav/attempt_list_notifier.h"

namespace pellbrook {

// The attempt page of one chapter, knowledge point or past paper: the attempt
// list with start, continue, review and delete. `pageName` picks the kind.
class AttemptListPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString pageName READ pageName WRITE setPageName NOTIFY configured)
  Q_PROPERTY(QVariantMap arguments READ arguments WRITE setArguments NOTIFY configured)
  Q_PROPERTY(QString title READ title NOTIFY configured)
  // "loading", "error", "empty" or "ready"
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(QVariantList attempts READ attempts NOTIFY changed)
  Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY configured)
  Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY configured)
  Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY configured)
  Q_PROPERTY(QString startText READ startText NOTIFY configured)
  // Answers the server refused, set aside until the user retries ("" when none).
  Q_PROPERTY(QString setAsideText READ setAsideText NOTIFY changed)
  // The delete confirmation ("确认删除") is open: an attempt waits for the user's answer.
  Q_PROPERTY(bool deleteConfirmationOpen READ deleteConfirmationOpen NOTIFY deleteConfirmationChanged)

 public:
  explicit AttemptListPageModel(QObject* parent = nullptr);
  // Tests: a container of their own.
  AttemptListPageModel(std::shared_ptr<state::Container> container, QString pageName, QVariantMap arguments,
                       AppRouter* router, QObject* parent = nullptr);
  ~AttemptListPageModel() override;

  QString pageName() const { return pageName_; }
  void setPageName(const QString& name);
  QVariantMap arguments() const { return arguments_; }
  void setArguments(const QVariantMap& arguments);

  AttemptListKey key() const;
  QString title() const { return key().name; }
  QString status() const;
  QString errorText() const;
  QVariantList attempts() const;
  QString emptyTitle() const;
  QString emptyHint() const;
  QString emptyIcon() const;
  QString startText() const;
  bool deleteConfirmationOpen() const { return !pendingDelete_.isEmpty(); }
  QString setAsideText() const;

  // Where a new start and a continued attempt go.
  QString startLocation(qint64 nowMs) const;
  QString continueLocation(const QString& examId) const;

  Q_INVOKABLE void start();
  Q_INVOKABLE void continueAttempt(const QString& examId);
  Q_INVOKABLE void review(const QString& examId);
  Q_INVOKABLE void retry();
  // Sends the refused answers again, then reads the list again.
  Q_INVOKABLE void retryUploads();
  QCoro::Task<> retryUploadsTask();
  // A row's 删除 asks first; the dialog's 确定 deletes that attempt, 取消 (or
  // closing the dialog) keeps it.
  Q_INVOKABLE void askDelete(const QString& examId);
  Q_INVOKABLE void confirmDelete();
  Q_INVOKABLE void cancelDelete();
  // The deletion itself, once confirmed; ends with a snack-bar text.
  void deleteAttempt(const QString& examId);

 signals:
  void configured();
  void changed();
  void snackBar(const QString& text, bool failure);
  void deleteConfirmationChanged();

 protected:
  void pageReady() override { connectNotifier(); }
  // The open confirmation is about the previous user's attempt.
  void signedInUserChanged() override { cancelDelete(); }

 private:
  void connectNotifier();
  std::shared_ptr<AttemptListNotifier> notifier() const;
  QVariant pageExtra() const;
  QCoro::Task<> openAndReload(QString location);
  QCoro::Task<> runDelete(QString examId);
  // Follows the outbox's set-aside answers while the page is shown.
  QCoro::Task<> watchUploads();
  QCoro::Task<> countSetAside();

  QString pageName_;
  QVariantMap arguments_;
  QString pendingDelete_;  // the attempt the open confirmation is about
  std::shared_ptr<AnswerOutbox> outbox_;
  QMetaObject::Connection outboxConnection_;
  int setAside_ = 0;
};

}  // namespace pellbrook
