/*
 * Runs a timed mock exam: it loads the paper, counts the time down, records the choices and hands
 * them in. start() shows the questions as soon as the paper is there, then loadOptions() fills in
 * the options question by question. choose() keeps three things in step: answers_, the chosen keys
 * in the question list and the answer card. While submit() runs, submitting_ blocks choosing,
 * leaving and a second submission. The coroutines check a guard after waiting and before they
 * touch the model again, because the page may have been closed meanwhile.
 */
#include "ui/pages/mock_exam/mock_exam_interface_page_model.h"

#include <QVariantMap>

#include <algorithm>

#include "core/async/clock.h"
#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/areas/home_stats/home_stats_providers.h"
#include "data/storage/data_service_providers.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_transition.h"
#include "ui/pages/mock_exam/mock_exam_texts.h"
#include "ui/widgets/question/question_presentation.h"
#include "utils/content_decoding.h"
#include "utils/friendly_error.h"
#include "utils/guid.h"
#include "utils/log_utils.h"

namespace pellbrook {

int TimedExamQuestionList::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant TimedExamQuestionList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const Row& row = rows_[static_cast<size_t>(index.row())];
  switch (role) {
    case QuestionIdRole: return row.question.id();
    case NumberRole: return index.row() + 1;
    case TitleHtmlRole: return decodeDisplayHtml(row.question.title());
    // The same test that choose() uses, so what the page shows as multiple choice is also recorded
    // that way.
    case SeveralKeysRole: return hasSeveralRightKeys(row.question.rightanswer().value_or(QString()));
    case OptionsStatusRole: return row.optionsStatus;
    case OptionsErrorRole: return row.optionsError;
    case OptionsRole: return row.options;
    case ChosenKeysRole: return row.chosenKeys;
    default: return {};
  }
}

QHash<int, QByteArray> TimedExamQuestionList::roleNames() const {
  return {{QuestionIdRole, "questionId"},       {NumberRole, "number"},
          {TitleHtmlRole, "titleHtml"},         {SeveralKeysRole, "severalKeys"},
          {OptionsStatusRole, "optionsStatus"}, {OptionsErrorRole, "optionsError"},
          {OptionsRole, "options"},             {ChosenKeysRole, "chosenKeys"}};
}

void TimedExamQuestionList::reset(const std::vector<Question>& questions) {
  beginResetModel();
  rows_.clear();
  for (const Question& q : questions) {
    Row row;
    row.question = q;
    rows_.push_back(std::move(row));
  }
  endResetModel();
}

// The caller must pass an existing row, as there is no bounds check. Options and status change
// before the one signal that names both roles, so a view never reads "ready" with the old options.
void TimedExamQuestionList::setOptions(int row, QVariantList options) {
  Row& r = rows_[static_cast<size_t>(row)];
  r.options = std::move(options);
  r.optionsStatus = QStringLiteral("ready");
  emit dataChanged(index(row), index(row), {OptionsRole, OptionsStatusRole});
}

void TimedExamQuestionList::setOptionsError(int row, const QString& error) {
  Row& r = rows_[static_cast<size_t>(row)];
  r.optionsError = error;
  r.optionsStatus = QStringLiteral("error");
  emit dataChanged(index(row), index(row), {OptionsErrorRole, OptionsStatusRole});
}

void TimedExamQuestionList::setChosenKeys(int row, const QString& keys) {
  rows_[static_cast<size_t>(row)].chosenKeys = keys;
  emit dataChanged(index(row), index(row), {ChosenKeysRole});
}

MockExamInterfacePageModel::MockExamInterfacePageModel(std::shared_ptr<state::Container> container,
                                                       AppRouter* router, QString testPaperId, QObject* parent)
    : PageModel(std::move(container), router, parent), testPaperId_(std::move(testPaperId)) {
  componentComplete();
}

// Only stores the id; start() reads it when it asks for the paper, so it has to be set by then.
void MockExamInterfacePageModel::setTestPaperId(const QString& id) {
  if (id == testPaperId_) return;
  testPaperId_ = id;
  emit testPaperIdChanged();
}

void MockExamInterfacePageModel::pageReady() {
  // The clock is prepared here but started only once the paper has loaded, so the wait for the
  // paper costs no exam time.
  clock_.setInterval(1000);
  connect(&clock_, &QTimer::timeout, this, &MockExamInterfacePageModel::tick);
  scheduleAfterRouteTransition(this, [this] { return start(); });
}

