#pragma once

#include <QAbstractListModel>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/areas/mock_exam/mock_exam_service.h"
#include "data/areas/mock_exam/timed_exam.h"
#include "ui/page_model/page_model.h"
#include "ui/widgets/common/row_list_model.h"

namespace pellbrook {

// The pages of the timed exam, one row per question: questionId, number,
// titleHtml, severalKeys, optionsStatus ("loading",
// "ready" or "error"), optionsError ("加载答案失败：…"), options [{key, html}]
// and chosenKeys. A choice changes only its row.
class TimedExamQuestionList : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
 public:
  enum Role {
    QuestionIdRole = Qt::UserRole + 1,
    NumberRole,
    TitleHtmlRole,
    SeveralKeysRole,
    OptionsStatusRole,
    OptionsErrorRole,
    OptionsRole,
    ChosenKeysRole,
  };
  struct Row {
    Question question;
    QString optionsStatus = QStringLiteral("loading");
    QString optionsError;
    QVariantList options;
    QString chosenKeys;
  };

  explicit TimedExamQuestionList(QObject* parent = nullptr) : QAbstractListModel(parent) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void reset(const std::vector<Question>& questions);
  const std::vector<Row>& rows() const { return rows_; }
  void setOptions(int row, QVariantList options);
  void setOptionsError(int row, const QString& error);
  void setChosenKeys(int row, const QString& keys);

 private:
  std::vector<Row> rows_;
};

// A past paper sat against the clock: one question a page, a countdown from
// the paper's time that stops at 00:00:00 and nothing more, an answer card,
// and the hand-in, which saves the exam with its answers and opens its result.
// Leaving with answers given asks first: they are not kept.
class MockExamInterfacePageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString testPaperId READ testPaperId WRITE setTestPaperId NOTIFY testPaperIdChanged)
  // The entry transition ended: the paper is shown from now on.
  Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
  // "模拟考试" until the paper is there, then "第 i / n 题 - HH:MM:SS".
  Q_PROPERTY(QString title READ title NOTIFY titleChanged)
  Q_PROPERTY(QString clockText READ clockText NOTIFY titleChanged)
  Q_PROPERTY(bool clockRunning READ clockRunning NOTIFY titleChanged)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY titleChanged)
  Q_PROPERTY(int questionCount READ questionCount NOTIFY paperChanged)
  Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY titleChanged)
  Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY titleChanged)
  Q_PROPERTY(QAbstractListModel* questions READ questions CONSTANT)
  // The answer card, keyed by "number": {number, answered} per question; a
  // choice changes only its cell.
  Q_PROPERTY(pellbrook::RowListModel* answerCardRows READ answerCardRows CONSTANT)
  Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)

 public:
  explicit MockExamInterfacePageModel(QObject* parent = nullptr) : PageModel(parent) {}
  MockExamInterfacePageModel(std::shared_ptr<state::Container> container, AppRouter* router, QString testPaperId,
                             QObject* parent = nullptr);

  QString testPaperId() const { return testPaperId_; }
  void setTestPaperId(const QString& id);
  bool ready() const { return ready_; }
  QString title() const;
  QString clockText() const;
  bool clockRunning() const { return clock_.isActive(); }
  qint64 remainingSeconds() const { return remainingSeconds_; }
  int currentIndex() const { return currentIndex_; }
  int questionCount() const { return questions_.rowCount(); }
  bool canGoBack() const { return currentIndex_ >= 1; }
  bool canGoForward() const { return currentIndex_ < questionCount() - 1; }
  QAbstractListModel* questions() { return &questions_; }
  const TimedExamQuestionList& questionList() const { return questions_; }
  RowListModel* answerCardRows() { return &answerCard_; }
  // The cells as a list (tests).
  QVariantList answerCard() const { return answerCard_.toList(); }
  bool submitting() const { return submitting_; }
  // "answered/n", the score the exam's record carries.
  QString scoreText() const;
  // The keys chosen so far, in the order first chosen.
  const std::vector<MockExamChoice>& answers() const { return answers_; }

  // The pager shows question `index`.
  Q_INVOKABLE void setCurrentIndex(int index);
  // Chooses an option: one key per question, or several keys (kept sorted)
  // on a question with several right keys, where a key chosen again is taken back.
  Q_INVOKABLE void choose(const QString& questionId, const QString& key);
  // "交卷": asks first, unless a hand-in runs.
  Q_INVOKABLE void askSubmit();
  // The question's "提交".
  Q_INVOKABLE void confirmSubmit();
  // One second of the countdown.
  Q_INVOKABLE void tick();
  // The back arrow and Esc: with answers given, asks first.
  Q_INVOKABLE void back();
  // The question's "离开".
  Q_INVOKABLE void confirmLeave();

 signals:
  void testPaperIdChanged();
  void readyChanged();
  void titleChanged();
  void paperChanged();
  void answersChanged();
  void submittingChanged();
  void submitConfirmationRequested();
  void leaveConfirmationRequested();

 protected:
  void pageReady() override;

 private:
  QCoro::Task<> start();
  QCoro::Task<> loadOptions();
  QCoro::Task<> submit();
  // Off this page: back where it was opened from, else the entry page.
  void leave();
  int rowOf(const QString& questionId) const;
  void updateAnswerCard();

  QString testPaperId_;
  bool ready_ = false;
  std::optional<TimedExamPaper> paper_;
  TimedExamQuestionList questions_{this};
  RowListModel answerCard_{QStringLiteral("number"), this};
  std::vector<MockExamChoice> answers_;
  int currentIndex_ = 0;
  qint64 remainingSeconds_ = 0;
  QTimer clock_;
  bool submitting_ = false;
  // One exam id for every try of this hand-in: a retry after a failure saves the same exam.
  QString examId_;
};

}  // namespace pellbrook
