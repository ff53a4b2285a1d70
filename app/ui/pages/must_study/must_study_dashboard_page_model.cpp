/*
 * Turns the state of one subject's MustStudyController into the texts and lists of the dashboard,
 * and its taps into calls on that controller. follow() listens to the subject's provider;
 * controllerChanged() then fetches the controller, sets the page status and emits changed, upon
 * which the getters compute their values afresh from viewState(). Opening a card first saves it as
 * the current one and then pushes the session route. Coroutines hold a guard on the model and
 * their own pointer to the controller, since the page may close while they wait.
 */
#include "ui/pages/must_study/must_study_dashboard_page_model.h"

#include <QUrl>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/areas/must_study/must_study_controller.h"
#include "ui/pages/must_study/must_study_view_rules.h"
#include "ui/theme/must_study_colors.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

const QString kNotSaved = QStringLiteral("操作没有保存成功，请重试");

// Unlearned leaves the switch and shares the last return with any value outside the enum. Without
// a default label, a compiler that checks switches can point out a status added later.
int stateIndex(MustStudyStatus status) {
  switch (status) {
    case MustStudyStatus::correct:
      return MustStudyColors::Correct;
    case MustStudyStatus::wrong:
      return MustStudyColors::Wrong;
    case MustStudyStatus::mastered:
      return MustStudyColors::Mastered;
    case MustStudyStatus::unlearned:
      break;
  }
  return MustStudyColors::Unlearned;
}

}  // namespace

MustStudyDashboardPageModel::MustStudyDashboardPageModel(QObject* parent) : PageModel(parent) {}

MustStudyDashboardPageModel::MustStudyDashboardPageModel(std::shared_ptr<state::Container> container,
                                                         AppRouter* router, QString subjectId, QObject* parent)
    : PageModel(std::move(container), router, parent), subjectId_(std::move(subjectId)) {
  // Called after subjectId_ is set, so that pageReady() follows the right subject.
  componentComplete();
}

// Before the page is ready the id is only stored, and pageReady() starts following it. Later a new
// id moves the subscription at once.
void MustStudyDashboardPageModel::setSubjectId(const QString& subjectId) {
  if (subjectId == subjectId_) return;
  subjectId_ = subjectId;
  emit subjectIdChanged();
  if (isReady()) follow();
}

void MustStudyDashboardPageModel::pageReady() { follow(); }

void MustStudyDashboardPageModel::follow() {
  if (!hasContainer()) return;
  // The controller is the signed-in user's: another user gets another one,
  // and this listener hears of it.
  subscription_ = container()->listen(mustStudyControllerProvider(subjectId_), [this](const auto&) {
    controllerChanged();
  });
  // Reads the present state now, so the page has a status without waiting for the first change.
  controllerChanged();
}

void MustStudyDashboardPageModel::controllerChanged() {
  if (!hasContainer()) return;
  // Read again on each notice, because the provider may have a different controller by then.
  controller_ = container()->read(mustStudyControllerProvider(subjectId_));
  const MustStudyViewState& s = viewState();
  // The snapshot is tested first: while a deck is there, a running refresh or an error does not
  // take it off the screen.
  if (s.snapshot) {
    setPageStatus(PageStatus::Ready);
  } else if (s.isLoading) {
    showLoading();
  } else {
    // A state without words gives the general fallback.
    showError(friendlyErrorMessage(s.error.value_or(QString())));
  }
  emit changed();
}

const MustStudyViewState& MustStudyDashboardPageModel::viewState() const {
  // Static because a reference to it is returned. It gives the getters an empty state to read
  // until a controller is there.
  static const MustStudyViewState kNone;
  return controller_ ? controller_->state() : kNone;
}

// Null until a deck is there. The pointer leads into the controller's state, so use it within the
// current call and do not keep it across a co_await.
const MustStudySnapshot* MustStudyDashboardPageModel::snapshot() const {
  const auto& s = viewState().snapshot;
  return s ? &*s : nullptr;
}

QString MustStudyDashboardPageModel::setAsideText() const {
  return mustStudySetAsideText(viewState().setAsideCount, viewState().setAsideReason);
}

QString MustStudyDashboardPageModel::deckTitle() const { return snapshot() ? snapshot()->deck.title : QString(); }

QString MustStudyDashboardPageModel::deckSubtitle() const {
  return snapshot() ? snapshot()->deck.subtitle : QString();
}

QString MustStudyDashboardPageModel::percentText() const {
  const MustStudySnapshot* s = snapshot();
  const int percent = s ? mustStudyMasteryPercent(s->progress.masteredCount, s->deck.cardCount) : 0;
  // Only "%1" is a marker and the last percent sign stays: 37 gives "37%". Without a snapshot it
  // reads "0%".
  return QStringLiteral("%1%").arg(percent);
}

QString MustStudyDashboardPageModel::targetText() const {
  return QStringLiteral("%1道高频考点").arg(snapshot() ? snapshot()->deck.targetCount : 0);
}

QString MustStudyDashboardPageModel::roundText() const {
  return QStringLiteral("第 %1 轮").arg(snapshot() ? snapshot()->progress.currentRound : 1);
}

bool MustStudyDashboardPageModel::isComplete() const { return snapshot() && snapshot()->progress.isComplete; }

