/*
 * Runs one question update for the current subject and tells it as a fraction, a text and a dialog
 * flag. startUpdate() gets the service, asks it to update and shows its message. After a pause, a
 * successful result opens the restart notice, and one that neither succeeded nor failed closes the
 * page. running_ keeps a second run out until the service has answered.
 */
#include "ui/pages/question_update/question_update_page_model.h"

#include <QCoro/QCoroTimer>

#include "app_restart/restart_app.h"
#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/storage/subject_providers.h"
#include "data/areas/question_update/question_update_service.h"
#include "services/question_update_checker.h"
#include "utils/friendly_error.h"

namespace pellbrook {

QuestionUpdatePageModel::QuestionUpdatePageModel(QObject* parent) : PageModel(parent) {}

QuestionUpdatePageModel::QuestionUpdatePageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                 QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

// Call this before a run reaches its pause: startUpdate() reads the two waits only there.
void QuestionUpdatePageModel::setDelaysForTesting(std::chrono::milliseconds beforeDialog,
                                                  std::chrono::milliseconds beforeClose) {
  beforeDialog_ = beforeDialog;
  beforeClose_ = beforeClose;
}

void QuestionUpdatePageModel::start() { launch(startUpdate(), QStringLiteral("题库更新")); }

QCoro::Task<> QuestionUpdatePageModel::startUpdate() {
  if (running_) co_return;  // the retry button only shows once a run has ended
  auto alive = guardOf(this);
  running_ = true;
  failed_ = false;
  progressText_ = QStringLiteral("正在检查更新...");
  // The fractions are fixed marks, not measured work: 0.1 at the start, 0.3 once the service is
  // there, 1.0 when it has answered without failing.
  progress_ = 0.1;
  emit changed();

  const std::optional<Subject> subject =
      hasContainer() ? container()->read(currentSubjectProvider)->subject() : std::optional<Subject>();
  // A page without a container ends here as well. running_ is reset before leaving, so a retry can
  // start after a subject is chosen.
  if (!subject) {
    progressText_ = QStringLiteral("未选择科目");
    failed_ = true;
    running_ = false;
    emit changed();
    co_return;
  }

  std::exception_ptr error;
  try {
    auto opening = state::awaitFuture(*container(), questionUpdateServiceProvider);
    std::shared_ptr<QuestionUpdateService> service = co_await opening;
    if (!alive) co_return;
    updatePercent(0.3);

    auto pendingUpdate = service->checkQuestionUpdate(subject->id);
    const QuestionUpdateResult result = co_await pendingUpdate;
    if (!alive) co_return;
    // The run counts as over from here, before the result is told, so the failure return and the
    // pause below both leave running_ false.
    running_ = false;
    if (result.failed) {
      failed_ = true;
      progressText_ = friendlyErrorMessage(result.message.isEmpty() ? QStringLiteral("题库更新失败") : result.message);
      emit changed();
      co_return;
    }
    updatePercent(1.0);
    progressText_ = result.message;
    emit changed();

    // By default 500 ms before the restart notice and 2000 ms before the page closes; the result
    // text stays up meanwhile.
    auto pause = QCoro::sleepFor(result.success ? beforeDialog_ : beforeClose_);
    co_await pause;
    if (!alive) co_return;
    if (result.success) {
      showRestartDialog(result.message);
    } else {
      closePage();
    }
  } catch (...) {
    // Only kept here: the members are written after the block, once alive has been tested, since
    // the page may have gone before the throw.
    error = std::current_exception();
  }
  if (!error || !alive) co_return;
  running_ = false;
  failed_ = true;
  progressText_ = QStringLiteral("更新失败: ") + friendlyErrorMessage(error);
  emit changed();
}

void QuestionUpdatePageModel::updatePercent(double fraction) {
  progress_ = fraction;
  emit changed();
}

void QuestionUpdatePageModel::showRestartDialog(const QString& text) {
  dialogText_ = text + QStringLiteral("，需要重启应用");
  dialogOpen_ = true;
  emit changed();
}

void QuestionUpdatePageModel::confirmDialog() {
  // A second press finds the dialog closed and neither pops a page nor restarts again.
  if (!dialogOpen_) return;
  dialogOpen_ = false;
  emit changed();
  closePage();
  // The notice said a restart is needed: every page and cache starts afresh
  // over the new questions.
  restartApp();
}

void QuestionUpdatePageModel::closePage() {
  // Only this page: whatever the user opened on top of it stays.
  if (router() && router()->path() == QuestionUpdateChecker::kUpdatePageLocation) router()->pop();
}

}  // namespace pellbrook