QCoro::Task<> MockExamInterfacePageModel::start() {
  if (!hasContainer()) co_return;
  auto alive = guardOf(this);
  ready_ = true;
  emit readyChanged();
  showLoading();
  std::optional<TimedExamPaper> loaded;
  try {
    auto loading = state::awaitFuture(*container(), timedExamPaperProvider(testPaperId_));
    loaded = co_await loading;
  } catch (...) {
    LogUtils::log(QStringLiteral("❌ 加载试卷失败: ") + pellbrook::errorText(std::current_exception()));
    if (!alive) co_return;
    showError(QStringLiteral("加载试卷失败：") + friendlyErrorMessage(std::current_exception()));
    co_return;
  }
  if (!alive) co_return;
  paper_ = std::move(loaded);
  questions_.reset(paper_->questions);
  // Needs the rows just set, as it makes one cell per question.
  updateAnswerCard();
  remainingSeconds_ = paper_->durationSeconds();
  // The time runs from here, while the options are still being read.
  clock_.start();
  setPageStatus(PageStatus::Ready);
  emit paperChanged();
  emit titleChanged();
  emit answersChanged();
  auto options = loadOptions();
  co_await options;
}

QCoro::Task<> MockExamInterfacePageModel::loadOptions() {
  auto alive = guardOf(this);
  std::shared_ptr<AnswerServiceSqlite> service;
  try {
    auto opening = state::awaitFuture(*container(), answerServiceProvider);
    service = co_await opening;
  } catch (...) {
    if (!alive) co_return;
    const QString error = QStringLiteral("加载答案失败：") + friendlyErrorMessage(std::current_exception());
    // Without the service no question can get its options, so every row shows the failure.
    for (int row = 0; row < questions_.rowCount(); ++row) questions_.setOptionsError(row, error);
    co_return;
  }
  if (!alive) co_return;
  for (int row = 0; row < questions_.rowCount(); ++row) {
    const QString questionId = questions_.rows()[static_cast<size_t>(row)].question.id();
    QVariantList options;
    // The failure is kept aside so that one guard check covers both outcomes before the row is
    // touched.
    std::optional<QString> failure;
    try {
      auto reading = service->getAnswersByQuestionId(questionId);
      const std::vector<Answer> answers = co_await reading;
      for (const Answer& a : answers) {
        const QString html = decodeQuestionContent(a.content);
        options.append(QVariantMap{{QStringLiteral("key"), a.key},
                                   {QStringLiteral("html"), html},
                                   {QStringLiteral("spokenName"), mockExamOptionSpokenName(a.key, html)}});
      }
    } catch (...) {
      failure = QStringLiteral("加载答案失败：") + friendlyErrorMessage(std::current_exception());
    }
    if (!alive) co_return;
    // Only this question's page says so; the others load on.
    if (failure) questions_.setOptionsError(row, *failure);
    else questions_.setOptions(row, std::move(options));
  }
}

QString MockExamInterfacePageModel::clockText() const { return elapsedClockText(remainingSeconds_); }

// The clock is part of the title, which is why tick() announces a title change every second.
QString MockExamInterfacePageModel::title() const {
  if (!paper_) return QStringLiteral("模拟考试");
  return QStringLiteral("第 %1 / %2 题 - ").arg(currentIndex_ + 1).arg(questionCount()) + clockText();
}

QString MockExamInterfacePageModel::scoreText() const {
  // Counts answered questions, not points: 12 answered out of 50 gives "12/50".
  return QStringLiteral("%1/%2").arg(answers_.size()).arg(questionCount());
}

void MockExamInterfacePageModel::updateAnswerCard() {
  QVariantList cells;
  for (int row = 0; row < questions_.rowCount(); ++row) {
    cells.append(QVariantMap{{QStringLiteral("number"), row + 1},
                             {QStringLiteral("answered"),
                              !questions_.rows()[static_cast<size_t>(row)].chosenKeys.isEmpty()}});
  }
  answerCard_.setRows(cells);
}

void MockExamInterfacePageModel::setCurrentIndex(int index) {
  // An index out of range is ignored, so the title never names a question that does not exist.
  if (index < 0 || index >= questionCount() || index == currentIndex_) return;
  currentIndex_ = index;
  emit titleChanged();
}

int MockExamInterfacePageModel::rowOf(const QString& questionId) const {
  const auto& rows = questions_.rows();
  const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.question.id() == questionId; });
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

