/*
 * Merges two sources into one list of the current subject's mock exams: the server's records and
 * the exams kept on this machine. loadHistory() reads both, joins them by exam id and passes the
 * result to showEntries(), which sets entries_, the rows and the page status together. The row
 * actions look their exam up in entries_ by id and ignore or limit what that exam cannot do. A
 * change of subject, a retry, a return to the page and a finished delete lead back to
 * loadHistory(). Its coroutines take a guard before waiting and test it before they touch the page
 * again.
 */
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
#include "data/storage/subject_providers.h"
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
  // An object built here already has its container and router, so it completes itself instead of
  // waiting for the QML engine to do so.
  componentComplete();
}

void MockExamPageModel::pageReady() {
  // The subject was read as none while the page had no container yet: read it
  // again now, before the page is first drawn, so "请先选择科目" never flashes.
  emit changed();
  listen(currentSubjectProvider, [this](const auto&) {
    // Clearing first keeps the old subject's exams from standing under the new one's name. It also
    // empties entries_, which makes loadHistory() show the spinner. With no subject chosen,
    // loadHistory() returns early and the page stays empty.
    showEntries({});
    reload();
  });
  scheduleAfterRouteTransition(this, [this] { return loadHistory(); });
}

// Back from an exam (handed in, kept or left) or a review: the list again.
void MockExamPageModel::pageShownAgain() { launch(loadHistory(), QStringLiteral("加载模拟考试记录")); }

void MockExamPageModel::reload() {
  // "重试" asks the server again: the failed reply is not kept.
  if (pageStatus() == PageStatus::Error && hasContainer()) invalidateExamHistoryOfCurrentSubject(*container());
  launch(loadHistory(), QStringLiteral("加载模拟考试记录"));
}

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
  // The page may be destroyed during a wait. The guard tells whether it was, and c is a local of
  // the coroutine, so it can be used afterwards without reading a member.
  auto alive = guardOf(this);
  auto c = container();
  const auto subject = c->read(currentSubjectProvider)->subject();
  if (!subject) {
    LogUtils::log(QStringLiteral("模拟考试: 未选择科目，不加载考试记录"));
    co_return;
  }
  // A reload keeps the rows shown; a first load or a retry shows the spinner.
  if (entries_.empty() || pageStatus() == PageStatus::Error) showLoading();
  std::vector<ExamRecord> all;
  std::vector<MockExamDraft> kept;
  std::optional<QString> failure;
  // Call this only inside a catch block, as it reads the exception being handled. Both failures
  // are logged, but the first one gives the text shown.
  auto failed = [&failure] {
    LogUtils::log(QStringLiteral("❌ 模拟考试: 加载考试记录失败: ") + pellbrook::errorText(std::current_exception()));
    if (!failure) failure = friendlyErrorMessage(std::current_exception(), QStringLiteral("考试记录加载失败，请稍后重试"));
  };
  // Both reads are asked for before the first wait. Each is awaited in its own try block, so a
  // failure of the first does not skip the second.
  auto waiting = state::awaitFuture(*c, examHistoryBySubjectProvider(subject->id));
  auto keeping = keptMockExams(*c, subject->id);
  try {
    all = co_await waiting;
  } catch (...) {
    failed();
  }
  try {
    kept = co_await keeping;
  } catch (...) {
    failed();
  }
  // One failed source fails the whole load: if the server answers but the kept exams cannot be
  // read, an error is shown rather than half a list.
  if (failure) {
    if (alive) showError(*failure);
    co_return;
  }
  std::vector<Entry> entries;
  // A record without the mock exam mark in its name is left out. The id is copied before the
  // record is moved into its entry.
  for (ExamRecord& r : all) {
    if (r.objectName.isEmpty() || !r.objectName.contains(QStringLiteral("模拟考试"))) continue;
    const QString id = r.id;
    entries.push_back({id, std::move(r), std::nullopt});
  }
  // An exam kept here joins its server record (answers given since it was
  // handed in), or stands alone (never handed in).
  for (MockExamDraft& d : kept) {
    // With records A and B and kept exams B and C, the list gets A with a record only, B with
    // both, and C with a kept copy only. An entry therefore has at least one of the two, which
    // Entry::startTime() relies on.
    auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.id == d.examId; });
    if (same != entries.end()) {
      same->kept = std::move(d);
    } else {
      const QString id = d.examId;
      entries.push_back({id, std::nullopt, std::move(d)});
    }
  }
  // Newest first. The sort is stable, so exams with the same start time stay in the order they
  // were added, server records before those only kept here.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.startTime() > b.startTime(); });
  if (!alive) {
    LogUtils::log(QStringLiteral("模拟考试: 页面已关闭，不显示 %1 条考试记录").arg(entries.size()));
    co_return;
  }
  showEntries(std::move(entries));
}

