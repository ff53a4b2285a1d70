/*
 * Shows the attempts of one chapter, knowledge point or past paper, and starts, continues, reviews
 * or deletes them. The QML arguments become a key, the key selects a shared notifier, and update()
 * turns that notifier's state into the page's status. The notifier is looked up anew for each use,
 * so it follows the present arguments; a practice that closes makes it load again. Beside this,
 * the page watches the answer outbox and counts the answers set aside there. Coroutines test their
 * guard after a wait before touching the page.
 */
#include "ui/pages/attempt_list/attempt_list_page_model.h"

#include <QDateTime>

#include <utility>

#include "core/async/clock.h"
#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/time/shown_time.h"
#include "data/areas/past_papers/past_papers_providers.h"
#include "ui/navigation/uri_component.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

// A missing key gives an empty string, not an error.
QString arg(const QVariantMap& arguments, const char* key) { return arguments.value(QString::fromLatin1(key)).toString(); }

// Anything but the two named kinds, a missing "kind" included, counts as a chapter.
AttemptItemKind kindOf(const QVariantMap& arguments) {
  const QString kind = arg(arguments, "kind");
  if (kind == QLatin1String("pastPaper")) return AttemptItemKind::paper;
  if (kind == QLatin1String("knowledgePoint")) return AttemptItemKind::knowledgePoint;
  return AttemptItemKind::chapter;
}

}  // namespace

AttemptListPageModel::AttemptListPageModel(QObject* parent) : DeleteConfirmingPageModel(parent) {}

AttemptListPageModel::AttemptListPageModel(std::shared_ptr<state::Container> container, QVariantMap arguments,
                                           AppRouter* router, QObject* parent)
    : DeleteConfirmingPageModel(std::move(container), router, parent), arguments_(std::move(arguments)) {
  componentComplete();
}

void AttemptListPageModel::setArguments(const QVariantMap& arguments) {
  // An equal map is dropped, which spares the notifier a needless reconnection when QML assigns
  // the same arguments again.
  if (arguments == arguments_) return;
  arguments_ = arguments;
  emit configured();
  // Before the page is ready the arguments are only stored.
  if (isReady()) connectNotifier();
}

// Reads the item's id and name from different arguments for each kind. With kind "pastPaper",
// subjectId "7", testPaperId "12" and paperName "A" the key is paper, 7, 12, A; for a chapter the
// id comes from chapterId and the name from "name".
AttemptListKey AttemptListPageModel::key() const {
  switch (kindOf(arguments_)) {
    case AttemptItemKind::paper:
      return {AttemptItemKind::paper, arg(arguments_, "subjectId"), arg(arguments_, "testPaperId"),
              arg(arguments_, "paperName")};
    case AttemptItemKind::knowledgePoint:
      return {AttemptItemKind::knowledgePoint, arg(arguments_, "subjectId"), arg(arguments_, "knowledgePointId"),
              arg(arguments_, "name")};
    case AttemptItemKind::chapter:
      break;
  }
  return {AttemptItemKind::chapter, arg(arguments_, "subjectId"), arg(arguments_, "chapterId"), arg(arguments_, "name")};
}

// Null without a container or before the arguments are given; callers must test for it.
std::shared_ptr<AttemptListNotifier> AttemptListPageModel::notifier() const {
  if (!hasContainer() || arguments_.isEmpty()) return nullptr;
  return container()->read(attemptListProvider(key()));
}

// Only the arguments name an item, so nothing is read before they are given.
void AttemptListPageModel::connectNotifier() {
  // Runs again for each change of arguments, so the listening to the former item's list has to end
  // first.
  stopListening();
  if (!hasContainer() || arguments_.isEmpty()) return;
  listenToUserData(attemptListProvider(key()), [this](const auto&) { update(); });
  // The outbox does not depend on the item, so it is watched once and kept when the arguments
  // change.
  if (!outbox_) launch(watchUploads(), QStringLiteral("暂存答题记录状态"));
  update();
}

void AttemptListPageModel::update() {
  const auto n = notifier();
  if (!n) {
    showLoading();
  } else {
    // Takes loading before error before content. With three attempts on show and a reload running,
    // a past paper stays Ready, while a chapter goes to the spinner.
    const AttemptListState& s = n->state();
    // The chapter page shows its spinner and errors over the list; the others keep a shown list.
    const bool overList = key().kind == AttemptItemKind::chapter;
    if (s.isLoading && (overList || s.exams.empty())) {
      showLoading();
    } else if (s.error && (overList || s.exams.empty())) {
      showError(*s.error);
    } else {
      setPageStatus(s.exams.empty() ? PageStatus::Empty : PageStatus::Ready);
    }
  }
  emit changed();
}

