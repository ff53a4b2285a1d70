/*
 * Adds the remove-on-right switch and the group actions to the shared question-groups page. The
 * base class is given the wrong-answer provider and supplies the groups; this class shapes their
 * rows and starts practice or opens the detail page. The switch has its own path: loadSwitch()
 * reads it from the key-value service and unlocks it, setRemoveOnRight() changes it in memory and
 * launches storeSwitch(), and practiseGroup() passes the value in memory to the session.
 */
#include "ui/pages/wrong_answers/wrong_answers_page_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/subject_providers.h"
#include "ui/navigation/question_collection_routes.h"
#include "ui/navigation/route_transition.h"
#include "ui/pages/wrong_answers/wrong_answer_group_detail_page_model.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

namespace {

// The book asks the server for its groups, so they are the signed-in user's.
// It opens its groups itself and practises them over the page, with the
// switch: the review texts are not used.
QuestionGroupsPageModel::Kind wrongAnswersKind() {
  return {&wrongAnswersProvider, true, QStringLiteral("错题 %1 道"), QString(), QString()};
}

}  // namespace

WrongAnswersPageModel::WrongAnswersPageModel(QObject* parent)
    : QuestionGroupsPageModel(wrongAnswersKind(), parent) {}

WrongAnswersPageModel::WrongAnswersPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                             QObject* parent)
    : QuestionGroupsPageModel(wrongAnswersKind(), std::move(container), router, parent) {
  componentComplete();
}

void WrongAnswersPageModel::pageReady() {
  QuestionGroupsPageModel::pageReady();
  scheduleAfterRouteTransition(this, [this] { return loadSwitch(); });
}

QVariantMap WrongAnswersPageModel::rowOf(const QuestionGroup& g) const {
  return QVariantMap{{QStringLiteral("key"), g.id},
                     {QStringLiteral("title"), g.name},
                     {QStringLiteral("subtitle"), countLabel(g)},
                     {QStringLiteral("count"), g.count}};
}

QCoro::Task<> WrongAnswersPageModel::loadSwitch() {
  if (!hasContainer()) co_return;
  auto alive = guardOf(this);
  // The same "0" is used as the service's fallback, so a missing entry and a failed read both
  // leave the switch off.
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
  // "1" and "true" in any letter case mean on, so "True" is on while "0" and "yes" are off.
  // storeSwitch() itself writes only "1" or "0".
  removeOnRight_ = stored == QLatin1String("1") || stored.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
  // Cleared after a failed read too; otherwise setRemoveOnRight() would refuse every change for
  // the rest of the visit.
  settingLoading_ = false;
  emit changed();
}

void WrongAnswersPageModel::setRemoveOnRight(bool on) {
  // A change made while the stored value is still being read is refused, because loadSwitch()
  // would overwrite it when the read finishes.
  if (settingLoading_ || on == removeOnRight_) return;
  removeOnRight_ = on;
  emit changed();
  // The value is passed along, so each write carries the choice it was launched for, even if the
  // switch has moved since.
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
    // Logging needs nothing from the page and happens even after it has closed; showFailure()
    // belongs to the page and must wait for the alive check.
    LogUtils::log(QStringLiteral("保存答对移除设置失败: ") + pellbrook::errorText(e));
    // The switch still counts for this visit; the next opening reads what is stored.
    if (alive) showFailure(QStringLiteral("设置未能保存：") + friendlyErrorMessage(e));
  }
}

void WrongAnswersPageModel::practiseGroup(int row) {
  const QuestionGroup* group = groupAt(row);
  if (!group || !hasContainer()) return;
  const auto& subject = container()->read(currentSubjectProvider)->subject();
  if (!subject) return;
  // The switch is taken at this moment; while the setting is still loading it is false, so the
  // session starts with removal off.
  pushPracticeSession(router(), group->questionIds, group->name, subject->id, removeOnRight_);
}

void WrongAnswersPageModel::openGroup(int row) {
  const QuestionGroup* group = groupAt(row);
  if (!group || !router()) return;
  // The map is built by the detail page's own helper, so its keys are the ones setGroup() reads
  // there.
  router()->pushPage(QStringLiteral("WrongAnswerGroupDetailPage"), WrongAnswerGroupDetailPageModel::arguments(*group));
}

}  // namespace pellbrook