// Entries, rows and status change together here, so a row's id can be found in entries_. Replacing
// entries_ makes pointers from entry() invalid.
void MockExamPageModel::showEntries(std::vector<Entry> entries) {
  entries_ = std::move(entries);
  QVariantList rows;
  for (const Entry& e : entries_) {
    const QString title = e.record ? shownAttemptTitle(e.record->objectName) : QStringLiteral("模拟考试");
    QString progress = e.record ? QStringLiteral("进度 ") + e.record->score : QString();
    if (e.kept) {
      // The kept copy's count replaces the record's score: 12 answers on a paper of 50 give "进度
      // 12/50 · 未交卷", even if the server holds a score.
      progress = QStringLiteral("进度 %1/%2 · 未交卷").arg(e.kept->answeredCount()).arg(e.kept->paper.size());
    }
    rows.append(QVariantMap{{QStringLiteral("id"), e.id},
                            {QStringLiteral("title"), title},
                            {QStringLiteral("time"), shownTime(e.startTime(), QStringLiteral("MM月dd日 HH:mm"))},
                            {QStringLiteral("progress"), progress},
                            {QStringLiteral("reviewable"), e.record.has_value()},
                            {QStringLiteral("notHandedIn"), e.kept.has_value()}});
  }
  historyRows_.setRows(rows);
  setPageStatus(entries_.empty() ? PageStatus::Empty : PageStatus::Ready);
  emit changed();
}

// Returns null for an unknown id. The pointer leads into entries_, so it must not be used after a
// wait or a call to showEntries().
const MockExamPageModel::Entry* MockExamPageModel::entry(const QString& id) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
  return it == entries_.end() ? nullptr : &*it;
}

void MockExamPageModel::startExam() { openPractice(kPracticeRoute, true); }

void MockExamPageModel::continueExam(const QString& id) {
  if (!entry(id)) return;
  openPractice(kPracticeRoute + QStringLiteral("?examId=") + id, false);
}

// The list is read again when the page shows again (pageShownAgain).
void MockExamPageModel::openPractice(const QString& location, bool freshPaper) {
  if (!hasContainer() || !router()) return;
  // Every start assembles a new paper; a continued exam keeps its member.
  if (freshPaper) container()->invalidate(mockExamSessionProvider(QString()));
  // The push comes after the invalidation, so the practice page does not pick up the session of an
  // earlier start.
  router()->push(location);
}

// Only an exam with a server record can be reviewed; one that is only kept here is ignored.
void MockExamPageModel::review(const QString& id) {
  const Entry* e = entry(id);
  if (!e || !e->record || !router()) return;
  const ExamRecord* r = &*e->record;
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

// The id is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<> MockExamPageModel::deleteTask(QString id) {
  if (!hasContainer()) co_return;
  auto alive = guardOf(this);
  auto c = container();
  // What must be deleted is settled before the first wait, since a reload meanwhile could replace
  // entries_ and leave shown dangling. An id not in the list is treated as being on the server.
  const Entry* shown = entry(id);
  const bool onServer = !shown || shown->record.has_value();
  const bool keptHere = shown && shown->kept.has_value();
  std::optional<QString> refusal;
  std::optional<QString> failure;
  try {
    // The server goes first: if it refuses, the exception skips the next step and the answers kept
    // here stay.
    if (onServer) {
      auto attempts = c->read(attemptsServiceProvider);
      auto deleting = attempts->deleteAttempt(id);
      co_await deleting;
    }
    // The answers kept here go with it: a deleted exam is never offered again.
    if (keptHere) {
      auto forgetting = forgetKeptMockExam(*c, id);
      co_await forgetting;
    }
  } catch (const ServiceError& e) {
    // A ServiceError is shown with its own text. Other exceptions are logged, and their text gets
    // the prefix "删除失败: " below.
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
  // Without this, the reload below could be given the history read before the delete. The other
  // rows stay visible while it runs.
  invalidateExamHistoryOfCurrentSubject(*c);
  showMessage(QStringLiteral("已删除考试记录"));
  auto loading = loadHistory();
  co_await loading;
}

}  // namespace pellbrook
