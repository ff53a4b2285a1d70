/*
 * Takes one must-study card at a time through quiz, answer and next card, and turns the
 * controller's state into values for QML. pageReady() waits for the route transition, then start()
 * subscribes to the subject's controller; a notification goes through controllerChanged() to
 * update(), which picks the card and sets up the quiz fields when the card changed. The card
 * getters keep no copy but look the card up again in the current snapshot, so changed() has to be
 * emitted for bindings to read them anew. Answers and favourites run as coroutines, which may
 * outlive the page or the card they began with.
 */
#include "ui/pages/must_study/must_study_session_page_model.h"

#include <algorithm>

#include "core/async/clock.h"
#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/areas/must_study/must_study_controller.h"
#include "data/areas/spaced_review/spaced_review.h"
#include "data/areas/must_study/must_study_card_text.h"
#include "data/areas/must_study/must_study_rules.h"
#include "ui/navigation/route_transition.h"
#include "ui/pages/must_study/must_study_view_rules.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

const QString kNotSaved = QStringLiteral("操作没有保存成功，请重试");

// The switch has no default label, so a compiler that checks enum switches can report a look added
// later.
QString lookName(MustStudyOptionLook look) {
  switch (look) {
    case MustStudyOptionLook::selected:
      return QStringLiteral("selected");
    case MustStudyOptionLook::right:
      return QStringLiteral("right");
    case MustStudyOptionLook::wrong:
      return QStringLiteral("wrong");
    case MustStudyOptionLook::plain:
      break;
  }
  return QStringLiteral("plain");
}

QVariantList runsOf(const QString& text, const QStringList& highlights) {
  QVariantList out;
  for (const MustStudyTextRun& run : mustStudyHighlightRuns(text, highlights)) {
    out << QVariantMap{{QStringLiteral("text"), run.text}, {QStringLiteral("highlighted"), run.highlighted}};
  }
  return out;
}

}  // namespace

MustStudySessionPageModel::MustStudySessionPageModel(QObject* parent) : PageModel(parent) {}

MustStudySessionPageModel::MustStudySessionPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                     QString subjectId, QString cardId, QObject* parent)
    : PageModel(std::move(container), router, parent), subjectId_(std::move(subjectId)), askedCardId_(std::move(cardId)) {
  // The QML engine calls componentComplete() only on objects it creates, so this constructor calls
  // it itself, once the arguments are stored.
  componentComplete();
}

void MustStudySessionPageModel::setSubjectId(const QString& subjectId) {
  if (subjectId == subjectId_) return;
  // Has to be set before start() runs, because that is where the id picks the controller to
  // subscribe to.
  subjectId_ = subjectId;
  emit argumentsChanged();
}

void MustStudySessionPageModel::setCardId(const QString& cardId) {
  if (cardId == askedCardId_) return;
  // Only the asked-for id changes here. The card on screen is cardId_, which pageReady() takes
  // from this one and which then moves on its own with goNext().
  askedCardId_ = cardId;
  emit argumentsChanged();
}

void MustStudySessionPageModel::pageReady() {
  cardId_ = askedCardId_.trimmed();
  shownAtMs_ = AppClock::get().nowMs();
  showLoading();
  // The page may be closed while the transition still runs; the QPointer is then null and the
  // callback does nothing.
  QPointer<MustStudySessionPageModel> self(this);
  scheduleAfterRouteTransition(this, [self]() -> QCoro::Task<> {
    if (self) self->start();
    co_return;
  });
}

void MustStudySessionPageModel::start() {
  if (!hasContainer() || ready_) return;
  // Set before controllerChanged(), since card() returns null and update() keeps showing the
  // loading state until the page is ready. It also makes a second start() return early, so there
  // is one subscription.
  ready_ = true;
  // Stamped again so that the transition does not count towards the answer time.
  shownAtMs_ = AppClock::get().nowMs();
  subscription_ = container()->listen(mustStudyControllerProvider(subjectId_), [this](const auto&) {
    controllerChanged();
  });
  // Shows the state the controller already has, without waiting for its next change.
  controllerChanged();
}

