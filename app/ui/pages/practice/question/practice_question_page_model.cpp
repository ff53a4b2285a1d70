/*
 * Turns one row of a question list into the values a question page binds to. refresh() copies the
 * row into vm_ and, when it holds another question, rebuilds the decoded texts; option, result and
 * style getters compute from vm_, picked_ and the display settings when read, and changed tells
 * the page to read them again. A tap leaves vm_ alone: it emits answerChosen or gathers in picked_
 * until confirmPicks, and the new record shows once the list reports its row changed. Essay
 * questions go through refreshEssay(), which fills the input before the reference card because the
 * card can read its answers from the input.
 */
#include "ui/pages/practice/question/practice_question_page_model.h"

#include "ui/pages/practice/practice_page_model.h"
#include "ui/theme/type_scale.h"
#include "ui/widgets/question/question_presentation.h"

namespace pellbrook {

namespace {

// Ends without a semicolon, so whatever is appended to it must begin with "; ".
const QString kNoMargin = QStringLiteral("margin: 0; padding: 0");

}  // namespace

PracticeQuestionPageModel::PracticeQuestionPageModel(QObject* parent) : QObject(parent) {
  // Both connections last as long as the page: essay_ is a member, and the slots look at screen_
  // when they run, so a change of screen needs no reconnecting here.
  connect(&essay_, &EssayQuestionWidgetModel::answersChanged, this, &PracticeQuestionPageModel::onEssayAnswersChanged);
  connect(&essay_, &EssayQuestionWidgetModel::submitRequested, this,
          &PracticeQuestionPageModel::onEssaySubmitRequested);
}

void PracticeQuestionPageModel::setQuestions(PracticeQuestionListModel* questions) {
  if (questions == questions_) return;
  questions_ = questions;
  connectQuestions();
  refresh();
}

void PracticeQuestionPageModel::setRow(int row) {
  if (row == row_) return;
  row_ = row;
  refresh();
}

PracticePageModel* PracticeQuestionPageModel::screen() const { return screen_.data(); }

void PracticeQuestionPageModel::setScreen(PracticePageModel* screen) {
  if (screen == screen_) return;
  // Without this the former screen would still receive answerChosen, and one tap would be answered
  // on two screens.
  for (const auto& c : screenConnections_) QObject::disconnect(c);
  screenConnections_.clear();
  screen_ = screen;
  if (screen_) {
    screenConnections_ = {
        connect(this, &PracticeQuestionPageModel::answerChosen, screen_.data(), &PracticePageModel::answerQuestion),
        connect(screen_.data(), &PracticePageModel::essayAnswersChanged, this,
                [this](int questionIndex) {
                  // The signal names a question by its index in the set, so edits to a question
                  // other than the one shown are passed over.
                  if (questionIndex == vm_.questionIndex) refreshEssay();
                }),
    };
  }
  // Runs for a null screen too: the essay input then falls back to ownEssayAnswers_.
  refreshEssay();
  emit changed();
}

void PracticeQuestionPageModel::connectQuestions() {
  // The former list has to be let go before the null check, or its changes would go on refreshing
  // a page that no longer reads from it.
  for (const auto& c : questionConnections_) QObject::disconnect(c);
  questionConnections_.clear();
  if (!questions_) return;
  auto* model = questions_.data();
  questionConnections_ = {
      connect(model, &QAbstractItemModel::dataChanged, this,
              [this](const QModelIndex& from, const QModelIndex& to) {
                // Both ends of the range are inclusive: a change of rows 3 to 5 refreshes the page
                // of row 4, while the initial row_ of -1 lies in no valid range.
                if (row_ >= from.row() && row_ <= to.row()) refresh();
              }),
      connect(model, &QAbstractItemModel::modelReset, this, &PracticeQuestionPageModel::refresh),
  };
}

void PracticeQuestionPageModel::refresh() {
  // With no list, or a null from at(), the page shows an empty question instead of keeping the
  // former one.
  const SessionQuestion* row = questions_ ? questions_->at(row_) : nullptr;
  SessionQuestion next = row ? *row : SessionQuestion{};
  const bool pending = questions_ && questions_->uploadPendingAt(row_);
  // Has to be worked out before vm_ is overwritten below, since it decides whether picks and
  // derived texts survive.
  const bool sameQuestion = next.question.id() == vm_.question.id();
  // The pending flag comes from the list and not from the question, so it is compared separately;
  // an upload that ends may change nothing else.
  if (row && sameShownQuestion(next, vm_) && pending == uploadPending_) return;
  // Picks belong to one question and one unanswered (or recited) state.
  if (!sameQuestion || next.isAnswered != vm_.isAnswered) picked_.clear();
  uploadPending_ = pending;
  // next is moved from here, so the code below reads vm_.
  vm_ = std::move(next);
  // An empty question has the same empty id as the empty one before it, so a missing row is tested
  // by itself. When just the answer of the same question changed, the texts are kept.
  if (!sameQuestion || !row) {
    // Derived once per question: decoding and deciphering are not free.
    titleHtml_ = decodeDisplayHtml(vm_.question.title());
    // Entries match vm_.answers by position, which is how options() pairs them up; appending
    // without clearing would shift them.
    optionHtml_.clear();
    for (const Answer& a : vm_.answers) optionHtml_ << trimEmptyHtmlEdges(a.content);
    // The qualifier is needed: the member analysisHtml() hides the free function of that name.
    analysisHtml_ = pellbrook::analysisHtml(vm_.question.parse());
    referenceAnswer_ = referenceAnswerText(vm_.question.parse());
    subQuestions_ = isEssayType(vm_.question.type()) ? questionSubQuestions(vm_.question) : std::vector<SubQuestion>{};
    // Starts again from the stored answer, so without a screen any unsubmitted text is dropped
    // when the page moves to another question.
    ownEssayAnswers_ = normalizeSubQuestionAnswers(subQuestions_, storedSubAnswers(vm_.content));
  }
  refreshEssay();
  emit changed();
}

void PracticeQuestionPageModel::refreshEssay() {
  if (!isEssay()) {
    // Empties both models, so that nothing of an essay question shown earlier stays behind on a
    // question with options.
    essay_.setSettings({});
    reference_.setContent(0, QString());
    reference_.setAnswers({});
    return;
  }
  // Self-marking belongs to ordinary practice; a daily set counts completeness.
  const bool daily = screen_ && screen_->action() == QLatin1String("daily");
  const QList<SubQuestionAnswer> working = screen_ ? screen_->essayAnswersFor(vm_) : ownEssayAnswers_;
  // The input maps them onto the sub-questions; the card counts that result.
  essay_.setSettings({vm_.question.id(), subQuestions_, working, vm_.isAnswered, reciteMode_, !daily});
  reference_.setContent(static_cast<int>(subQuestions_.size()), referenceAnswer_);
  reference_.setSelfMarking(!daily);
  // A daily set shows the answers stored with the question, not those being typed. Otherwise the
  // card takes what the input holds, so this must come after setSettings.
  reference_.setAnswers(daily ? normalizeSubQuestionAnswers(subQuestions_, storedSubAnswers(vm_.content))
                              : essay_.answers());
}

void PracticeQuestionPageModel::onEssayAnswersChanged(const QList<SubQuestionAnswer>& answers) {
  if (screen_) {
    // The screen keeps them and tells every page of this question.
    screen_->setEssayAnswers(vm_.questionIndex, answers);
    // No refresh is needed here: the screen's essayAnswersChanged signal leads back to
    // refreshEssay() through the connection made in setScreen.
    return;
  }
  ownEssayAnswers_ = normalizeSubQuestionAnswers(subQuestions_, answers);
  refreshEssay();
}

void PracticeQuestionPageModel::onEssaySubmitRequested() {
  if (screen_) screen_->submitEssay(vm_.questionIndex);
}

void PracticeQuestionPageModel::setReciteMode(bool on) {
  if (on == reciteMode_) return;
  reciteMode_ = on;
  // Tested after reciteMode_ is set, so it reflects the new mode. Picks left on options that take
  // no taps could not be confirmed, and would keep options() from showing the judged record.
  if (!optionsTappable()) picked_.clear();
  refreshEssay();
  emit changed();
}

void PracticeQuestionPageModel::setFontMultiple(qreal multiple) {
  if (qFuzzyCompare(multiple, fontMultiple_)) return;
  fontMultiple_ = multiple;
  // The input and the card hold their own scale, which the page's changed signal does not set.
  essay_.setFontMultiple(multiple);
  reference_.setFontMultiple(multiple);
  emit changed();
}

void PracticeQuestionPageModel::setThemeName(const QString& name) {
  if (name == theme_.name) return;
  // Usually the running theme: its colours are made already.
  const AppTheme& running = AppTheme::instance();
  theme_ = name == running.name() ? running.data() : createAppTheme(name);
  emit changed();
}

void PracticeQuestionPageModel::setDailyFooterShown(bool shown) {
  if (shown == dailyFooterShown_) return;
  dailyFooterShown_ = shown;
  emit changed();
}

QString PracticeQuestionPageModel::typeBadge() const { return questionTypeText(vm_.question.type()); }

QString PracticeQuestionPageModel::numberText() const {
  // The index counts from 0, so index 0 reads as question 1.
  return QStringLiteral("第 %1 题").arg(vm_.questionIndex + 1);
}

QVariantMap PracticeQuestionPageModel::titleStyles() const {
  return {{QStringLiteral("body"), kNoMargin + QStringLiteral("; font-size: ") + cssPixels(type_scale::kSubtitle * fontMultiple_) +
                                       QStringLiteral("; line-height: 1.5")},
          {QStringLiteral("p"), QStringLiteral("margin: 0")},
          {QStringLiteral("br"), kNoMargin}};
}

bool PracticeQuestionPageModel::isEssay() const { return isEssayType(vm_.question.type()); }

QString PracticeQuestionPageModel::optionsError() const { return optionsErrorText(vm_); }

QVariantList PracticeQuestionPageModel::options() const {
  QVariantList rows;
  if (isEssay()) return rows;
  // While a new answer is put together, the picks show instead of the old record.
  const bool judged = answered() && !composing();
  for (std::size_t i = 0; i < vm_.answers.size(); ++i) {
    const Answer& a = vm_.answers[i];
    const bool picked = composing() && picked_.contains(a.key);
    // Picks replace the record rather than add to it: with "A" recorded and "BC" picked, B and C
    // show as chosen and A does not.
    const bool chosen = composing() ? picked : isOptionChosen(vm_.content, a.key);
    const OptionLook look = optionLook(judged, a.isright == 1, chosen, multipleChoice(), theme_);
    rows << QVariantMap{{QStringLiteral("key"), a.key},
                        {QStringLiteral("html"), optionHtml_.value(static_cast<qsizetype>(i))},
                        {QStringLiteral("background"), look.background},
                        {QStringLiteral("border"), look.border},
                        {QStringLiteral("keyText"), look.keyText},
                        {QStringLiteral("keyWhite"), look.keyWhite},
                        {QStringLiteral("missed"), look.missed},
                        {QStringLiteral("chosen"), chosen},
                        {QStringLiteral("picked"), picked}};
  }
  return rows;
}

QVariantMap PracticeQuestionPageModel::optionStyles() const {
  return {{QStringLiteral("body"), kNoMargin + QStringLiteral("; font-size: ") + cssPixels(type_scale::kBodyLarge * fontMultiple_)},
          {QStringLiteral("p"), QStringLiteral("margin: 0")},
          {QStringLiteral("br"), kNoMargin}};
}

bool PracticeQuestionPageModel::optionsTappable() const {
  // The qualifier picks the free function; the bare name would find this method, which takes no
  // arguments.
  return !isEssay() && pellbrook::optionsTappable(answered(), reciteMode_);
}

QString PracticeQuestionPageModel::arrivalFocus() const {
  if (vm_.question.id().isEmpty()) return QString();
  if (isEssay()) return essay_.showFields() && essay_.count() > 0 ? QStringLiteral("answerField") : QString();
  return optionsTappable() && !vm_.answers.empty() ? QStringLiteral("option") : QString();
}

bool PracticeQuestionPageModel::multipleChoice() const { return !isEssay() && vm_.isMultipleChoice(); }

bool PracticeQuestionPageModel::canConfirm() const {
  // A question with one key has no confirm step, as tapOption sends its answer at once.
  return multipleChoice() && optionsTappable() && composing();
}

// This and the result getters below derive the panel anew from vm_ and the recite mode, so there
// is no cached verdict, text or colour to keep in step.
bool PracticeQuestionPageModel::showResult() const { return resultPanel(vm_, reciteMode_).visible; }

QString PracticeQuestionPageModel::resultVerdict() const {
  switch (resultPanel(vm_, reciteMode_).verdict) {
    case ResultPanel::Verdict::Right:
      return QStringLiteral("right");
    case ResultPanel::Verdict::Wrong:
      return QStringLiteral("wrong");
    case ResultPanel::Verdict::Neutral:
      break;
  }
  return QStringLiteral("neutral");
}

QString PracticeQuestionPageModel::resultIcon() const {
  switch (resultPanel(vm_, reciteMode_).verdict) {
    case ResultPanel::Verdict::Right:
      return QStringLiteral("check_circle");
    case ResultPanel::Verdict::Wrong:
      return QStringLiteral("cancel");
    case ResultPanel::Verdict::Neutral:
      break;
  }
  return QStringLiteral("visibility");
}

QString PracticeQuestionPageModel::resultHeading() const { return resultPanel(vm_, reciteMode_).heading; }
QString PracticeQuestionPageModel::resultCorrectAnswer() const {
  return resultPanel(vm_, reciteMode_).correctAnswer;
}
QString PracticeQuestionPageModel::resultMyAnswer() const { return resultPanel(vm_, reciteMode_).myAnswer; }

QColor PracticeQuestionPageModel::resultBackground() const {
  // Colours come from theme_, the theme named for this page, which need not be the running one.
  return resultLook(resultPanel(vm_, reciteMode_).verdict, theme_).background;
}
QColor PracticeQuestionPageModel::resultBorder() const {
  return resultLook(resultPanel(vm_, reciteMode_).verdict, theme_).border;
}
QColor PracticeQuestionPageModel::resultAccent() const {
  return resultLook(resultPanel(vm_, reciteMode_).verdict, theme_).accent;
}

bool PracticeQuestionPageModel::showAnalysis() const {
  // The id test matters in recite mode, which would otherwise show an analysis panel for an empty
  // row.
  return !vm_.question.id().isEmpty() && (answered() || reciteMode_);
}

QVariantMap PracticeQuestionPageModel::analysisStyles() const {
  return {{QStringLiteral("body"), kNoMargin + QStringLiteral("; font-size: ") + cssPixels(type_scale::kBodyLarge * fontMultiple_) +
                                       QStringLiteral("; line-height: 1.45")},
          {QStringLiteral("p"), QStringLiteral("margin: 0")},
          {QStringLiteral("hr"), QStringLiteral("display: block; height: 1px; margin-top: 8px; margin-bottom: 8px; "
                                                "border: 0; border-top: 1px solid #BDBDBD")},
          {QStringLiteral("br"), kNoMargin}};
}

qreal PracticeQuestionPageModel::bottomSpacing() const { return bottomSafeSpacing(dailyFooterShown_); }

void PracticeQuestionPageModel::tapOption(int row) {
  // row indexes vm_.answers just below, so both ends are checked: on four options, -1 and 4 are
  // ignored.
  if (!optionsTappable() || row < 0 || row >= static_cast<int>(vm_.answers.size())) return;
  const QString key = vm_.answers[static_cast<size_t>(row)].key;
  if (!multipleChoice()) {
    emit answerChosen(vm_.questionIndex, key);
    return;
  }
  if (picked_.contains(key)) {
    picked_.remove(key);
  } else {
    // Keys are appended in tap order, so C and then A gives "CA", which normalizedAnswer receives
    // before it is kept.
    picked_ = vm_.normalizedAnswer(picked_ + key);
  }
  emit changed();
}

void PracticeQuestionPageModel::confirmPicks() {
  if (!canConfirm()) return;
  const QString keys = vm_.normalizedAnswer(picked_);
  // Cleared before answerChosen goes out, so a refresh() run from within its slot already finds
  // composing() false. refresh() would not clear the picks itself when an answered question is
  // answered again, because isAnswered stays the same.
  picked_.clear();
  emit changed();
  emit answerChosen(vm_.questionIndex, keys);
}

void QuestionScrollMemory::remember(const QString& questionId, qreal y) {
  // Pages without a question share the empty id and would overwrite each other's offset.
  if (questionId.isEmpty()) return;
  // A view dragged past its top can report a negative offset; -35 is kept as 0.
  offsets_.insert(questionId, qMax<qreal>(0.0, y));
}

}  // namespace pellbrook
