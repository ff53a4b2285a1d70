#pragma once

#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <QCoro/QCoroTask>

#include "ui/page_model/page_model.h"

namespace pellbrook {

class MockExamSession;
struct MockExamSessionState;

// The answering page of a mock exam: the question strip, the cards with
// their options, the clock that counts up while the page is open, and the
// hand-in, which opens the result.
class MockExamPracticePageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  // The exam to continue; empty for a new paper.
  Q_PROPERTY(QString examId READ examId WRITE setExamId NOTIFY examIdChanged)
  // The entry transition ended and the clock runs: the paper is shown from now on.
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  // The hand-in runs: its button and the confirmation are locked.
  Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
  // One row per question: id, number, typeLabel, title, answered, current,
  // severalKeys, its options (key, content, chosen) and optionsError (why
  // they cannot be shown, "" when they can).
  Q_PROPERTY(QVariantList questions READ questions NOTIFY changed)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
  Q_PROPERTY(QString countsText READ countsText NOTIFY changed)
  Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
  Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedChanged)
  Q_PROPERTY(bool logoutBannerShown READ logoutBannerShown NOTIFY changed)
  Q_PROPERTY(QString logoutReason READ logoutReason NOTIFY changed)
  // The three lines of the hand-in confirmation.
  Q_PROPERTY(QStringList confirmLines READ confirmLines NOTIFY elapsedChanged)

 public:
  explicit MockExamPracticePageModel(QObject* parent = nullptr) : PageModel(parent) {}
  MockExamPracticePageModel(std::shared_ptr<state::Container> container, AppRouter* router, QString examId,
                            QObject* parent = nullptr);

  QString examId() const { return examId_; }
  void setExamId(const QString& id);
  bool ready() const { return ready_; }
  bool loading() const;
  bool submitting() const;
  QVariantList questions() const;
  int currentIndex() const;
  QString countsText() const;
  QString progressText() const;
  QString elapsedText() const;
  bool logoutBannerShown() const;
  QString logoutReason() const;
  QStringList confirmLines() const;
  qint64 elapsedSeconds() const { return elapsedSeconds_; }

  // Chooses an option; the strip follows the question answered.
  Q_INVOKABLE void selectAnswer(const QString& questionId, const QString& key);
  // Where the strip scrolls for `index` in a window `windowWidth` wide.
  Q_INVOKABLE double stripScrollTarget(int index, double windowWidth, double maxScroll) const;
  // Where the list scrolls to show question `index`.
  Q_INVOKABLE double questionScrollTarget(int index) const;
  // "提交考试": asks for confirmation unless a hand-in runs.
  Q_INVOKABLE void askSubmit();
  // The confirmation's "确认提交".
  Q_INVOKABLE void confirmSubmit();
  // One second more on the clock.
  Q_INVOKABLE void tick();

 signals:
  void changed();
  void elapsedChanged();
  void examIdChanged();
  // The question answered last is `index`: the strip scrolls to it.
  void stripScrollRequested(int index);
  void submitConfirmationRequested();

 protected:
  void pageReady() override;

 private:
  QCoro::Task<> start();
  QCoro::Task<> submit();
  const MockExamSessionState* sessionState() const;

  QString examId_;
  std::shared_ptr<MockExamSession> session_;
  QTimer clock_;
  qint64 elapsedSeconds_ = 0;
  bool ready_ = false;
  bool handingIn_ = false;  // from the confirmation until the result opens
};

}  // namespace pellbrook
