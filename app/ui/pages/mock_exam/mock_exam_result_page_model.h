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
#include "ui/widgets/common/row_list_model.h"

namespace pellbrook {

// The result of a handed-in exam: the accuracy over the paper's questions
// (an unanswered one is not right), the three counts and the answer card
// numbered as the paper, with sharing, the exam again (the same past paper
// against the clock, or a new mock paper) and the way back to the entry page.
// A tile opens the question detail dialog, "查看错题" the wrong-question
// dialog over every question not answered right; both show the questions of
// the local bank.
class MockExamResultPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString examId READ examId WRITE setExamId NOTIFY examIdChanged)
  Q_PROPERTY(int total READ total NOTIFY changed)
  Q_PROPERTY(int correct READ correct NOTIFY changed)
  Q_PROPERTY(int wrong READ wrong NOTIFY changed)
  // "其中 26 题未作答" when some of the wrong ones were left unanswered, else "".
  Q_PROPERTY(QString unansweredText READ unansweredText NOTIFY changed)
  Q_PROPERTY(double accuracy READ accuracy NOTIFY changed)
  // "60%": the accuracy rounded to a whole number.
  Q_PROPERTY(QString accuracyText READ accuracyText NOTIFY changed)
  // The ring's colour: the band of the accuracy.
  Q_PROPERTY(QColor ringColor READ ringColor NOTIFY changed)
  // One tile per question of the paper, keyed by "number": number, state
  // ("right", "wrong" or "unanswered").
  Q_PROPERTY(pellbrook::RowListModel* tileRows READ tileRows CONSTANT)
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
  QString unansweredText() const;
  RowListModel* tileRows() { return &tiles_; }
  // The tiles as a list (tests).
  QVariantList tiles() const { return tiles_.toList(); }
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
  // "重新考试": the same past paper against the clock in place of this page,
  // or a freshly assembled mock paper over it.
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
  // The items not answered right, each with the record the review shows (an
  // unanswered one's is empty).
  std::vector<AnswerResultRecord> wrongRecords() const;
  AnswerResultRecord shownRecord(const MockExamResultItem& item) const;

  QString examId_;
  std::optional<MockExamResult> result_;
  std::vector<MockExamResultItem> items_;
  MockExamStatistics statistics_;
  RowListModel tiles_{QStringLiteral("number"), this};
  bool leaving_ = false;
  QVariantMap detailCard_;
  int wrongGeneration_ = 0;
  bool wrongLoading_ = false;
  QString wrongError_;
  QVariantList wrongCards_;
};

}  // namespace pellbrook
