#pragma once

#include <QColor>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "data/areas/mock_exam/mock_exam_records.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// The result of a handed-in exam: the accuracy over the answers recorded,
// the three counts and the answer card, with sharing, a new exam and the way
// back to the entry page. A tile opens the question detail dialog, "查看错题"
// the wrong-question dialog; both show the questions of the local bank.
class MockExamResultPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString examId READ examId WRITE setExamId NOTIFY examIdChanged)
  Q_PROPERTY(int total READ total NOTIFY changed)
  Q_PROPERTY(int correct READ correct NOTIFY changed)
  Q_PROPERTY(int wrong READ wrong NOTIFY changed)
  Q_PROPERTY(double accuracy READ accuracy NOTIFY changed)
  // "60%": the accuracy rounded to a whole number.
  Q_PROPERTY(QString accuracyText READ accuracyText NOTIFY changed)
  // The ring's colour: the band of the accuracy.
  Q_PROPERTY(QColor ringColor READ ringColor NOTIFY changed)
  // One tile per answer in order: number, right.
  Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
  // The answer the detail dialog shows (a review card, see reviewCard).
  Q_PROPERTY(QVariantMap detailCard READ detailCard NOTIFY detailChanged)
  // The wrong-question dialog: "错题详情 (7道)", its lookups, why they failed, its cards
  // (review cards, or {missing: true, line} for a question the bank lacks).
  Q_PROPERTY(QString wrongTitle READ wrongTitle NOTIFY wrongChanged)
  Q_PROPERTY(bool wrongLoading READ wrongLoading NOTIFY wrongChanged)
  Q_PROPERTY(QString wrongError READ wrongError NOTIFY wrongChanged)
  Q_PROPERTY(QVariantList wrongCards READ wrongCards NOTIFY wrongChanged)

 public:
  explicit MockExamResultPageModel(QObject* parent = nullptr) : PageModel(parent) {}
  MockExamResultPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QString examId,
                          QObject* parent = nullptr);

  QString examId() const { return examId_; }
  void setExamId(const QString& id);
  int total() const { return statistics_.total; }
  int correct() const { return statistics_.correct; }
  int wrong() const { return statistics_.wrong; }
  double accuracy() const { return statistics_.accuracy; }
  QString accuracyText() const;
  QColor ringColor() const;
  QVariantList tiles() const;
  QVariantMap detailCard() const { return detailCard_; }
  QString wrongTitle() const;
  bool wrongLoading() const { return wrongLoading_; }
  QString wrongError() const { return wrongError_; }
  QVariantList wrongCards() const { return wrongCards_; }
  const std::optional<MockExamResult>& result() const { return result_; }

  // Copies the result's share text and says so.
  Q_INVOKABLE void share();
  // "查看错题": the wrong-question dialog over the wrong answers.
  Q_INVOKABLE void reviewWrong();
  // A tile of the answer card: the detail dialog of that answer.
  Q_INVOKABLE void openAnswer(int index);
  // "练题" on a wrong card: the dialog closes and that one question is practised.
  Q_INVOKABLE void practiseWrong(int index);
  // "重新考试": a freshly assembled paper over this page.
  Q_INVOKABLE void retake();
  // The app bar's back: the entry page reads a fresh history.
  Q_INVOKABLE void back();

 signals:
  void changed();
  void examIdChanged();
  void detailChanged();
  void wrongChanged();
  void questionDetailOpened();
  void wrongQuestionsOpened();
  void wrongQuestionsClosed();

 protected:
  void pageReady() override;
  void reload() override;

 private:
  QCoro::Task<> load();
  QCoro::Task<> retakeTask();
  QCoro::Task<> backTask();
  QCoro::Task<> openAnswerTask(int index);
  QCoro::Task<> loadWrongQuestions(int generation);
  std::vector<AnswerResultRecord> wrongRecords() const;

  QString examId_;
  std::optional<MockExamResult> result_;
  MockExamStatistics statistics_;
  bool leaving_ = false;
  QVariantMap detailCard_;
  int wrongGeneration_ = 0;
  bool wrongLoading_ = false;
  QString wrongError_;
  QVariantList wrongCards_;
};

}  // namespace pellbrook