void MustStudySessionPageModel::controllerChanged() {
  if (!hasContainer()) return;
  controller_ = container()->read(mustStudyControllerProvider(subjectId_));
  update();
}

void MustStudySessionPageModel::update() {
  const MustStudyViewState& s = viewState();
  const MustStudySnapshot* snap = snapshot();
  const MustStudyCard* shown = snap ? mustStudySessionCard(*snap, cardId_) : nullptr;
  // The setup runs only for another id or content hash. A notification that merely brings new
  // progress, such as the one for the answer just given, therefore leaves the selection, the
  // result and the timer alone. If the asked-for id is not in the deck, the lookup falls back to
  // another card, the ids differ, and cardId_ follows below.
  if (shown && (shown->id != cardId_ || shown->contentHash != shownContentHash_)) {
    const qint64 round = snap->progress.currentRound;
    std::optional<MustStudyCardState> state;
    for (const MustStudyCardState& c : snap->progress.cards) {
      if (c.cardId == shown->id) state = c;
    }
    // An answer from an earlier visit in the same round puts the quiz straight into its submitted
    // state; without one it starts open with nothing selected.
    const auto answer = restoreMustStudyAnswerForCurrentRound(*shown, state, round);
    cardId_ = shown->id;
    shownContentHash_ = shown->contentHash;
    // Round 1 opens with the knowledge shown; from round 2 on it starts hidden, for the learner to
    // recall, until toggleKnowledge().
    knowledgeVisible_ = round < 2;
    submitted_ = answer.has_value();
    submitting_ = false;
    correct_ = answer && answer->isCorrect;
    selectedKeys_ = answer ? answer->selectedKeys : std::set<QString>{};
    sourceExpanded_ = false;
    shownAtMs_ = AppClock::get().nowMs();
  }
  if (!ready_) {
    showLoading();
  } else if (s.isLoading && !snap) {
    showLoading();
  } else if (!shown) {
    showError(friendlyErrorMessage(s.error.value_or(QString())));
  } else {
    setPageStatus(PageStatus::Ready);
  }
  emit changed();
}

const MustStudyViewState& MustStudySessionPageModel::viewState() const {
  // The function returns a reference, so the default state used before there is a controller has
  // to outlive the call.
  static const MustStudyViewState kNone;
  return controller_ ? controller_->state() : kNone;
}

const MustStudySnapshot* MustStudySessionPageModel::snapshot() const {
  const auto& s = viewState().snapshot;
  return s ? &*s : nullptr;
}

// The pointer leads into the controller's current snapshot. Use it at once and do not hold it
// across a co_await or a controller change; submitSelection() copies the card for this reason.
const MustStudyCard* MustStudySessionPageModel::card() const {
  if (!ready_) return nullptr;
  const MustStudySnapshot* s = snapshot();
  return s ? mustStudySessionCard(*s, cardId_) : nullptr;
}

std::optional<MustStudyCardState> MustStudySessionPageModel::cardState() const {
  const MustStudySnapshot* s = snapshot();
  const MustStudyCard* c = card();
  if (!s || !c) return std::nullopt;
  for (const MustStudyCardState& state : s->progress.cards) {
    if (state.cardId == c->id) return state;
  }
  return std::nullopt;
}

QString MustStudySessionPageModel::subtitle() const {
  const MustStudySnapshot* s = snapshot();
  if (!ready_ || !s) return {};
  QString text = QStringLiteral("第 %1 轮").arg(s->progress.currentRound);
  if (const MustStudyCard* c = card()) text += QStringLiteral(" · 第 %1 题").arg(c->order);
  return text;
}

bool MustStudySessionPageModel::isFavorite() const {
  const auto state = cardState();
  return state && state->isFavorite;
}

bool MustStudySessionPageModel::isOffline() const { return viewState().isOffline; }