QString MustStudyDashboardPageModel::learnedText() const {
  const MustStudySnapshot* s = snapshot();
  // Each arg() fills the lowest marker left, so the learned count goes first: 12 of 100 cards
  // gives "已学 12/100".
  return QStringLiteral("已学 %1/%2").arg(s ? s->progress.learnedCount : 0).arg(s ? s->deck.cardCount : 0);
}

QVariantList MustStudyDashboardPageModel::counters() const {
  const MustStudySnapshot* s = snapshot();
  if (!s) return {};
  const MustStudyProgress& p = s->progress;
  QVariantList out;
  for (const auto& [status, count] : {std::pair{MustStudyStatus::mastered, p.masteredCount},
                                      std::pair{MustStudyStatus::correct, p.correctCount},
                                      std::pair{MustStudyStatus::wrong, p.wrongCount},
                                      std::pair{MustStudyStatus::unlearned, p.unlearnedCount}}) {
    out << QVariantMap{{QStringLiteral("word"), mustStudyCounterWord(status)},
                       {QStringLiteral("count"), count},
                       {QStringLiteral("state"), stateIndex(status)}};
  }
  return out;
}

QVariantList MustStudyDashboardPageModel::cells() const {
  const MustStudySnapshot* s = snapshot();
  if (!s) return {};
  const MustStudyProgress& p = s->progress;
  QVariantList out;
  // The order must stay that of the progress, because openCell() uses a cell's place as an index
  // into the same cards. A completed deck marks no cell as current.
  for (const MustStudyCardState& card : p.cards) {
    out << QVariantMap{
        {QStringLiteral("order"), card.order},
        {QStringLiteral("cardId"), card.cardId},
        {QStringLiteral("state"), stateIndex(card.status)},
        {QStringLiteral("current"), !p.isComplete && card.order == p.currentOrder},
        {QStringLiteral("favorite"), card.isFavorite},
        {QStringLiteral("spoken"), QStringLiteral("必背第%1题，%2").arg(card.order).arg(mustStudyStatusWord(card.status))}};
  }
  return out;
}

void MustStudyDashboardPageModel::refresh() {
  if (controller_) launch(controller_->refresh(), QStringLiteral("必背题刷新"));
}

void MustStudyDashboardPageModel::pullToRefresh() {
  // A second pull during a running one is dropped, so one refresh belongs to each spin of the
  // indicator.
  if (!controller_ || pullRefreshing_) return;
  pullRefreshing_ = true;
  emit changed();
  // The lambda captures nothing on purpose: captures would live in `run`, which is gone when this
  // method returns, while parameters are copied into the coroutine frame and last until it ends.
  auto run = [](QPointer<MustStudyDashboardPageModel> self, std::shared_ptr<MustStudyController> c) -> QCoro::Task<> {
    auto refreshing = c->refresh();
    co_await std::move(refreshing);
    if (!self) co_return;
    self->pullRefreshing_ = false;
    emit self->changed();
  };
  launch(run(guardOf(this), controller_), QStringLiteral("必背题下拉刷新"));
}

void MustStudyDashboardPageModel::continueLearning() {
  const MustStudySnapshot* s = snapshot();
  // A completed deck has nothing to continue, and if no next card is found the press does nothing.
  if (!s || s->progress.isComplete) return;
  if (auto next = mustStudyNextCardState(s->progress)) launch(openCard(*next), QStringLiteral("必背题打开"));
}

void MustStudyDashboardPageModel::openCell(int index) {
  const MustStudySnapshot* s = snapshot();
  // The index comes from the view, and the cards may have changed since it was drawn. With 100
  // cards 0 to 99 pass; -1 is stopped here, before the cast would turn it into a huge number.
  if (!s || index < 0 || index >= static_cast<int>(s->progress.cards.size())) return;
  launch(openCard(s->progress.cards[static_cast<size_t>(index)]), QStringLiteral("必背题打开"));
}

// Takes the card by value, because the snapshot it came from may be replaced while the save is
// running.
QCoro::Task<> MustStudyDashboardPageModel::openCard(MustStudyCardState cardState) {
  auto alive = guardOf(this);
  auto controller = controller_;
  if (!controller) co_return;
  // Copied before the wait, so the route names the subject the card belongs to even if
  // setSubjectId() is called meanwhile.
  const QString subjectId = subjectId_;
  try {
    auto saving = controller->setCurrentOrder(cardState.order);
    // The push waits for the save; if it throws, no page opens and the catch below reports it.
    co_await std::move(saving);
    if (!alive || !router()) co_return;
    // The ids are percent-encoded so that a character such as "&" cannot split the query. Both go
    // into one arg() call, which fills the markers in a single pass: "a/b" becomes "a%2Fb", and a
    // second chained arg() would take its "%2" for a marker.
    router()->push(QStringLiteral("/must-study/session?subjectId=%1&cardId=%2")
                       .arg(QString::fromLatin1(QUrl::toPercentEncoding(subjectId)),
                            QString::fromLatin1(QUrl::toPercentEncoding(cardState.cardId))));
  } catch (const std::exception& e) {
    if (alive) showFailure(friendlyErrorMessage(e, kNotSaved));
  }
}

}  // namespace pellbrook
