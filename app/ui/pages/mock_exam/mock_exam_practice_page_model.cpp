#include "ui/pages/mock_exam/mock_exam_practice_page_model.h"

#include <QVariantMap>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/areas/home_stats/home_stats_providers.h"
#include "data/areas/mock_exam/mock_exam_service.h"
#include "data/areas/mock_exam/mock_exam_session.h"
#include "data/session/auth_state_provider.h"
#include "data/session/forced_logout_cleanup.h"
#include "ui/navigation/route_transition.h"
#include "ui/pages/mock_exam/mock_exam_texts.h"
#include "ui/widgets/question/question_presentation.h"
#include "utils/content_decoding.h"
#include "utils/friendly_error.h"

namespace pellbrook {

MockExamPracticePageModel::MockExamPracticePageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                     QString examId, QObject* parent)
    : PageModel(std::move(container), router, parent), examId_(std::move(examId)) {
  componentComplete();
}

void MockExamPracticePageModel::setExamId(const QString& id) {
  if (id == examId_) return;
  examId_ = id;
  emit examIdChanged();
}

void MockExamPracticePageModel::pageReady() {
  scheduleAfterRouteTransition(this, [this] { return start(); });
}

QCoro::Task<> MockExamPracticePageModel::start() {
  if (!hasContainer()) co_return;
  clock_.setInterval(1000);
  connect(&clock_, &QTimer::timeout, this, &MockExamPracticePageModel::tick);
  clock_.start();
  ready_ = true;
  // The session is watched only now, so the paper is assembled after the transition.
  listenToUserData(mockExamSessionProvider(examId_), [this](const auto& session) {
    session_ = session;
    emit changed();
  });
  listen(authStateProvider, [this](const auto&) { emit changed(); });
  session_ = container()->read(mockExamSessionProvider(examId_));
  emit changed();
  co_return;
}

const MockExamSessionState* MockExamPracticePageModel::sessionState() const {
  return session_ ? &session_->state() : nullptr;
}

bool MockExamPracticePageModel::loading() const {
  const auto* s = sessionState();
  return !s || s->isLoading;
}

bool MockExamPracticePageModel::submitting() const {
  const auto* s = sessionState();
  return handingIn_ || (s && s->isSubmitting);
}

QVariantList MockExamPracticePageModel::questions() const {
  QVariantList rows;
  const auto* s = sessionState();
  if (!s) return rows;
  // The page lists every card of the paper, so the rows decode every
  // question's options: once, on the first build (the session's copies share it).
  for (const SessionQuestion& vm : s->questions) {
    const std::optional<QString> answer = s->answerOf(vm.question.id());
    const bool severalKeys = hasSeveralRightKeys(vm.question.rightanswer().value_or(QString()));
    QVariantList options;
    for (const Answer& option : vm.answers) {
      const bool chosen = answer && (severalKeys ? answer->contains(option.key) : *answer == option.key);
      options.append(QVariantMap{{QStringLiteral("key"), option.key},
                                 {QStringLiteral("content"), option.content},
                                 {QStringLiteral("chosen"), chosen}});
    }
    rows.append(QVariantMap{{QStringLiteral("id"), vm.question.id()},
                            {QStringLiteral("number"), vm.questionIndex + 1},
                            {QStringLiteral("typeLabel"), mockExamTypeLabel(vm.question.type())},
                            {QStringLiteral("title"), decodeQuestionContent(vm.question.title())},
                            {QStringLiteral("answered"), answer.has_value()},
                            {QStringLiteral("current"), vm.questionIndex == s->currentQuestionIndex},
                            {QStringLiteral("severalKeys"), severalKeys},
                            {QStringLiteral("options"), options},
                            {QStringLiteral("optionsError"), optionsErrorText(vm)}});
  }
  return rows;
}

int MockExamPracticePageModel::currentIndex() const {
  const auto* s = sessionState();
  return s ? s->currentQuestionIndex : 0;
}

QString MockExamPracticePageModel::countsText() const {
  const auto* s = sessionState();
  return QStringLiteral("已答: %1  未答: %2").arg(s ? s->answeredCount() : 0).arg(s ? s->unansweredCount() : 0);
}

QString MockExamPracticePageModel::progressText() const {
  const auto* s = sessionState();
  return QStringLiteral("%1%").arg(wholePercent(s ? s->progress() : 0.0));
}

QString MockExamPracticePageModel::elapsedText() const { return elapsedClockText(elapsedSeconds_); }

bool MockExamPracticePageModel::logoutBannerShown() const {
  if (!ready_ || !hasContainer()) return false;
  return container()->read(authStateProvider)->state().status == AuthStatus::willLogout;
}

QString MockExamPracticePageModel::logoutReason() const {
  if (!logoutBannerShown()) return QStringLiteral("unknown");
  return container()->read(authStateProvider)->state().reason.value_or(QStringLiteral("unknown"));
}

QStringList MockExamPracticePageModel::confirmLines() const {
  const auto* s = sessionState();
  return {QStringLiteral("已答题: %1").arg(s ? s->answeredCount() : 0),
          QStringLiteral("未答题: %1").arg(s ? s->unansweredCount() : 0),
          QStringLiteral("用时: ") + elapsedText()};
}

void MockExamPracticePageModel::selectAnswer(const QString& questionId, const QString& key) {
  if (!session_ || submitting()) return;
  session_->selectAnswer(questionId, key);
  emit stripScrollRequested(session_->state().currentQuestionIndex);
}

double MockExamPracticePageModel::stripScrollTarget(int index, double windowWidth, double maxScroll) const {
  return pellbrook::stripScrollTarget(index, windowWidth, maxScroll);
}

double MockExamPracticePageModel::questionScrollTarget(int index) const { return index * kQuestionCardPitch; }

void MockExamPracticePageModel::askSubmit() {
  if (!session_ || loading() || submitting()) return;
  emit submitConfirmationRequested();
}

void MockExamPracticePageModel::confirmSubmit() {
  if (!session_ || submitting()) return;
  launch(submit(), QStringLiteral("提交模拟考试"));
}

void MockExamPracticePageModel::tick() {
  ++elapsedSeconds_;
  emit elapsedChanged();
}

QCoro::Task<> MockExamPracticePageModel::submit() {
  auto alive = guardOf(this);
  auto c = container();
  auto session = session_;
  handingIn_ = true;
  emit changed();
  QString examId;
  std::optional<QString> failure;
  try {
    auto handing = session->submitExam();
    examId = co_await handing;
  } catch (...) {
    failure = friendlyErrorMessage(std::current_exception());
  }
  if (!alive) co_return;
  handingIn_ = false;
  emit changed();
  if (failure) {
    showFailure(QStringLiteral("提交失败: ") + *failure);
    co_return;
  }
  // The entry page lists the exam once it is back there, however the user returns.
  invalidateExamHistoryOfCurrentSubject(*c);
  // A logout the server announced waited for the exam to end.
  finishPendingForcedLogout(*c);
  invalidateHomeStats(*c);
  if (!router()) co_return;
  auto opened = router()->pushForResult(QStringLiteral("/question_bank/mock_exam/result/") + examId);
  const QVariant closedWith = co_await opened;
  if (!alive) co_return;
  // The result page left by its back action: this page goes too.
  if (closedWith.toBool() && router()) router()->pop(true);
}

}  // namespace pellbrook
