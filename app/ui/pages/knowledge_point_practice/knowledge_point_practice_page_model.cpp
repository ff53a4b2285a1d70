/*
 * Shows the current subject's knowledge points as QML rows, and decides whether a subject gets a
 * flat list or a tree. One model listens to the current subject and switches a flag. The other
 * subscribes to the list or tree provider of that subject, and update() turns the provider's value
 * into rows through flatRow or treeRow. connectSources() has to run first, because it sets the
 * subject that fetching, practising and studying depend on. A retry, or a return from a practice
 * page, invalidates the provider so that fresh numbers are loaded.
 */
#include "ui/pages/knowledge_point_practice/knowledge_point_practice_page_model.h"

#include <QTimer>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/api_error.h"
#include "core/errors/app_error.h"
#include "data/areas/knowledge_points/knowledge_points_providers.h"
#include "data/storage/subject_providers.h"
#include "ui/navigation/route_pages.h"
#include "ui/navigation/uri_component.h"

namespace pellbrook {
namespace {

QString progressText(qint64 done, qint64 count) { return QStringLiteral("%1/%2").arg(done).arg(count); }
// The value has to be a percentage already, as nothing is multiplied here: 66.666 gives "66.67%"
// with 2 decimals and "67%" with 0.
QString percentText(double value, int decimals) { return QString::number(value, 'f', decimals) + QLatin1Char('%'); }

QVariantMap flatRow(const FlatKnowledgePoint& point) {
  return {{QStringLiteral("id"), point.id},
          {QStringLiteral("name"), point.name},
          {QStringLiteral("progressText"), progressText(point.doCount, point.count)},
          {QStringLiteral("accuracyText"), percentText(point.accuracy, 2)}};
}

// A node without sub items still gets a row, with an empty members list. Groups show one decimal
// and members none, so 83.46 reads "83.5%" on a group and "83%" on a member.
QVariantMap treeRow(const KnowledgePointTreeNode& node) {
  QVariantList members;
  // Deeper levels have no rows of their own: their numbers are in their member's.
  for (const KnowledgePointTreeNode& member : node.subCounts) {
    members << QVariantMap{{QStringLiteral("id"), member.id},
                           {QStringLiteral("name"), member.name},
                           {QStringLiteral("detailText"), QStringLiteral("正确率: %1  进度: %2")
                                                              .arg(percentText(member.accuracy, 0),
                                                                   progressText(member.doCount, member.count))}};
  }
  return {{QStringLiteral("id"), node.id},
          {QStringLiteral("name"), node.name},
          {QStringLiteral("isGroup"), node.hasSubItems()},
          {QStringLiteral("progressText"), progressText(node.doCount, node.count)},
          {QStringLiteral("accuracyText"), percentText(node.accuracy, 1)},
          {QStringLiteral("members"), members}};
}

// Generic because the list and the tree arrive as different value types, yet both must fail with
// the same words.
const auto errorWords = [](const auto& value) { return knowledgePointLoadMessage(value.error()); };

// Lets two optional subjects be compared by id alone; two missing subjects compare as equal.
std::optional<QString> subjectIdOf(const std::optional<Subject>& subject) {
  return subject ? std::optional<QString>(subject->id) : std::nullopt;
}

// The three subjects whose knowledge points come as one flat list.
bool hasFlatKnowledgePoints(const QString& subjectId) {
  static const QSet<QString> ids{QStringLiteral("3546996e02294ee69261b7f10015cb8d"),
                                 QStringLiteral("3c2d17d0a657404f9c57b102bd5635cd"),
                                 QStringLiteral("57031ec59cd64b9abd5737f2faede4f2")};
  return ids.contains(subjectId);
}

}  // namespace

QString knowledgePointLoadMessage(const std::exception_ptr& error) {
  // The text is searched as well as the type, so a failed host lookup counts as a network failure
  // whatever exception carries it.
  bool network = errorText(error).contains(QLatin1String("Failed host lookup"), Qt::CaseInsensitive);
  try {
    // Rethrowing is how the type behind the pointer is found out. A null pointer must not be
    // rethrown, hence the test.
    if (error) std::rethrow_exception(error);
  } catch (const SocketError&) {
    network = true;
  } catch (const ApiError& e) {
    // Keeps a true from the text search, so an ApiError of another kind can still be a network
    // failure.
    network = network || e.kind() == ApiError::Kind::ConnectionError;
  } catch (...) {
  }
  return network ? QStringLiteral("网络连接失败，请检查网络设置") : QStringLiteral("数据加载出错，请稍后重试");
}

bool showsKnowledgePointTree(const std::optional<Subject>& subject) {
  return subject && !hasFlatKnowledgePoints(subject->id);
}

// --- the dispatcher --------------------------------------------------------------------

KnowledgePointPracticeDispatcherPageModel::KnowledgePointPracticeDispatcherPageModel(
    std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent)
    : PageModel(std::move(container), router, parent) {
  // The QML engine makes this call for objects it creates; one built in C++ has to make it itself.
  componentComplete();
}

void KnowledgePointPracticeDispatcherPageModel::pageReady() {
  listen(currentSubjectProvider, [this](const auto&) { update(); });
  update();
}

void KnowledgePointPracticeDispatcherPageModel::update() {
  if (!hasContainer()) return;
  const bool tree = showsKnowledgePointTree(container()->read(currentSubjectProvider)->subject());
  // The signal goes out only on a real switch, so moving between two tree subjects leaves the
  // shown page alone.
  if (tree == useTree_) return;
  useTree_ = tree;
  emit changed();
}

// --- the list and the tree -------------------------------------------------------------

KnowledgePointPracticePageModel::KnowledgePointPracticePageModel(std::shared_ptr<state::Container> container,
                                                                 bool tree, AppRouter* router, QObject* parent)
    : PageModel(std::move(container), router, parent), tree_(tree) {
  componentComplete();
}

// Before the page is ready only the flag is stored, and pageReady() connects with it later.
// Afterwards the other provider has to be subscribed to at once.
void KnowledgePointPracticePageModel::setTree(bool tree) {
  if (tree == tree_) return;
  tree_ = tree;
  emit treeChanged();
  if (isReady()) connectSources();
}

QString KnowledgePointPracticePageModel::emptyText() const {
  return subject_ ? QStringLiteral("暂无考点数据") : QStringLiteral("请先选择科目");
}

// The rows carry the previous user's progress, so they go before the new user's numbers arrive.
void KnowledgePointPracticePageModel::signedInUserChanged() {
  points_.clear();
  showLoading();
  emit changed();
}

// Starts from scratch each time: old listeners are dropped first, so repeated calls never stack up
// subscriptions.
void KnowledgePointPracticePageModel::connectSources() {
  stopListening();
  points_.clear();
  if (!hasContainer()) return;
  subject_ = container()->read(currentSubjectProvider)->subject();
  listen(currentSubjectProvider, [this](const auto&) {
    // Only another id counts. A subject value renewed under the same id keeps the subscription and
    // the rows.
    if (subjectIdOf(container()->read(currentSubjectProvider)->subject()) != subjectIdOf(subject_)) {
      // Not from inside this listener: re-subscribing drops it.
      QTimer::singleShot(0, this, [this] { connectSources(); });
    }
  });
  // Worked out before the early return below, so that without a subject it becomes false instead
  // of keeping the last subject's answer.
  canStudy_ = subject_ && journeyCourseForSubject(subject_->id, subject_->name) != nullptr;
  if (!subject_) {
    // Nothing to fetch until a subject is chosen.
    setPageStatus(PageStatus::Empty);
    emit changed();
    return;
  }
  if (tree_) {
    listenToUserData(knowledgePointTreeProvider(subject_->id), [this](const auto&) { update(); });
  } else {
    listenToUserData(knowledgePointListProvider(subject_->id), [this](const auto&) { update(); });
  }
  // Shows what the provider holds now instead of waiting for its next change.
  update();
}

void KnowledgePointPracticePageModel::update() {
  if (!hasContainer() || !subject_) return;
  if (tree_) {
    showAsyncRows(container()->read(knowledgePointTreeProvider(subject_->id)), treeRow, errorWords, points_);
  } else {
    showAsyncRows(container()->read(knowledgePointListProvider(subject_->id)), flatRow, errorWords, points_);
  }
  emit changed();
}

// Touches only the provider of the layout in use.
void KnowledgePointPracticePageModel::invalidateList() {
  if (!hasContainer() || !subject_) return;
  if (tree_) {
    container()->invalidate(knowledgePointTreeProvider(subject_->id));
  } else {
    container()->invalidate(knowledgePointListProvider(subject_->id));
  }
}

void KnowledgePointPracticePageModel::reload() {
  points_.clear();
  invalidateList();
  update();
}

// The name is encoded because it goes into a query: "A&B" has to travel as "A%26B", or the "&"
// would end the value.
void KnowledgePointPracticePageModel::practise(const QString& id, const QString& name) {
  if (!subject_ || id.isEmpty()) return;
  const QString location = QStringLiteral("/question_bank/subject/") + subject_->id +
                           QStringLiteral("/knowledge_point/") + id + QStringLiteral("?name=") +
                           encodeUriComponent(name);
  launch(openAndRefresh(location), QStringLiteral("考点练习"));
}

// The location is taken by value because the coroutine outlives the caller's string. It resumes
// when the pushed page gives its result, and by then this model may be gone, so the guard is
// checked before any member is used.
QCoro::Task<> KnowledgePointPracticePageModel::openAndRefresh(QString location) {
  if (!router()) co_return;
  auto alive = guardOf(this);
  auto pushed = router()->pushForResult(location);
  co_await pushed;
  if (!alive || !hasContainer()) co_return;
  invalidateList();
  update();
}

void KnowledgePointPracticePageModel::study(const QString& id, const QString& name) {
  if (!subject_ || id.isEmpty() || !router()) return;
  const JourneyCourse* course = journeyCourseForSubject(subject_->id, subject_->name);
  if (!course) return;
  router()->pushPage(QStringLiteral("StudyJourneyPage"), nav::studyJourneyPageArguments(*course, id, name));
}

void KnowledgePointPracticePageModel::setExpanded(const QString& id, bool expanded) {
  // A request for the state already held does nothing, which also keeps each id in the list at
  // most once.
  if (expanded == expanded_.contains(id)) return;
  if (expanded) {
    expanded_ << id;
  } else {
    expanded_.removeAll(id);
  }
  emit expandedIdsChanged();
}

}  // namespace pellbrook