// Cuts the connection while the members still exist; QObject's own cleanup would come only after
// they are destroyed.
AttemptListPageModel::~AttemptListPageModel() { QObject::disconnect(outboxConnection_); }

QCoro::Task<> AttemptListPageModel::watchUploads() {
  auto alive = guardOf(this);
  auto opening = state::awaitFuture(*container(), answerOutboxProvider);
  std::shared_ptr<AnswerOutbox> box = co_await opening;
  // Two calls can both be waiting for the outbox if the arguments change early. The second to
  // resume stops here, as connecting twice would count twice for each change.
  if (!alive || outbox_) co_return;
  outbox_ = box;
  outboxConnection_ = connect(box.get(), &AnswerOutbox::changed, this,
                              [this] { launch(countSetAside(), QStringLiteral("暂存答题记录状态")); });
  // Counts once by hand, because answers set aside before the connection was made send no signal
  // to this page.
  auto counting = countSetAside();
  co_await counting;
}

QCoro::Task<> AttemptListPageModel::countSetAside() {
  auto alive = guardOf(this);
  if (!outbox_) co_return;
  // The local shared pointer keeps the outbox alive during the wait, even if the page and its
  // member go.
  auto box = outbox_;
  auto counting = box->setAsideAnswers();
  const int count = co_await counting;
  if (!alive || count == setAside_) co_return;
  setAside_ = count;
  emit changed();
}

QString AttemptListPageModel::setAsideText() const {
  // A count of 3 gives "3 条作答未能保存到服务器"; zero gives an empty text.
  return setAside_ > 0 ? QStringLiteral("%1 条作答未能保存到服务器").arg(setAside_) : QString();
}

void AttemptListPageModel::retryUploads() { launch(retryUploadsTask(), QStringLiteral("重新上传作答")); }

QCoro::Task<> AttemptListPageModel::retryUploadsTask() {
  auto alive = guardOf(this);
  if (!outbox_) co_return;
  auto box = outbox_;
  auto retrying = box->retrySetAside();
  co_await retrying;
  if (!alive) co_return;
  // The attempts' progress counts what just arrived.
  if (auto n = notifier()) {
    auto reload = n->loadExams();
    co_await reload;
  }
}

QVariantList AttemptListPageModel::attempts() const {
  QVariantList rows;
  const auto n = notifier();
  if (!n) return rows;
  const AttemptListKey k = key();
  for (const ExamRecord& exam : n->state().exams) {
    QString title = exam.objectName;
    // The title depends on the kind: a chapter's loses every "V2" ("第一章V2" becomes "第一章"), a
    // knowledge point's is the name from the arguments, and a paper's stays as recorded.
    if (k.kind == AttemptItemKind::chapter) title.remove(QStringLiteral("V2"));
    if (k.kind == AttemptItemKind::knowledgePoint) title = k.name;
    rows << QVariantMap{{QStringLiteral("id"), exam.id},
                        {QStringLiteral("title"), title},
                        {QStringLiteral("timeText"), shownTime(exam.startTime, QStringLiteral("MM月dd日 HH:mm"))},
                        {QStringLiteral("score"), exam.score}};
  }
  return rows;
}

QString AttemptListPageModel::emptyTitle() const {
  return key().kind == AttemptItemKind::knowledgePoint ? QStringLiteral("还没有练习记录") : QStringLiteral("还没有练题记录");
}

QString AttemptListPageModel::emptyHint() const {
  return key().kind == AttemptItemKind::knowledgePoint ? QStringLiteral("点击下方按钮开始练习") : QStringLiteral("点击下方按钮开始新的练题");
}

QString AttemptListPageModel::emptyIcon() const {
  return key().kind == AttemptItemKind::knowledgePoint ? QStringLiteral("lightbulb") : QStringLiteral("history");
}

QString AttemptListPageModel::startText() const {
  return key().kind == AttemptItemKind::knowledgePoint ? QStringLiteral("开始新练习") : QStringLiteral("开始新练题");
}

// The time is passed in, so the result depends only on it and the arguments: paper 12 at 1000
// gives "/question_bank/past_papers/practice/12?sessionId=1000". A knowledge point's route carries
// no session id.
QString AttemptListPageModel::startLocation(qint64 nowMs) const {
  const AttemptListKey k = key();
  // One substitution pass: a second arg() would take the encoded name's
  // escapes ("%2F") for placeholders.
  const QString now = QString::number(nowMs);
  switch (k.kind) {
    case AttemptItemKind::chapter:
      return QStringLiteral("/question_bank/subject/%1/chapter/%2/practice?name=%3&sessionId=%4")
          .arg(k.subjectId, k.itemId, encodeUriComponent(k.name), now);
    case AttemptItemKind::knowledgePoint:
      return QStringLiteral("/question_bank/subject/%1/knowledge_point/%2/practice?name=%3")
          .arg(k.subjectId, k.itemId, encodeUriComponent(k.name));
    case AttemptItemKind::paper:
      return QStringLiteral("/question_bank/past_papers/practice/%1?sessionId=%2").arg(k.itemId, now);
  }
  return {};
}