// With one right key the new key replaces the old one, and tapping it again leaves it chosen. With
// several, a tap toggles: B on "AC" makes "ACB", sorted to "ABC", and A on "AC" leaves "C".
void MockExamInterfacePageModel::choose(const QString& questionId, const QString& key) {
  const int row = rowOf(questionId);
  if (row < 0 || key.isEmpty() || submitting_) return;
  const Question& question = questions_.rows()[static_cast<size_t>(row)].question;
  auto entry = std::find_if(answers_.begin(), answers_.end(),
                            [&](const MockExamChoice& c) { return c.questionId == questionId; });
  QString keys = key;
  if (hasSeveralRightKeys(question.rightanswer().value_or(QString()))) {
    const QString before = entry == answers_.end() ? QString() : entry->keys;
    keys = sortedAnswerKeys(before.contains(key) ? QString(before).remove(key) : before + key);
  }
  if (keys.isEmpty()) {
    // Taking away the last key removes the entry, so answers_ holds answered questions only.
    // scoreText() and back() rely on that.
    if (entry != answers_.end()) answers_.erase(entry);
  } else if (entry != answers_.end()) {
    entry->keys = keys;
  } else {
    answers_.push_back({questionId, keys});
  }
  questions_.setChosenKeys(row, keys);
  updateAnswerCard();
  emit answersChanged();
}

void MockExamInterfacePageModel::tick() {
  // Under one whole second left the clock stops; the exam is not handed in by it.
  if (remainingSeconds_ < 1) {
    clock_.stop();
    emit titleChanged();
    return;
  }
  // The last step goes from 1 to 0; the tick after that stops the clock, so the time never turns
  // negative.
  --remainingSeconds_;
  emit titleChanged();
}

void MockExamInterfacePageModel::back() {
  if (!router() || submitting_) return;
  // With answers given, the page is only asked to confirm, and confirmLeave() does the leaving.
  // Without any there is nothing to lose, so it leaves at once.
  if (!answers_.empty()) {
    emit leaveConfirmationRequested();
    return;
  }
  leave();
}

void MockExamInterfacePageModel::leave() {
  // The callers have checked the router. If there is no page to go back to, the mock exam list
  // opens instead.
  if (router()->canPop()) router()->pop();
  else router()->go(QStringLiteral("/question_bank/mock_exam"));
}

void MockExamInterfacePageModel::confirmLeave() {
  if (!router() || submitting_) return;
  leave();
}

void MockExamInterfacePageModel::askSubmit() {
  if (!paper_ || submitting_) return;
  emit submitConfirmationRequested();
}

void MockExamInterfacePageModel::confirmSubmit() {
  // Tested again because things may have changed while the question was on screen.
  if (!paper_ || submitting_) return;
  launch(submit(), QStringLiteral("提交试卷"));
}

QCoro::Task<> MockExamInterfacePageModel::submit() {
  auto alive = guardOf(this);
  // A copy of its own keeps the container alive across the wait, as it is used again afterwards.
  auto c = container();
  submitting_ = true;
  emit submittingChanged();
  // Made once and kept, so another try after a failure hands in the same exam id.
  if (examId_.isEmpty()) examId_ = Guid::newGuidStr();
  // A paper of 7200 seconds with 1500 left gives 5700.
  const qint64 elapsed = paper_->durationSeconds() - remainingSeconds_;
  // Built before the wait: the clock keeps ticking during the request, but the time handed in
  // stays fixed.
  const MockExamSubmission submission =
      timedExamSubmission(*paper_, answers_, examId_, elapsed, AppClock::get().now());
  LogUtils::log(QStringLiteral("📝 提交试卷: %1 (%2)，考试 %3，作答 %4，用时 %5 秒")
                    .arg(paper_->paper.name, paper_->paper.id, examId_, scoreText())
                    .arg(elapsed));
  std::optional<QString> failure;
  try {
    auto service = c->read(mockExamServiceProvider);
    auto handing = service->handIn(mockExamSubmissionBody(submission));
    co_await handing;
  } catch (...) {
    failure = friendlyErrorMessage(std::current_exception());
  }
  if (!alive) co_return;
  // Released on success and failure alike. After a failure the answers are still there and the
  // user can submit again.
  submitting_ = false;
  emit submittingChanged();
  if (failure) {
    showFailure(QStringLiteral("提交失败: ") + *failure);
    co_return;
  }
  // The home counts are out of date once the exam is accepted, so a failed submission never gets
  // here.
  invalidateHomeAnswerCounts(*c);
  if (router()) router()->go(QStringLiteral("/question_bank/mock_exam/result/") + examId_);
}

}  // namespace pellbrook
