#pragma once

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/models/practice_records.h"
#include "ui/page_model/delete_confirming_page_model.h"

namespace pellbrook {

// The mock exam's entry page: what the exam is, "开始考试", and the user's
// earlier mock exams of the current subject (review, continue, delete).
class MockExamPageModel : public pellbrook::DeleteConfirmingPageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool hasSubject READ hasSubject NOTIFY changed)
  Q_PROPERTY(QString subjectName READ subjectName NOTIFY changed)
  // Newest first: id, title, time, progress.
  Q_PROPERTY(QVariantList history READ history NOTIFY changed)

 public:
  explicit MockExamPageModel(QObject* parent = nullptr) : DeleteConfirmingPageModel(parent) {}
  MockExamPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  bool hasSubject() const;
  QString subjectName() const;
  QVariantList history() const;
  const std::vector<ExamRecord>& records() const { return records_; }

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
  QCoro::Task<> openPractice(QString location, bool freshPaper);
  QCoro::Task<> deleteTask(QString id);
  const ExamRecord* record(const QString& id) const;

  std::vector<ExamRecord> records_;
};

}  // namespace pellbrook
