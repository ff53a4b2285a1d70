/*
 * Loads one exam's result and turns it into the figures, tiles and review cards the page shows,
 * and carries out what the user can do from there: share, review, practise, retake, go back.
 * load() fills result_, items_, statistics_ and the tiles in one go, and the other actions read
 * from them. The work runs in coroutines that ask a guard whether the page still lives before
 * touching members after an await. The wrong-question lookups also carry a generation number, so
 * that only the latest opening of the dialog fills it.
 */
#include "ui/pages/mock_exam/mock_exam_result_page_model.h"

#include <QVariantMap>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <cmath>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/platform/clipboard.h"
#include "data/areas/mock_exam/mock_exam_service.h"
#include "data/areas/mock_exam/mock_exam_session.h"
#include "data/storage/data_service_providers.h"
#include "ui/navigation/route_transition.h"
#include "ui/pages/mock_exam/mock_exam_review.h"
#include "ui/pages/mock_exam/mock_exam_texts.h"
#include "ui/theme/app_theme.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

MockExamResultPageModel::MockExamResultPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                 QString examId, QObject* parent)
    : PageModel(std::move(container), router, parent), examId_(std::move(examId)) {
  // QML calls this itself on objects it creates; here the C++ constructor does, last, when examId_
  // is already set.
  componentComplete();
}

void MockExamResultPageModel::setExamId(const QString& id) {
  if (id == examId_) return;
  examId_ = id;
  emit examIdChanged();
  // Before the page is ready the id is only stored, and the first load picks it up.
  if (isReady()) reload();
}

void MockExamResultPageModel::pageReady() {
  // The read waits for the entry transition to end.
  scheduleAfterRouteTransition(this, [this] { return load(); });
}

void MockExamResultPageModel::reload() { launch(load(), QStringLiteral("加载考试结果")); }

QCoro::Task<> MockExamResultPageModel::load() {
  if (!hasContainer()) co_return;
  auto alive = guardOf(this);
  showLoading();
  // The outcome stays in locals until the guard has been asked, because the page may be gone when
  // the read returns.
  std::optional<MockExamResult> loaded;
  QString failure;
  try {
    auto service = container()->read(mockExamServiceProvider);
    auto reading = service->result(examId_);
    loaded = co_await reading;
  } catch (...) {
    LogUtils::log(QStringLiteral("❌ 加载考试结果失败: ") + pellbrook::errorText(std::current_exception()));
    failure = friendlyErrorMessage(std::current_exception(), QStringLiteral("考试结果加载失败，请稍后重试"));
  }
  if (!alive) co_return;
  // A failed reload leaves the earlier result_, items_ and statistics_ in place, under the error
  // status.
  if (!loaded) {
    showError(failure);
    co_return;
  }
  // No await stands between here and the end, so result, items, statistics and tiles always change
  // together.
  result_ = std::move(loaded);
  items_ = mockExamResultItems(*result_);
  statistics_ = mockExamStatistics(*result_);
  QVariantList tiles;
  for (const MockExamResultItem& item : items_) {
    // Right is asked first, then whether there is an answer at all: an item that is not right is
    // "wrong" with an answer and "unanswered" without one.
    const QString state = item.right() ? QStringLiteral("right")
                          : item.answer ? QStringLiteral("wrong")
                                        : QStringLiteral("unanswered");
    tiles.append(QVariantMap{{QStringLiteral("number"), item.number}, {QStringLiteral("state"), state}});
  }
  tiles_.setRows(tiles);
  setPageStatus(PageStatus::Ready);
  emit changed();
}

QString MockExamResultPageModel::accuracyText() const {
  return QStringLiteral("%1%").arg(static_cast<int>(std::lround(statistics_.accuracy)));
}

// The band takes the unrounded accuracy: 59.6 reads "60%" in the text but still gets the colour of
// the band below 60.
QColor MockExamResultPageModel::ringColor() const { return accuracyBandColor(accuracyBand(statistics_.accuracy), AppTheme::instance().data()); }

QString MockExamResultPageModel::unansweredText() const {
  if (statistics_.unanswered < 1) return {};
  return QStringLiteral("其中 %1 题未作答").arg(statistics_.unanswered);
}

void MockExamResultPageModel::share() {
  if (!result_ || !hasContainer()) return;
  container()->read(clipboardProvider)->setText(mockExamShareText(statistics_));
  showMessage(QStringLiteral("成绩已复制，快去分享给好友吧"));
}

