/*
 * Loads the questions of one group and offers them as rows, single previews and a practice
 * session. The group comes from the constructor or setGroup(); reload() empties the rows and
 * launches load(), which puts questions and review schedules in place together. run_ numbers the
 * loads, so a result that has been overtaken is dropped. questions() and openQuestion() both work
 * on found_, which keeps row indices and displayed rows in step.
 */
#include "ui/pages/wrong_answers/wrong_answer_group_detail_page_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/areas/spaced_review/spaced_review.h"
#include "data/storage/data_service_providers.h"
#include "ui/navigation/question_collection_routes.h"
#include "ui/widgets/question/question_presentation.h"
#include "utils/content_decoding.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

WrongAnswerGroupDetailPageModel::WrongAnswerGroupDetailPageModel(QObject* parent) : PageModel(parent) {}

WrongAnswerGroupDetailPageModel::WrongAnswerGroupDetailPageModel(std::shared_ptr<state::Container> container,
                                                                 QuestionGroup group, AppRouter* router,
                                                                 QObject* parent)
    : PageModel(std::move(container), router, parent), group_(std::move(group)) {
  componentComplete();
}

QVariantMap WrongAnswerGroupDetailPageModel::arguments(const QuestionGroup& group) {
  return {{QStringLiteral("key"), group.id},
          {QStringLiteral("title"), group.name},
          {QStringLiteral("count"), group.count},
          {QStringLiteral("questionIds"), group.questionIds}};
}

void WrongAnswerGroupDetailPageModel::setGroup(const QVariantMap& group) {
  // A missing key gives an empty string, 0 or an empty list rather than an error, so the keys here
  // must match those in arguments().
  QuestionGroup next{group.value(QStringLiteral("key")).toString(), group.value(QStringLiteral("title")).toString(),
                     group.value(QStringLiteral("count")).toInt(),
                     group.value(QStringLiteral("questionIds")).toStringList()};
  // Setting an equal group again must not throw away the loaded rows and read them once more.
  if (next == group_) return;
  group_ = std::move(next);
  emit groupChanged();
  // Before the page is ready only the group is stored; pageReady() then does the first load with
  // it.
  if (isReady()) reload();
}

QString WrongAnswerGroupDetailPageModel::description() const {
  return QStringLiteral("本组共 %1 道错题。先单题查看，再决定整组回刷。").arg(group_.count);
}

QString WrongAnswerGroupDetailPageModel::practiseText() const {
  // This counts the ids that practiseAll() hands over, whereas description() shows group_.count.
  return QStringLiteral("练本组错题（%1）").arg(group_.questionIds.size());
}

QVariantList WrongAnswerGroupDetailPageModel::questions() const {
  QVariantList rows;
  int number = 0;
  // Read once for the whole list, so that all rows are measured against the same day even around
  // midnight.
  const QString today = reviewToday();
  for (const Question& q : found_) {
    const auto schedule = schedules_.constFind(q.id());
    rows << QVariantMap{{QStringLiteral("id"), q.id()},
                        {QStringLiteral("schedule"),
                         schedule == schedules_.constEnd() ? QString() : reviewScheduleText(*schedule, today)},
                        {QStringLiteral("mastered"), schedule != schedules_.constEnd() && schedule->mastered()},
                        {QStringLiteral("number"), ++number},
                        {QStringLiteral("typeLabel"), questionTypeText(q.type())},
                        {QStringLiteral("text"), questionContentToPlainText(decodeQuestionContent(q.title()))}};
  }
  return rows;
}

void WrongAnswerGroupDetailPageModel::reload() {
  found_.clear();
  showLoading();
  emit changed();
  // The number is raised before the load starts. If load(1) is still waiting when a second
  // reload() starts load(2), load(1) finds 1 != 2 at its next check and returns without touching
  // the rows.
  launch(load(++run_), QStringLiteral("加载错题分组"));
}

QCoro::Task<> WrongAnswerGroupDetailPageModel::load(int run) {
  if (!hasContainer()) co_return;
  auto alive = guardOf(this);
  try {
    auto opening = state::awaitFuture(*container(), questionServiceProvider);
    auto service = co_await opening;
    auto reading = service->getByIdsInOrder(group_.questionIds, QuestionFields::ListRow);
    std::vector<Question> rows = co_await reading;
    // The page may have been destroyed during the wait, so alive is tested before run_, which is a
    // member of the page.
    if (!alive || run != run_) co_return;
    // The schedule is a help, never a reason to show no rows.
    QHash<QString, ReviewSchedule> schedules;
    // The inner try keeps a schedule failure away from the outer catch, which would replace the
    // rows with the error view. The map then stays empty and each row shows no schedule.
    try {
      auto scheduling = reviewSchedulesOf(*container(), group_.questionIds);
      schedules = co_await scheduling;
    } catch (const std::exception& e) {
      LogUtils::log(QStringLiteral("⚠️ 错题复习计划读取失败: ") + pellbrook::errorText(e));
    }
    if (!alive || run != run_) co_return;
    // Nothing is awaited between these assignments, so questions() cannot see new rows with the
    // previous load's schedules.
    found_ = std::move(rows);
    schedules_ = std::move(schedules);
    setPageStatus(PageStatus::Ready);
  } catch (const std::exception& e) {
    // A failure of an overtaken load must not put an error over the newer load's state.
    if (!alive || run != run_) co_return;
    showError(friendlyErrorMessage(e));
  }
  emit changed();
}

void WrongAnswerGroupDetailPageModel::practiseAll() {
  if (found_.empty()) return;
  // The session gets all ids of the group, but the subject id is taken from the first loaded
  // question, which is why an empty found_ stops it.
  pushPracticeSession(router(), group_.questionIds, group_.name, found_.front().subjectid());
}

void WrongAnswerGroupDetailPageModel::openQuestion(int row) {
  if (row < 0 || row >= static_cast<int>(found_.size())) return;
  // Rows count from 0 and titles from 1, as in questions(): row 0 opens as "第1题".
  pushQuestionPreview(router(), found_[static_cast<size_t>(row)].id(),
                      group_.name + QStringLiteral(" · 第%1题").arg(row + 1), QStringLiteral("错题单题练习"));
}

}  // namespace pellbrook
