#pragma once

#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <QCoro/QCoroTask>

#include "ui/page_model/page_model.h"
#include "ui/widgets/common/row_list_model.h"

namespace pellbrook {

class MockExamSession;
struct MockExamSessionState;

// The answering page of a mock exam: the question strip, the cards with
// their options (shuffled as the session shows them), the clock that counts
// the time spent on the exam while the page is open, and the hand-in, which
// opens the result. Every answer is kept on this machine as it is given;
// leaving with answers not handed in asks first.
class MockExamPracticePageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  // The exam to continue; empty for a new paper.
  Q_PROPERTY(QString examId READ examId WRITE setExamId NOTIFY examIdChanged)
  // The entry transition ended and the clock runs: the paper is shown from now on.
  // The status is "loading" until the paper is there, then "ready".
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  // The hand-in runs: its button and the confirmation are locked.
  Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
  // One row per question, keyed by "id": id, number, typeLabel, title,
  // answered, severalKeys, its options in the order shown (key, content,
  // chosen) and optionsError (why they cannot be shown, "" when they can).
  // An answer changes only its question's row.
  Q_PROPERTY(pellbrook::RowListModel* questionRows READ questionRows CONSTANT)
  // The question the user is at: the one answered, jumped to or scrolled to.
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
  Q_PROPERTY(QString countsText READ countsText NOTIFY changed)
  Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
  Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedChanged)
  // Why the answers could not be kept on this machine ("" when they are).
  Q_PROPERTY(QString keepFailureText READ keepFailureText NOTIFY changed)
  Q_PROPERTY(bool logoutBannerShown READ logoutBannerShown NOTIFY changed)
  Q_PROPERTY(QString logoutReason READ logoutReason NOTIFY changed)
  // The three lines of the hand-in confirmation.
  Q_PROPERTY(QStringList confirmLines READ confirmLines NOTIFY elapsedChanged)
  // What the question before leaving says.
  Q_PROPERTY(QString leaveText READ leaveText NOTIFY changed)

 public:
  // The kept copy gets the time spent this often while the page is open.
  static constexpr int kKeepTimeEverySeconds = 15;

  explicit MockExamPracticePageModel(QObject* parent = nullptr) : PageModel(parent) {}
  MockExamPracticePageModel(std::shared_ptr<state::Container> container, AppRouter* router, QString examId,
                            QObject* parent = nullptr);
  ~MockExamPracticePageModel() override;

  QString examId() const { return examId_; }
  void setExamId(const QString& id);
  bool ready() const { return ready_; }
  bool submitting() const;
  RowListModel* questionRows() { return &rows_; }
  // The rows as a list (tests, the screenshot tour).
  QVariantList questions() const { return rows_.toList(); }
  int currentIndex() const { return currentIndex_; }
  QString countsText() const;
  QString progressText() const;
  QString elapsedText() const;
  QString keepFailureText() const;
  bool logoutBannerShown() const;
  QString logoutReason() const;
  QStringList confirmLines() const;
  QString leaveText() const;
  qint64 elapsedSeconds() const;

  // Chooses an option; the strip follows the question answered.
  Q_INVOKABLE void selectAnswer(const QString& questionId, const QString& key);
  // A square of the strip: the list shows that question.
  Q_INVOKABLE void showQuestion(int index);
  // The list was scrolled by the user and shows `index` at its top.
  Q_INVOKABLE void questionShown(int index);
  // Where the strip scrolls for `index` in a window `windowWidth` wide.
  Q_INVOKABLE double stripScrollTarget(int index, double windowWidth, double maxScroll) const;
  // "提交考试": asks for confirmation unless a hand-in runs.
  Q_INVOKABLE void askSubmit();
  // The confirmation's "确认提交".
  Q_INVOKABLE void confirmSubmit();
  // One second more on the clock.
  Q_INVOKABLE void tick();
  // The back arrow and Esc: with answers not handed in, asks first.
  Q_INVOKABLE void back();
  // The question's "离开".
  Q_INVOKABLE void confirmLeave();

 signals:
  void changed();
  void elapsedChanged();
  void examIdChanged();
  void currentIndexChanged();
  // The strip scrolls to square `index`.
  void stripScrollRequested(int index);
  // The list scrolls to question `index`.
  void questionScrollRequested(int index);
  void submitConfirmationRequested();
  void leaveConfirmationRequested();

 protected:
  void pageReady() override;

 private:
  QCoro::Task<> start();
  QCoro::Task<> submit();
  // Off this page: back where it was opened from, else the entry page.
  void leave();
  const MockExamSessionState* sessionState() const;
  void update();
  void setCurrentIndex(int index);
  bool hasAnswersNotHandedIn() const;

  QString examId_;
  std::shared_ptr<MockExamSession> session_;
  RowListModel rows_{QStringLiteral("id"), this};
  int currentIndex_ = 0;
  QTimer clock_;
  int sinceKept_ = 0;
  bool ready_ = false;
  bool handingIn_ = false;  // from the confirmation until the result opens
};

}  // namespace pellbrook