void MockExamResultPageModel::reviewWrong() {
  if (!result_) return;
  // Asked before the wrong count, since a paper without questions has no wrong ones either and
  // would be reported as all answered right.
  if (statistics_.total == 0) {
    showMessage(QStringLiteral("本次考试没有作答记录"));
    return;
  }
  if (statistics_.wrong == 0) {
    showMessage(QStringLiteral("全部答对，没有错题！"));
    return;
  }
  // Reopening the dialog while lookups run makes the older ones stale: opened as 1 and again as 2,
  // the first finds 1 != 2 when it ends and drops its cards.
  const int generation = ++wrongGeneration_;
  wrongLoading_ = true;
  wrongError_.clear();
  wrongCards_.clear();
  // The cleared state is announced before the dialog opens, so it starts on loading and not on the
  // cards of an earlier opening.
  emit wrongChanged();
  emit wrongQuestionsOpened();
  launch(loadWrongQuestions(generation), QStringLiteral("加载错题"));
}

AnswerResultRecord MockExamResultPageModel::shownRecord(const MockExamResultItem& item) const {
  if (item.answer) return *item.answer;
  // An unanswered item gets a record with its question and the exam's subject but no chosen keys,
  // which reviewCard draws as not answered.
  AnswerResultRecord unanswered;
  unanswered.questionid = item.questionId;
  unanswered.subjectid = result_ ? result_->exam.subjectid : QString();
  unanswered.result = 0;
  return unanswered;
}

std::vector<AnswerResultRecord> MockExamResultPageModel::wrongRecords() const {
  std::vector<AnswerResultRecord> wrong;
  for (const MockExamResultItem& item : items_) {
    // Unanswered items count as wrong here too, and the paper's order is kept.
    if (!item.right()) wrong.push_back(shownRecord(item));
  }
  return wrong;
}

QString MockExamResultPageModel::wrongTitle() const {
  return QStringLiteral("错题详情 (%1道)").arg(wrongRecords().size());
}

QCoro::Task<> MockExamResultPageModel::loadWrongQuestions(int generation) {
  if (!hasContainer()) co_return;
  auto alive = guardOf(this);
  // Taken before the first await, so a reload in the meantime cannot shift the records under the
  // loop.
  const std::vector<AnswerResultRecord> wrong = wrongRecords();
  QVariantList cards;
  QString failure;
  try {
    auto opening = state::awaitFuture(*container(), questionServiceProvider);
    auto questions = co_await opening;
    // Every lookup starts before the first is awaited.
    std::vector<QCoro::Task<std::optional<Question>>> lookups;
    for (const AnswerResultRecord& record : wrong) lookups.push_back(questions->getById(record.questionid));
    const ThemeData& theme = AppTheme::instance().data();
    for (size_t i = 0; i < wrong.size(); ++i) {
      // Awaited in the order of the records, so the cards keep the paper's order whichever lookup
      // ends first.
      const std::optional<Question> question = co_await lookups[i];
      if (!alive) co_return;
      if (!question) {
        LogUtils::log(QStringLiteral("❌ 错题不在本地题库: ") + wrong[i].questionid);
        // A missing question still takes its place in the list and its number: if the second of
        // three is missing, the third is still headed 3.
        cards.append(QVariantMap{{QStringLiteral("missing"), true},
                                 {QStringLiteral("line"), missingQuestionLine(wrong[i].questionid)}});
        continue;
      }
      // Numbered by place among the wrong ones, unlike the detail dialog, which uses the number on
      // the paper.
      cards.append(reviewCard(*question, wrong[i], static_cast<int>(i) + 1, theme));
    }
  } catch (...) {
    LogUtils::log(QStringLiteral("❌ 加载错题失败: ") + pellbrook::errorText(std::current_exception()));
    failure = friendlyErrorMessage(std::current_exception(), QStringLiteral("错题加载失败，请稍后重试"));
  }
  if (!alive || generation != wrongGeneration_) co_return;
  wrongLoading_ = false;
  // After a failure the cards built so far are dropped, and the dialog shows the error alone.
  if (failure.isEmpty()) wrongCards_ = cards;
  else wrongError_ = failure;
  emit wrongChanged();
}

void MockExamResultPageModel::openAnswer(int index) {
  if (!result_ || index < 0 || index >= static_cast<int>(items_.size())) return;
  launch(openAnswerTask(index), QStringLiteral("查看题目详情"));
}

