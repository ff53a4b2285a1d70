#pragma once

#include <QDateTime>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/platform/frame_scheduler.h"
#include "data/areas/daily_practice/daily_practice_completion.h"
#include "ui/page_model/page_model.h"
#include "ui/pages/practice/comments/comment_thread_notifier.h"
#include "ui/pages/practice/draft_paper/draft_paper.h"
#include "ui/pages/practice/session/practice_session_params.h"
#include "ui/pages/practice/session/practice_session.h"
#include "ui/pages/practice/practice_daily_finish.h"
#include "ui/pages/practice/practice_question_list_model.h"
#include "ui/pages/practice/practice_question_pager.h"

namespace pellbrook {

class PracticeSession;

// The practice screen's behaviour: the session of its route arguments (opened
// once the route has slid in; until then the status is "loading"), the bottom
// bar and settings (practice_page_model.cpp), the pager kept in step with the
// session's current question and the overlays (practice_page_paging.cpp),
// leaving (practice_page_leaving.cpp), the essay questions' working answers
// (practice_page_essay.cpp) and the daily check-in finish
// (practice_page_daily_finish.cpp). Its messages all report failures.
// PracticePage.qml only lays it out.
class PracticePageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantMap arguments READ arguments WRITE setArguments NOTIFY configured)
  // The router's id of this page; pops of it come here instead.
  Q_PROPERTY(int entryId READ entryId WRITE setEntryId NOTIFY configured)

  Q_PROPERTY(QString title READ title NOTIFY configured)
  Q_PROPERTY(QString action READ action NOTIFY configured)
  Q_PROPERTY(bool routeReady READ routeReady NOTIFY changed)
  // Loading the saved attempt failed: the error view offers 重试 and 重新开始.
  Q_PROPERTY(bool resumeFailed READ resumeFailed NOTIFY changed)
  // Lines about answers not on the server ("" when there is nothing to say).
  Q_PROPERTY(QString pendingUploadsText READ pendingUploadsText NOTIFY changed)
  Q_PROPERTY(QString setAsideText READ setAsideText NOTIFY changed)
  Q_PROPERTY(QString offlineKeepingText READ offlineKeepingText NOTIFY changed)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
  Q_PROPERTY(int totalQuestions READ totalQuestions NOTIFY changed)
  Q_PROPERTY(double progress READ progress NOTIFY changed)
  Q_PROPERTY(int rightCount READ rightCount NOTIFY changed)
  Q_PROPERTY(QDateTime startTime READ startTime NOTIFY changed)
  Q_PROPERTY(bool showAnswerCard READ showAnswerCard NOTIFY changed)
  Q_PROPERTY(bool showDraftPaper READ showDraftPaper NOTIFY changed)
  Q_PROPERTY(bool isReciteMode READ isReciteMode NOTIFY changed)
  Q_PROPERTY(double fontMultiple READ fontMultiple NOTIFY changed)
  Q_PROPERTY(QString fontPercentText READ fontPercentText NOTIFY changed)
  Q_PROPERTY(bool swipeEnabled READ swipeEnabled NOTIFY changed)
  Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
  Q_PROPERTY(bool logoutBannerShown READ logoutBannerShown NOTIFY changed)
  Q_PROPERTY(QString logoutReason READ logoutReason NOTIFY changed)
  Q_PROPERTY(bool canGoPrevious READ canGoPrevious NOTIFY changed)
  Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY changed)
  Q_PROPERTY(bool currentIsFavorite READ currentIsFavorite NOTIFY changed)
  Q_PROPERTY(bool dailyFooterShown READ dailyFooterShown NOTIFY changed)
  Q_PROPERTY(QString dailyFooterHint READ dailyFooterHint NOTIFY changed)
  Q_PROPERTY(QString dailyFooterButtonText READ dailyFooterButtonText NOTIFY changed)
  Q_PROPERTY(bool dailyFooterButtonEnabled READ dailyFooterButtonEnabled NOTIFY changed)
  Q_PROPERTY(bool dailyActionBusy READ dailyActionBusy NOTIFY changed)
  Q_PROPERTY(pellbrook::PracticeQuestionListModel* questions READ questions CONSTANT)
  Q_PROPERTY(pellbrook::PracticePageController* pageController READ pageController CONSTANT)
  Q_PROPERTY(pellbrook::DraftPaper* draftPaper READ draftPaper CONSTANT)

 public:
  static constexpr double kMinFontMultiple = 0.8;
  static constexpr double kMaxFontMultiple = 2.0;

  explicit PracticePageModel(QObject* parent = nullptr);
  // Tests: a container of their own.
  PracticePageModel(std::shared_ptr<state::Container> container, QVariantMap arguments, AppRouter* router,
                         int entryId = 0, QObject* parent = nullptr);
  ~PracticePageModel() override;

  QVariantMap arguments() const { return arguments_; }
  void setArguments(const QVariantMap& arguments);
  int entryId() const { return entryId_; }
  void setEntryId(int id);

  // The session parameters of the screen's arguments: an examId always resumes.
  static PracticeSessionParams paramsFromArguments(const QVariantMap& arguments);
  // 80 % … 200 %: the value rounded to a step of 0.1 within the range.
  static double snapFontMultiple(double value);
  static QString fontPercentOf(double value);

  const std::optional<PracticeSessionParams>& params() const { return params_; }
  std::shared_ptr<PracticeSession> notifier() const;
  QString title() const;
  QString action() const;
  bool routeReady() const { return routeReady_; }
  bool resumeFailed() const;
  QString pendingUploadsText() const;
  QString setAsideText() const;
  QString offlineKeepingText() const;
  int currentIndex() const;
  int totalQuestions() const;
  double progress() const;
  int rightCount() const;
  QDateTime startTime() const;
  bool showAnswerCard() const;
  bool showDraftPaper() const;
  bool isReciteMode() const;
  double fontMultiple() const;
  QString fontPercentText() const { return fontPercentOf(fontMultiple()); }
  bool swipeEnabled() const;
  QString positionText() const;
  bool logoutBannerShown() const;
  QString logoutReason() const;
  bool canGoPrevious() const;
  bool canGoNext() const;
  bool currentIsFavorite() const;
  bool dailyFooterShown() const { return footer_.shown; }
  QString dailyFooterHint() const { return footer_.hint; }
  QString dailyFooterButtonText() const { return footer_.buttonText; }
  bool dailyFooterButtonEnabled() const { return footer_.buttonEnabled && !dailyActionBusy_; }
  bool dailyActionBusy() const { return dailyActionBusy_; }
  PracticeQuestionListModel* questions() { return &questions_; }
  PracticePageController* pageController() { return &pageController_; }
  DraftPaper* draftPaper() { return &draftPaper_; }
  std::optional<int> pendingTargetPage() const { return pendingTargetPage_; }
  bool backInProgress() const { return backInProgress_; }

  // Paging.
  // `fromKeyboard`: an arrow key or a key on a button asked for the move; the
  // question it reaches then takes the keyboard focus (questionReached).
  Q_INVOKABLE void goToQuestion(int target, bool animate = true, bool fromKeyboard = false);
  Q_INVOKABLE void previous(bool fromKeyboard = false);
  Q_INVOKABLE void next(bool fromKeyboard = false);
  // The pager settled on a page: the session follows it, and with no
  // overlay open the page is told whether to take the keyboard focus.
  Q_INVOKABLE void pageSettled(int index);

  // Bottom bar, app bar and answer card.
  Q_INVOKABLE void toggleFavorite();
  Q_INVOKABLE void toggleAnswerCard();
  // The app bar's draft-paper button: opens the sheet, or saves and closes it.
  Q_INVOKABLE void toggleDraftPaper();
  // The sheet's 保存 and 关闭, and Esc: the drawing is saved and the sheet closes.
  Q_INVOKABLE void closeDraftPaper();
  Q_INVOKABLE void toggleReciteMode();
  Q_INVOKABLE void chooseFromAnswerCard(int index);
  Q_INVOKABLE void setFontMultiple(double value);
  Q_INVOKABLE void setSwipeEnabled(bool enabled);

  // A choice answer from the question page; only the current question answers.
  Q_INVOKABLE void answerQuestion(int questionIndex, const QString& keys);
  // The working sub-answers of an essay-type question as its input reports
  // them (typed and marked), mapped onto its sub-questions. Marks on a
  // submitted question outside a daily set also go to the session.
  void setEssayAnswers(int questionIndex, const QList<SubQuestionAnswer>& answers);
  // The working sub-answers of `question`; the first read starts them from
  // its stored answer. They last as long as the screen.
  QList<SubQuestionAnswer> essayAnswersFor(const SessionQuestion& question);
  // The essay input's submit button (only the current question submits).
  Q_INVOKABLE void submitEssay(int questionIndex);
  // The daily footer's button.
  Q_INVOKABLE void dailyFooterPressed();

  // Back from the app bar, the error view or any pop of this page.
  Q_INVOKABLE void back();
  // Esc: closes the draft paper, else the answer card; false when nothing was open.
  Q_INVOKABLE bool closeOverlay();

  // After a failed resume: read the saved attempt again, or start anew.
  Q_INVOKABLE void retryResume();
  Q_INVOKABLE void startNewAttempt();
  // Sends the answers the server refused once more.
  Q_INVOKABLE void retryUploads();

  // Operations (awaitable by tests).
  QCoro::Task<> handleBackNavigation();
  // Stores the board's drawing when it changed; false (and a message) when that failed.
  QCoro::Task<bool> saveCurrentDraft();
  QCoro::Task<> toggleDraftPaperTask();
  QCoro::Task<> closeDraftPaperTask();
  QCoro::Task<> toggleAnswerCardTask();
  QCoro::Task<> answer(int questionIndex, QString keys);
  enum class FinishOutcome { skipped, opened, failed };
  QCoro::Task<FinishOutcome> finalizeDailyPractice();
  QCoro::Task<> submitCurrentEssayAndCompleteIfNeeded();
  QCoro::Task<> submitEssayAnswer(int questionIndex);
  QCoro::Task<> handleDailyPracticeSubmitResult(std::optional<DailyPracticeCompletion> completion, QString message);
  // An answer on its way: then its daily result (`fallback` when the finished set did not settle), or its failure.
  QCoro::Task<> handleSubmission(QCoro::Task<std::optional<DailyPracticeCompletion>> submitting, QString fallback);
  QCoro::Task<bool> maybeHandleDailyPracticeExit();
  QVariantMap dailyPracticeResultExtra(const DailyPracticeCompletion& completion) const;


  // "After the next frame" (tests drive it by hand).
  void setFrameScheduler(FrameScheduler scheduler) { frames_ = std::move(scheduler); }

 signals:
  void configured();
  void changed();
  // The working sub-answers of that question changed.
  void essayAnswersChanged(int questionIndex);
  // Paging brought question `index` into view. Asked for from the keyboard,
  // its page takes the keyboard focus (its first option or answer field), so
  // the next answer is a key away; else the pager keeps the arrow keys.
  void questionReached(int index, bool fromKeyboard);

 protected:
  void pageReady() override;
  void routerReplaced(AppRouter* previous) override;

 private:
  // A session error as the user reads it: the state-error prefix is no part of the message.
  static QString sessionErrorMessage(QString error);
  void start();
  void becomeReady();
  void registerPopInterceptor();
  void onSessionChanged();
  // The page's status from the session's state.
  void showSessionStatus();
  void refreshFooter();
  const PracticeSessionState* sessionState() const;
  // One field of the session's state, or `fallback` before there is a session.
  template <class T>
  T sessionField(T PracticeSessionState::*field, T fallback) const {
    const PracticeSessionState* s = sessionState();
    return s ? s->*field : fallback;
  }
  void movePageControllerTo(int target, bool animate);
  void syncPageController(int index);
  void prepareQuestionExit();
  void leave();
  // What a practice changes elsewhere: the home figures, the notes and my
  // comments, and the wrong-answer book after practising from it.
  void invalidateAfterPractice();
  void showDailyPracticeMessage(const QString& text);
  void logQuestionRawData(const SessionQuestion& question);
  QCoro::Task<> openDailyPracticeResult(DailyPracticeCompletion completion);
  QCoro::Task<> toggleFavoriteTask();
  void setBusy(bool busy);
  // Stores a drawing through the session, holding it until the drawing is stored.
  DraftPaper::Saver draftSaver() const;

  QVariantMap arguments_;
  int entryId_ = 0;
  bool started_ = false;
  bool routeReady_ = false;
  std::optional<PracticeSessionParams> params_;
  DailyPracticeFooter footer_;
  // The session's member of the provider family, made once: every property
  // read goes through it.
  std::optional<std::remove_cvref_t<decltype(practiceSessionProvider)>::Member> sessionProvider_;
  PracticeQuestionListModel questions_;
  PracticePageController pageController_;
  FrameScheduler frames_;

  std::optional<int> pendingTargetPage_;
  // The move asked for came from the keyboard: the page reached takes the focus.
  bool pagingFromKeyboard_ = false;

  // The session's index the pager was last brought to.
  std::optional<int> lastIndex_;
  std::optional<QString> lastError_;
  std::optional<QString> lastLoggedQuestionId_;
  bool exitPrepared_ = false;
  bool backInProgress_ = false;
  bool dailyActionBusy_ = false;
  // A settlement asked for by back failed: the next back leaves (answers stay saved).
  bool leaveOnNextBack_ = false;
  // A drawing could not be stored on the way out: the next back leaves without it.
  bool leaveWithoutDraft_ = false;
  QString lastFinishFailure_;
  EssayAnswersByQuestion essayAnswersByQuestion_;
  // The comment threads of the questions shown, kept as long as the screen.
  std::optional<ShownCommentThreads> commentThreads_;
  DraftPaper draftPaper_;
};

}  // namespace pellbrook
