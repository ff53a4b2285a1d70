#pragma once

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <QCoro/QCoroTask>

#include "ui/page_model/delete_confirming_page_model.h"
#include "data/areas/attempts/attempts_providers.h"

namespace pellbrook {

// The practice history page ("练题记录"): the statistics card and the
// subject's attempts, each continued, reviewed or deleted (asked first:
// "提示"). Each operation runs once per attempt at a time.
class PracticeHistoryPageModel : public pellbrook::DeleteConfirmingPageModel {
  Q_OBJECT
  QML_ELEMENT
  // The base's status is never "empty": a kept list stays shown while it reloads.
  // totalQuestions, accuracyText, totalDays, recentDaysText
  Q_PROPERTY(QVariantMap stats READ stats NOTIFY changed)
  // Why the accuracy is unknown ("" when it is known).
  Q_PROPERTY(QString statsErrorText READ statsErrorText NOTIFY changed)
  // Rows: id, title, timeText, progress (0..1), progressText, canContinue, continuing, deleting
  Q_PROPERTY(QVariantList attempts READ attempts NOTIFY changed)
  Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)

 public:
  explicit PracticeHistoryPageModel(QObject* parent = nullptr);
  PracticeHistoryPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  QVariantMap stats() const;
  QString statsErrorText() const;
  QVariantList attempts() const;
  bool refreshing() const { return refreshing_; }

  // Pull to refresh: hidden attempts show again, the history is fetched again.
  Q_INVOKABLE void refresh();
  QCoro::Task<> refreshTask();
  // The card itself: continues when the attempt can be continued and is idle.
  Q_INVOKABLE void openAttempt(const QString& id);
  Q_INVOKABLE void continueAttempt(const QString& id);
  QCoro::Task<> continueTask(QString id);
  Q_INVOKABLE void review(const QString& id);
  QCoro::Task<> deleteTask(QString id);

 signals:
  void changed();

 protected:
  void pageReady() override;
  // The error view's 重试 and the statistics card's 重试: fetch the history again.
  void reload() override;
  void signedInUserChanged() override;
  // Not while the attempt is being deleted.
  bool mayAskDelete(const QString& id) const override;
  void deleteConfirmed(const QString& id) override;

 private:
  void update();
  void showHistoryState();
  std::optional<PracticeAttempt> attempt(const QString& id) const;
  bool inSet(const state::NotifierProvider<AttemptIdSet>& set, const QString& id) const;

  std::optional<PracticeHistoryState> shown_;  // the last history read (kept while it reloads)
  QString error_;
  bool loading_ = true;
  bool refreshing_ = false;
};

}  // namespace pellbrook