QCoro::Task<> MockExamResultPageModel::openAnswerTask(int index) {
  if (!hasContainer()) co_return;
  auto alive = guardOf(this);
  // Copied out before the first await; the lookup then works on the copy.
  const AnswerResultRecord record = shownRecord(items_[static_cast<size_t>(index)]);
  std::optional<Question> question;
  try {
    auto opening = state::awaitFuture(*container(), questionServiceProvider);
    auto questions = co_await opening;
    auto lookup = questions->getById(record.questionid);
    question = co_await lookup;
  } catch (...) {
    if (!alive) co_return;
    showFailure(QStringLiteral("加载题目失败: ") + friendlyErrorMessage(std::current_exception()));
    co_return;
  }
  if (!alive) co_return;
  if (!question) {
    showMessage(QStringLiteral("题目不存在"));
    co_return;
  }
  detailCard_ = reviewCard(*question, record, items_[static_cast<size_t>(index)].number, AppTheme::instance().data());
  // The card is announced before the dialog is asked to open, so it opens on the new answer.
  emit detailChanged();
  emit questionDetailOpened();
}

void MockExamResultPageModel::practiseWrong(int index) {
  if (index < 0 || index >= wrongCards_.size()) return;
  const QVariantMap card = wrongCards_[index].toMap();
  // A card for a missing question has no questionId to practise.
  if (card.value(QStringLiteral("missing")).toBool()) return;
  const QString questionId = card.value(QStringLiteral("questionId")).toString();
  const QString subjectId = card.value(QStringLiteral("subjectId")).toString();
  LogUtils::log(QStringLiteral("📝 练习错题: 题目 ") + questionId + QStringLiteral(" 科目 ") + subjectId);
  // The dialog closes before the practice page is pushed, and closes even when there is no router.
  emit wrongQuestionsClosed();
  if (!router()) return;
  router()->push(QStringLiteral("/practice_session"),
                 QVariantMap{{QStringLiteral("questionIds"), QStringList{questionId}},
                             {QStringLiteral("title"), QStringLiteral("错题练习")},
                             {QStringLiteral("subjectId"), subjectId}});
}

void MockExamResultPageModel::retake() { launch(retakeTask(), QStringLiteral("重新考试")); }

QCoro::Task<> MockExamResultPageModel::retakeTask() {
  if (!hasContainer() || !router()) co_return;
  auto alive = guardOf(this);
  const QString testPaperId = result_ ? result_->exam.testpaperid : QString();
  // Only an exam with a test paper id takes this way; replace() puts the countdown page where this
  // one was, so there is no result to await.
  if (!testPaperId.isEmpty()) {
    // A past paper is sat again as it was: the same paper, its countdown from the start.
    router()->replace(QStringLiteral("/question_bank/mock_exam/exam/") + testPaperId);
    co_return;
  }
  // A new paper, under a new exam id.
  container()->invalidate(mockExamSessionProvider(QString()));
  auto opened = router()->pushForResult(QStringLiteral("/question_bank/mock_exam/practice"));
  // Resumes when the practice page closes. If it closed with true, this page closes with true as
  // well and passes the outcome on to the page below.
  const QVariant closedWith = co_await opened;
  if (!alive) co_return;
  if (closedWith.toBool() && router()) router()->pop(true);
}

void MockExamResultPageModel::back() {
  // QCoro tasks run at once up to their first suspension, so leaving_ is set before launch()
  // returns and a second press during the pause does nothing.
  if (leaving_) return;
  launch(backTask(), QStringLiteral("离开考试结果"));
}

QCoro::Task<> MockExamResultPageModel::backTask() {
  if (!hasContainer()) co_return;
  auto alive = guardOf(this);
  leaving_ = true;
  if (invalidateExamHistoryOfCurrentSubject(*container())) {
    // The page may be destroyed during this pause, hence the guard after it.
    auto pause = QCoro::sleepFor(std::chrono::milliseconds(100));
    co_await pause;
    if (!alive) co_return;
  } else {
    LogUtils::log(QStringLiteral("考试结果: 未选择科目，不刷新考试记录"));
  }
  leaving_ = false;
  if (!router()) co_return;
  // With no page beneath to return to, the entry page is opened by its route instead.
  if (router()->canPop()) router()->pop(true);
  else router()->go(QStringLiteral("/question_bank/mock_exam"));
}

}  // namespace pellbrook