QString MustStudySessionPageModel::setAsideText() const {
  return mustStudySetAsideText(viewState().setAsideCount, viewState().setAsideReason);
}

QString MustStudySessionPageModel::chipText() const {
  const MustStudyCard* c = card();
  return c ? QStringLiteral("必背第 %1 题").arg(c->order) : QString();
}

QString MustStudySessionPageModel::cardTitle() const { return card() ? card()->title : QString(); }

QString MustStudySessionPageModel::cardSubtitle() const { return card() ? card()->subtitle : QString(); }

QVariantList MustStudySessionPageModel::keyPoints() const {
  const MustStudyCard* c = card();
  if (!c) return {};
  QVariantList out;
  int position = 0;
  for (const MustStudyKeyPoint& point : c->keyPoints) {
    const auto pieces = splitMustStudyDetail(point.detail);
    QVariantList segments;
    for (const MustStudyDetailSegment& piece : pieces) {
      // The label gets its full-width colon here, so styledSegment() can print it as it is; a
      // piece without a label gets "".
      segments << QVariantMap{
          {QStringLiteral("label"), piece.label ? *piece.label + QStringLiteral("：") : QString()},
          {QStringLiteral("runs"), runsOf(piece.text, point.highlights)}};
    }
    // Numbers count from 1. Bullets appear only when the detail splits into two or more pieces.
    out << QVariantMap{{QStringLiteral("number"), QString::number(++position)},
                       {QStringLiteral("title"), point.title},
                       {QStringLiteral("bulleted"), pieces.size() >= 2},
                       {QStringLiteral("segments"), segments}};
  }
  return out;
}

QString MustStudySessionPageModel::mnemonic() const {
  return card() ? mustStudyShownMnemonic(card()->mnemonic, card()->quiz.rightAnswer) : QString();
}

bool MustStudySessionPageModel::hasMnemonicBox() const { return !mnemonic().isEmpty() || hasConfusion(); }

bool MustStudySessionPageModel::hasConfusion() const { return card() && !card()->confusionContent.isEmpty(); }

QString MustStudySessionPageModel::confusionTitle() const {
  const MustStudyCard* c = card();
  if (!c) return {};
  return c->confusionTitle.isEmpty() ? QStringLiteral("最容易混淆") : c->confusionTitle;
}

QString MustStudySessionPageModel::confusionContent() const {
  return card() ? card()->confusionContent : QString();
}

QString MustStudySessionPageModel::stem() const {
  return card() ? mustStudyHtmlToText(card()->quiz.stemHtml) : QString();
}

// Counts the letters of the normalised answer: "AC" makes it multiple choice, "B" single choice.
bool MustStudySessionPageModel::isMultipleChoice() const { return rightAnswer().size() > 1; }

QString MustStudySessionPageModel::rightAnswer() const {
  return card() ? normalizeMustStudyAnswer(card()->quiz.rightAnswer) : QString();
}

QVariantList MustStudySessionPageModel::options() const {
  const MustStudyCard* c = card();
  if (!c) return {};
  std::vector<MustStudyQuizOption> sorted = c->quiz.options;
  // Sorts a copy, as the snapshot is read-only here; options with equal order keep the sequence
  // they have in the deck.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const MustStudyQuizOption& a, const MustStudyQuizOption& b) { return a.order < b.order; });
  const QString right = rightAnswer();
  QVariantList out;
  for (const MustStudyQuizOption& option : sorted) {
    const QString key = normalizeMustStudyAnswer(option.key);
    const bool selected = selectedKeys_.count(key) > 0;
    // QString::contains("") is true, so without the first test an option with an empty key would
    // count as right. With the answer "AC", the keys "A" and "C" are right and "B" is not.
    const bool isRight = !key.isEmpty() && right.contains(key);
    const MustStudyOptionLook look = mustStudyOptionLook(submitted_, selected, isRight);
    const QString text = mustStudyHtmlToText(option.contentHtml);
    QString spoken = QStringLiteral("选项%1，%2").arg(option.key, text);
    if (look == MustStudyOptionLook::right) spoken += QStringLiteral("，正确答案");
    if (look == MustStudyOptionLook::wrong) spoken += QStringLiteral("，所选错误答案");
    out << QVariantMap{{QStringLiteral("key"), option.key},
                       {QStringLiteral("text"), text},
                       {QStringLiteral("look"), lookName(look)},
                       {QStringLiteral("spoken"), spoken},
                       {QStringLiteral("selected"), selected}};
  }
  return out;
}

