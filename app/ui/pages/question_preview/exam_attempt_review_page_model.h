#pragma once

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <QCoro/QCoroTask>

#include "ui/pages/question_preview/exam_attempt_review.h"
#include "ui/pages/question_preview/question_preview_page_model.h"

namespace pellbrook {

// One finished attempt read back from the server: a summary (done, right,
// accuracy) and a card per answered question of the local bank, each leading
// to the question's preview; a button practises the attempt's questions again.
class ExamAttemptReviewPageModel : public pellbrook::QuestionPreviewPageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString examId READ examId WRITE setExamId NOTIFY argumentsChanged)
  Q_PROPERTY(QString summaryTitle READ summaryTitle NOTIFY changed)
  Q_PROPERTY(QString summaryLine READ summaryLine NOTIFY changed)
  Q_PROPERTY(QString practiceLabel READ practiceLabel NOTIFY changed)
  Q_PROPERTY(bool canPractise READ canPractise NOTIFY changed)
  // [{number, questionId, verdict ("right", "wrong", "unmarked"), verdictText, answer, text}]
  Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)

 public:
  explicit ExamAttemptReviewPageModel(QObject* parent = nullptr) : QuestionPreviewPageModel(kLoadName, parent) {}
  // Tests: ends with componentComplete(), as QML would.
  ExamAttemptReviewPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QString examId,
                             QString title, QString practiceTitle, QObject* parent = nullptr);

  const QString& examId() const { return examId_; }
  void setExamId(const QString& id);

  QString summaryTitle() const;
  QString summaryLine() const;
  QString practiceLabel() const;
  bool canPractise() const { return review_ && !review_->entries.empty(); }
  QVariantList entries() const;
  const std::optional<ExamAttemptReview>& review() const { return review_; }

  QCoro::Task<> load() override;
  // Practises the attempt's questions again, in its order.
  Q_INVOKABLE void practise();
  // The preview of the entry at `index`.
  Q_INVOKABLE void openEntry(int index);

 private:
  static inline const QString kLoadName = QStringLiteral("加载历史详情");

  QString examId_;
  std::optional<ExamAttemptReview> review_;
};

}  // namespace pellbrook
