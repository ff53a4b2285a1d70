#pragma once

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/areas/mock_exam/mock_exam_draft.h"
#include "data/models/practice_records.h"
#include "ui/page_model/delete_confirming_page_model.h"
#include "ui/widgets/common/row_list_model.h"

namespace pellbrook {

// The mock exam's entry page: what the exam is, "开始考试", and the user's
// earlier mock exams of the current subject (review, continue, delete): those
// the server keeps and those kept on this machine that were not handed in.
// The page's status is the list's: loading, an error with "重试", empty or
// ready; it is read again each time the page shows again.
class MockExamPageModel : public pellbrook::DeleteConfirmingPageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool hasSubject READ hasSubject NOTIFY changed)
  Q_PROPERTY(QString subjectName READ subjectName NOTIFY changed)
  // Newest first, keyed by "id": id, title, time, progress, reviewable (the
  // server has it), notHandedIn (answers kept here that the server lacks).
  Q_PROPERTY(pellbrook::RowListModel* historyRows READ historyRows CONSTANT)

 public:
  explicit MockExamPageModel(QObject* parent = nullptr) : DeleteConfirmingPageModel(parent) {}
  MockExamPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  bool hasSubject() const;
  QString subjectName() const;
  RowListModel* historyRows() { return &historyRows_; }
  // The rows as a list (tests, the screenshot tour).
  QVariantList history() const { return historyRows_.toList(); }

  Q_INVOKABLE void startExam();
  Q_INVOKABLE void continueExam(const QString& id);
  Q_INVOKABLE void review(const QString& id);
  // The app bar's back: home when there is nothing to go back to.
  Q_INVOKABLE void back();

 signals:
  void changed();

 protected:
  void pageReady() override;
  void pageShownAgain() override;
  void reload() override;
  void deleteConfirmed(const QString& id) override;

 private:
  QCoro::Task<> loadHistory();
  void openPractice(const QString& location, bool freshPaper);
  QCoro::Task<> deleteTask(QString id);
  // One exam of the list: the server's record and what this machine keeps of it.
  struct Entry {
    QString id;
    std::optional<ExamRecord> record;
    std::optional<MockExamDraft> kept;
    QDateTime startTime() const { return record ? record->startTime : kept->startTime; }
  };
  const Entry* entry(const QString& id) const;
  void showEntries(std::vector<Entry> entries);

  std::vector<Entry> entries_;
  RowListModel historyRows_{QStringLiteral("id"), this};
};

}  // namespace pellbrook
