#include "ui/pages/wrong_answers/wrong_answers_page_model.h"

#include <functional>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/providers/data_service_providers.h"
#include "data/providers/subject_providers.h"
#include "ui/navigation/question_collection_routes.h"
#include "ui/navigation/route_transition.h"
#include "ui/page_model/async_rows.h"
#include "ui/pages/wrong_answers/wrong_answer_group_detail_page_model.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

WrongAnswersPageModel::WrongAnswersPageModel(QObject* parent) : PageModel(parent) {}

WrongAnswersPageModel::WrongAnswersPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                             QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

void WrongAnswersPageModel::pageReady() {
  watchGrouping();
  scheduleAfterRouteTransition(this, [this] { return loadSwitch(); });
}

void WrongAnswersPageModel::signedInUserChanged() {
  groups_.clear();
  status_ = QStringLiteral("loading");
  emit changed();
}

void WrongAnswersPageModel::watchGrouping() {
  // The grouping no longer watched is dropped; coming back to it asks the server again.
  stopListening();
  groups_.clear();
  if (!hasContainer()) return;
  listenToUserData(wrongAnswersProvider(filter_), [this](const auto&) { update(); });
  update();
}

void WrongAnswersPageModel::update() {
  if (!hasContainer()) return;
  const auto value = container()->read(wrongAnswersProvider(filter_));
  showAsyncRows(
      value, std::identity(),
      [](const auto& failed) { return friendlyErrorMessage(failed.error()); }, status_, errorText_, groups_);
  // The groups read before are not what the server holds now: none is offered.
  if (value.hasError()) groups_.clear();
  emit changed();
}

QVariantList WrongAnswersPageModel::groups() const {
  QVariantList rows;
  for (const QuestionGroup& g : groups_) {
    rows << QVariantMap{{QStringLiteral("key"), g.id},
                        {QStringLiteral("title"), g.name},
                        {QStringLiteral("subtitle"), QStringLiteral("错题 %1 道").arg(g.count)},
                        {QStringLiteral("count"), g.count}};
  }
  return rows;
}

void WrongAnswersPageModel::selectFilter(int index) {
  if (index < 0 || index > 2 || index == filterIndex()) return;
  filter_ = static_cast<QuestionGrouping>(index);
  watchGrouping();
}

void WrongAnswersPageModel::retry() {
  if (!hasContainer()) return;
  container()->invalidate(wrongAnswersProvider(filter_));
  update();
}

QCoro::Task<> WrongAnswersPageModel::loadSwitch() {
  if (!hasContainer()) co_return;
  auto alive = guardOf(this);
  QString stored = QStringLiteral("0");
  try {
    auto opening = state::awaitFuture(*container(), keyValueServiceProvider);
    auto service = co_await opening;
    auto reading = service->getValue(kRemoveOnRightKey, QStringLiteral("0"));
    stored = co_await reading;
  } catch (const std::exception& e) {
    // The switch then starts off, as for a first opening.
    LogUtils::log(QStringLiteral("读取答对移除设置失败: ") + pellbrook::errorText(e));
  }
  if (!alive) co_return;
  removeOnRight_ = stored == QLatin1String("1") || stored.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
  settingLoading_ = false;
  emit changed();
}

void WrongAnswersPageModel::setRemoveOnRight(bool on) {
  if (settingLoading_ || on == removeOnRight_) return;
  removeOnRight_ = on;
  emit changed();
  launch(storeSwitch(on), QStringLiteral("保存答对移除设置"));
}

QCoro::Task<> WrongAnswersPageModel::storeSwitch(bool on) {
  if (!hasContainer()) co_return;
  auto alive = guardOf(this);
  try {
    auto opening = state::awaitFuture(*container(), keyValueServiceProvider);
    auto service = co_await opening;
    auto writing = service->insertOrUpdate(kRemoveOnRightKey, on ? QStringLiteral("1") : QStringLiteral("0"));
    co_await writing;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("保存答对移除设置失败: ") + pellbrook::errorText(e));
    // The switch still counts for this visit; the next opening reads what is stored.
    if (alive) emit snackBar(QStringLiteral("设置未能保存：") + friendlyErrorMessage(e), true);
  }
}

void WrongAnswersPageModel::practiseGroup(int row) {
  if (!hasContainer() || row < 0 || row >= static_cast<int>(groups_.size())) return;
  const auto& subject = container()->read(currentSubjectProvider)->subject();
  if (!subject) return;
  const QuestionGroup& group = groups_[static_cast<size_t>(row)];
  pushPracticeSession(router(), group.questionIds, group.name, subject->id, removeOnRight_);
}

void WrongAnswersPageModel::openGroup(int row) {
  if (!router() || row < 0 || row >= static_cast<int>(groups_.size())) return;
  router()->pushPage(QStringLiteral("WrongAnswerGroupDetailPage"),
                     WrongAnswerGroupDetailPageModel::arguments(groups_[static_cast<size_t>(row)]));
}

}  // namespace pellbrook