// Uses the routes of startLocation() with the attempt's examId in place of a session id. The ids
// and the encoded name again go in through one arg() call, so that escapes in the name are not
// taken for placeholders.
QString AttemptListPageModel::continueLocation(const QString& examId) const {
  const AttemptListKey k = key();
  switch (k.kind) {
    case AttemptItemKind::chapter:
      return QStringLiteral("/question_bank/subject/%1/chapter/%2/practice?name=%3&examId=%4")
          .arg(k.subjectId, k.itemId, encodeUriComponent(k.name), examId);
    case AttemptItemKind::knowledgePoint:
      return QStringLiteral("/question_bank/subject/%1/knowledge_point/%2/practice?name=%3&examId=%4")
          .arg(k.subjectId, k.itemId, encodeUriComponent(k.name), examId);
    case AttemptItemKind::paper:
      return QStringLiteral("/question_bank/past_papers/practice/%1?examId=%2").arg(k.itemId, examId);
  }
  return {};
}

QVariant AttemptListPageModel::pageExtra() const {
  // A paper's route holds only its id, so subject and name travel beside it; the other routes
  // carry both in the address.
  if (key().kind != AttemptItemKind::paper) return {};
  return QVariantMap{{QStringLiteral("subjectId"), arg(arguments_, "subjectId")},
                     {QStringLiteral("paperName"), arg(arguments_, "paperName")}};
}

void AttemptListPageModel::start() {
  launch(openAndReload(startLocation(AppClock::get().nowMs())), QStringLiteral("开始练题"));
}

void AttemptListPageModel::continueAttempt(const QString& examId) {
  launch(openAndReload(continueLocation(examId)), QStringLiteral("继续练题"));
}

// Opens the practice, waits for it to close and loads the attempts again, so the one just made or
// continued is listed. The location is a copy, as the caller's temporary string ends long before
// the practice does.
QCoro::Task<> AttemptListPageModel::openAndReload(QString location) {
  if (!router()) co_return;
  auto alive = guardOf(this);
  auto pushed = router()->pushForResult(location, pageExtra());
  co_await pushed;
  if (!alive) co_return;
  // The paper's statistics in the past-paper list changed with the practice.
  if (key().kind == AttemptItemKind::paper && hasContainer() && container()->exists(pastPapersProvider)) {
    launch(container()->read(pastPapersProvider)->refresh(), QStringLiteral("刷新真题列表"));
  }
  if (auto n = notifier()) {
    auto reload = n->loadExams();
    co_await reload;
  }
}

void AttemptListPageModel::review(const QString& examId) {
  if (!router()) return;
  const AttemptListKey k = key();
  // The literals are UTF-8 bytes, hence fromUtf8() below; any other conversion could garble the
  // Chinese text.
  const char* practiceTitle = k.kind == AttemptItemKind::chapter          ? "章节单题练习"
                              : k.kind == AttemptItemKind::knowledgePoint ? "知识点单题练习"
                                                                          : "真题单题练习";
  router()->pushPage(QStringLiteral("ExamAttemptReviewPage"),
                QVariantMap{{QStringLiteral("examId"), examId},
                            {QStringLiteral("title"), k.name},
                            {QStringLiteral("practiceTitle"), QString::fromUtf8(practiceTitle)}});
}

void AttemptListPageModel::reload() {
  if (auto n = notifier()) launch(n->loadExams(), QStringLiteral("重新加载练习记录"));
}

void AttemptListPageModel::deleteConfirmed(const QString& examId) {
  launch(runDelete(examId), QStringLiteral("删除练习记录"));
}

QCoro::Task<> AttemptListPageModel::runDelete(QString examId) {
  // Held through the wait, so the error read afterwards belongs to the list the deletion ran on,
  // even if the arguments have changed meanwhile.
  auto n = notifier();
  if (!n) co_return;
  auto alive = guardOf(this);
  auto removal = n->deleteExam(examId);
  co_await removal;
  if (!alive) co_return;
  // The outcome is read from the notifier's state once the deletion has finished: an error there
  // is shown as the failure, and none means success.
  if (n->state().error) {
    showFailure(friendlyErrorMessage(*n->state().error));
  } else {
    showMessage(QStringLiteral("删除成功"));
  }
}

}  // namespace pellbrook
