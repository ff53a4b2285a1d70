#pragma once

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "data/areas/attempts/answer_outbox.h"
#include "ui/page_model/delete_confirming_page_model.h"
#include "ui/pages/chapter_practice_nav/attempt_list_notifier.h"

namespace pellbrook {

// The attempt page of one chapter, knowledge point or past paper: the attempt
// list with start, continue, review and delete (asked first: "确认删除").
// The arguments' `kind` ("chapter", "knowledgePoint" or "pastPaper"; a chapter
// when absent) picks which.
class AttemptListPageModel : public pellbrook::DeleteConfirmingPageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantMap arguments READ arguments WRITE setArguments NOTIFY configured)
  Q_PROPERTY(QString title READ title NOTIFY configured)
  Q_PROPERTY(QVariantList attempts READ attempts NOTIFY changed)
  Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY configured)
  Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY configured)
  Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY configured)
  Q_PROPERTY(QString startText READ startText NOTIFY configured)
  // Answers the server refused, set aside until the user retries ("" when none).
  Q_PROPERTY(QString setAsideText READ setAsideText NOTIFY changed)

 public:
  explicit AttemptListPageModel(QObject* parent = nullptr);
  // Tests: a container of their own.
  AttemptListPageModel(std::shared_ptr<state::Container> container, QVariantMap arguments, AppRouter* router,
                       QObject* parent = nullptr);
  ~AttemptListPageModel() override;

  QVariantMap arguments() const { return arguments_; }
  void setArguments(const QVariantMap& arguments);

  AttemptListKey key() const;
  QString title() const { return key().name; }
  QVariantList attempts() const;
  QString emptyTitle() const;
  QString emptyHint() const;
  QString emptyIcon() const;
  QString startText() const;
  QString setAsideText() const;

  // Where a new start and a continued attempt go.
  QString startLocation(qint64 nowMs) const;
  QString continueLocation(const QString& examId) const;

  Q_INVOKABLE void start();
  Q_INVOKABLE void continueAttempt(const QString& examId);
  Q_INVOKABLE void review(const QString& examId);
  // Sends the refused answers again, then reads the list again.
  Q_INVOKABLE void retryUploads();
  QCoro::Task<> retryUploadsTask();

 signals:
  void configured();
  void changed();

 protected:
  void pageReady() override { connectNotifier(); }
  // The error view's "重试": the list is read again.
  void reload() override;
  // The open confirmation is about the previous user's attempt.
  void signedInUserChanged() override { cancelDelete(); }
  // The deletion itself; ends with a message.
  void deleteConfirmed(const QString& examId) override;

 private:
  void connectNotifier();
  std::shared_ptr<AttemptListNotifier> notifier() const;
  // The page's status follows the notifier's state.
  void update();
  QVariant pageExtra() const;
  QCoro::Task<> openAndReload(QString location);
  QCoro::Task<> runDelete(QString examId);
  // Follows the outbox's set-aside answers while the page is shown.
  QCoro::Task<> watchUploads();
  QCoro::Task<> countSetAside();

  QVariantMap arguments_;
  std::shared_ptr<AnswerOutbox> outbox_;
  QMetaObject::Connection outboxConnection_;
  int setAside_ = 0;
};

}  // namespace pellbrook