bool MustStudySessionPageModel::isComplete() const { return snapshot() && snapshot()->progress.isComplete; }

QString MustStudySessionPageModel::sourceExcerpt() const {
  return card() ? mustStudyHtmlToText(card()->sourceExcerpt) : QString();
}

QString MustStudySessionPageModel::sourceReference() const { return card() ? card()->sourceReference : QString(); }

int MustStudySessionPageModel::titlePointSize(double windowWidth) const {
  return mustStudyTitlePointSize(windowWidth, static_cast<int>(cardTitle().size()));
}

QString MustStudySessionPageModel::styledSegment(const QVariantMap& segment, const QColor& labelColor,
                                                 const QColor& highlight) const {
  QString out;
  const QString label = segment.value(QStringLiteral("label")).toString();
  if (!label.isEmpty()) {
    // Both texts are escaped because the result is read as markup: "a<b" has to become "a&lt;b".
    // The two-argument arg() fills both places in one pass, so a "%1" inside the label stays as
    // text.
    out += QStringLiteral("<b><font color=\"%1\">%2</font></b>").arg(labelColor.name(), label.toHtmlEscaped());
  }
  for (const QVariant& value : segment.value(QStringLiteral("runs")).toList()) {
    const QVariantMap run = value.toMap();
    const QString text = run.value(QStringLiteral("text")).toString().toHtmlEscaped();
    if (run.value(QStringLiteral("highlighted")).toBool()) {
      out += QStringLiteral("<b><font color=\"%1\">%2</font></b>").arg(highlight.name(), text);
    } else {
      out += text;
    }
  }
  return out;
}

void MustStudySessionPageModel::toggleKnowledge() {
  knowledgeVisible_ = !knowledgeVisible_;
  emit changed();
}

void MustStudySessionPageModel::toggleSource() {
  sourceExpanded_ = !sourceExpanded_;
  emit changed();
}

void MustStudySessionPageModel::selectOption(const QString& key) {
  // While an answer is being sent or is already in, the selection is frozen, so what is on screen
  // matches what was submitted.
  if (submitted_ || submitting_ || !card()) return;
  const QString k = normalizeMustStudyAnswer(key);
  if (k.isEmpty()) return;
  if (isMultipleChoice()) {
    // erase() returns how many keys it removed: 0 means the key was not selected, so it is added.
    if (!selectedKeys_.erase(k)) selectedKeys_.insert(k);
    emit changed();
    return;
  }
  // A new tap replaces the key and submits at once. If saving fails, submitted_ stays false and
  // the key stays selected, so the learner can tap again.
  selectedKeys_ = {k};
  emit changed();
  launch(submitSelection(), QStringLiteral("必背题作答"));
}

void MustStudySessionPageModel::submit() { launch(submitSelection(), QStringLiteral("必背题作答")); }

