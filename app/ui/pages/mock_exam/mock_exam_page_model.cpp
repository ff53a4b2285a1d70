#include "ui/pages/mock_exam/mock_exam_page_model.h"

#include <QVariantMap>

#include <algorithm>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/time/shown_time.h"
#include "core/errors/app_error.h"
#include "data/areas/attempts/attempt_records.h"
#include "data/areas/attempts/attempts_providers.h"
#include "data/areas/attempts/attempts_service.h"
#include "data/areas/mock_exam/mock_exam_service.h"
#include "data/areas/mock_exam/mock_exam_session.h"
#include "data/providers/subject_providers.h"
#include "ui/navigation/route_transition.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

const QString kPracticeRoute = QStringLiteral("/question_bank/mock_exam/practice");

}  // namespace

MockExamPageModel::MockExamPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                     QObject* parent)
    : DeleteConfirmingPageModel(std::move(container), router, parent) {
  componentComplete();
}

void MockExamPageModel::pageReady() {
  listen(currentSubjectProvider, [this](const auto&) {
    records_.clear();
    emit changed();
    reload();
  });
  scheduleAfterRouteTransition(this, [this] { return loadHistory(); });
}

void MockExamPageModel::pageShownAgain() { reload(); }

void MockExamPageModel::reload() { launch(loadHistory(), QStringLiteral("加载模拟考试记录")); }

bool MockExamPageModel::hasSubject() const {
  return hasContainer() && container()->read(currentSubjectProvider)->subject().has_value();
}

QString MockExamPageModel::subjectName() const {
  if (!hasContainer()) return {};
  const auto subject = container()->read(currentSubjectProvider)->subject();
  return subject ? subject->name : QString();
}

QCoro::Task<> MockExamPageModel::loadHistory() {
  if (!hasContainer()) co_return;
  auto alive = guardOf(this);
  const auto subject = container()->read(currentSubjectProvider)->subject();
  if (!subject) {
    LogUtils::log(QStringLiteral("模拟考试: 未选择科目，不加载考试记录"));
    co_return;
  }
  auto waiting = state::awaitFuture(*container(), examHistoryBySubjectProvider(subject->id));
  std::vector<ExamRecord> all = co_await waiting;
  std::vector<ExamRecord> mock;
  for (ExamRecord& r : all) {
    if (!r.objectName.isEmpty() && r.objectName.contains(QStringLiteral("模拟考试"))) mock.push_back(std::move(r));
  }
  std::stable_sort(mock.begin(), mock.end(),
                   [](const ExamRecord& a, const ExamRecord& b) { return a.startTime > b.startTime; });
  if (!alive) {
    LogUtils::log(QStringLiteral("模拟考试: 页面已关闭，不显示 %1 条考试记录").arg(mock.size()));
    co_return;
  }
  records_ = std::move(mock);
  emit changed();
}

QVariantList MockExamPageModel::history() const {
  QVariantList rows;
  for (const ExamRecord& r : records_) {
    rows.append(QVariantMap{{QStringLiteral("id"), r.id},
                            {QStringLiteral("title"), shownAttemptTitle(r.objectName)},
                            {QStringLiteral("time"), shownTime(r.startTime, QStringLiteral("MM月dd日 HH:mm"))},
                            {QStringLiteral("progress"), QStringLiteral("进度 ") + r.score}});
  }
  return rows;
}

const ExamRecord* MockExamPageModel::record(const QString& id) const {
  auto it = std::find_if(records_.begin(), records_.end(), [&](const ExamRecord& r) { return r.id == id; });
  return it == records_.end() ? nullptr : &*it;
}

void MockExamPageModel::startExam() { launch(openPractice(kPracticeRoute, true), QStringLiteral("开始模拟考试")); }

void MockExamPageModel::continueExam(const QString& id) {
  if (!record(id)) return;
  launch(openPractice(kPracticeRoute + QStringLiteral("?examId=") + id, false), QStringLiteral("继续模拟考试"));
}

QCoro::Task<> MockExamPageModel::openPractice(QString location, bool freshPaper) {
  if (!hasContainer() || !router()) co_return;
  auto alive = guardOf(this);
  // Every start assembles a new paper; a continued exam keeps its member.
  if (freshPaper) container()->invalidate(mockExamSessionProvider(QString()));
  auto opened = router()->pushForResult(location);
  co_await opened;
  if (!alive) co_return;
  auto loading = loadHistory();
  co_await loading;
}

void MockExamPageModel::review(const QString& id) {
  const ExamRecord* r = record(id);
  if (!r || !router()) return;
  router()->pushPage(QStringLiteral("ExamAttemptReviewPage"),
                     {{QStringLiteral("examId"), r->id},
                      {QStringLiteral("title"), shownAttemptTitle(r->objectName)},
                      {QStringLiteral("practiceTitle"), QStringLiteral("模考历史单题练习")}});
}

void MockExamPageModel::back() {
  if (!router()) return;
  if (router()->canPop()) router()->pop();
  else router()->go(QStringLiteral("/home"));
}

void MockExamPageModel::deleteConfirmed(const QString& id) { launch(deleteTask(id), QStringLiteral("删除模拟考试记录")); }

QCoro::Task<> MockExamPageModel::deleteTask(QString id) {
  if (!hasContainer()) co_return;
  auto alive = guardOf(this);
  auto c = container();
  std::optional<QString> refusal;
  std::optional<QString> failure;
  try {
    auto attempts = c->read(attemptsServiceProvider);
    auto deleting = attempts->deleteAttempt(id);
    co_await deleting;
  } catch (const ServiceError& e) {
    refusal = friendlyErrorMessage(e);
  } catch (...) {
    LogUtils::log(QStringLiteral("❌ 删除考试记录失败: ") + pellbrook::errorText(std::current_exception()));
    failure = friendlyErrorMessage(std::current_exception());
  }
  if (!alive) co_return;
  if (refusal) {
    showFailure(*refusal);
    co_return;
  }
  if (failure) {
    showFailure(QStringLiteral("删除失败: ") + *failure);
    co_return;
  }
  invalidateExamHistoryOfCurrentSubject(*c);
  showMessage(QStringLiteral("已删除考试记录"));
  auto loading = loadHistory();
  co_await loading;
}

}  // namespace pellbrook