QCoro::Task<> MustStudySessionPageModel::submitSelection() {
  const MustStudyCard* shown = card();
  // Repeats the checks of canSubmit(), because both submit() and selectOption() reach this point
  // without asking it.
  if (submitted_ || submitting_ || selectedKeys_.empty() || !shown || !controller_) co_return;
  auto alive = guardOf(this);
  // The card is copied and the controller held by a shared pointer, since the snapshot may be
  // replaced while the answer is being recorded.
  const MustStudyCard answered = *shown;
  auto controller = controller_;
  // Set before the first wait, so that a second tap in the meantime returns at the check above.
  submitting_ = true;
  emit changed();
  QString answer;
  // Keys tapped as C, then A, give "AC".
  for (const QString& key : selectedKeys_) answer += key;  // a set: already sorted
  const qint64 answerMs = elapsedMs();
  bool wrong = false;
  try {
    auto recording = controller->submitAnswer(answered, answer, answerMs);
    const bool right = co_await std::move(recording);
    // After the wait the page may be gone, so no member may be touched before this check.
    if (!alive) co_return;
    wrong = !right;
    // The result belongs to the answered card. If another one is on screen by now, its quiz must
    // not be marked as submitted.
    if (cardId_ == answered.id) {
      submitted_ = true;
      correct_ = right;
    }
  } catch (const std::exception& e) {
    if (!alive) co_return;
    if (cardId_ == answered.id) showFailure(friendlyErrorMessage(e, kNotSaved));
  }
  submitting_ = false;
  emit changed();
  // A wrong quiz answer brings the card's question back in the wrong-answer review.
  if (wrong && !answered.questionId.isEmpty() && hasContainer()) {
    // Holds the container until the rating is done, even if the page closes first; nothing of the
    // page is used after this wait.
    std::shared_ptr<state::Container> owner = container();
    auto rating = rateWrongAnswer(*owner, subjectId_, answered.questionId, answerMs);
    co_await std::move(rating);
  }
}

// The clock can be set back while a card is open: shown at 5000 and answered at 4200 gives 0, not
// -800.
qint64 MustStudySessionPageModel::elapsedMs() const { return std::max<qint64>(0, AppClock::get().nowMs() - shownAtMs_); }

void MustStudySessionPageModel::goNext() {
  const MustStudySnapshot* s = snapshot();
  if (!submitted_ || !s) return;
  const MustStudyProgress& p = s->progress;
  // Goes on only while the round's progress is open and names a next card; otherwise the page is
  // left, by going back if there is a page to return to and to the home page if not.
  if (!p.isComplete && p.nextCardId && !p.nextCardId->isEmpty()) {
    resetForCard(*p.nextCardId, p.currentRound);
    return;
  }
  if (!router()) return;
  if (router()->canPop()) {
    router()->pop();
  } else {
    router()->go(QStringLiteral("/home"));
  }
}

// Clears the quiz fields itself, because cardId_ already equals the new id when update() compares
// them. This matters when the next card is the one on screen: its hash is unchanged too, so
// update() leaves the fields cleared and the card can be answered again.
void MustStudySessionPageModel::resetForCard(const QString& cardId, qint64 round) {
  cardId_ = cardId;
  knowledgeVisible_ = round < 2;
  submitted_ = false;
  submitting_ = false;
  correct_ = false;
  selectedKeys_.clear();
  sourceExpanded_ = false;
  shownAtMs_ = AppClock::get().nowMs();
  // The content hash stays: a card of another hash is set up afresh (its
  // answer of this round restored) by the update that follows.
  update();
  emit scrollToTop();
}

void MustStudySessionPageModel::toggleFavorite() {
  if (const MustStudyCard* c = card()) launch(toggleFavoriteOf(c->id), QStringLiteral("必背题收藏"));
}

// Takes the id by value, as the coroutine can run on after the snapshot that held it is replaced.
// It changes no field on success: isFavorite() reads the state from the controller's snapshot.
QCoro::Task<> MustStudySessionPageModel::toggleFavoriteOf(QString cardId) {
  auto alive = guardOf(this);
  auto controller = controller_;
  if (!controller) co_return;
  try {
    auto flipping = controller->toggleFavorite(cardId);
    co_await std::move(flipping);
  } catch (const std::exception& e) {
    if (alive) showFailure(friendlyErrorMessage(e, kNotSaved));
  }
}

void MustStudySessionPageModel::refresh() {
  // Before start() has run there is no controller, and a reload does nothing.
  if (controller_) launch(controller_->refresh(), QStringLiteral("必背题刷新"));
}

}  // namespace pellbrook
