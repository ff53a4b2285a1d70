/*
 * Shows one subject's chapters as QML rows, read from either a flat or a tree provider.
 * connectSources chooses the provider from the server configuration and subscribes to it;
 * notifications, retries and the return from a chapter then all end in update, which rebuilds the
 * rows. The subject and useTree_ together select the provider, so a change of either has to go
 * through connectSources.
 */
#include "ui/pages/chapter_list/chapter_list_page_model.h"

#include <QTimer>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/areas/app_config/server_config_providers.h"
#include "data/areas/catalogue/catalogue_providers.h"
#include "ui/navigation/uri_component.h"
#include "ui/navigation/web_page_route.h"
#include "ui/pages/chapter_list/chapter_tutorial.h"

namespace pellbrook {
namespace {

QString oneDecimal(double value) { return QString::number(value, 'f', 1); }

QVariantMap flatRow(const FlatChapter& c) {
  // Held at 1.0, since 30 done of 20 would give 1.5; a chapter with no questions gives 0 instead
  // of a division by zero.
  const double progress = c.count > 0 ? std::min(1.0, static_cast<double>(c.doCount) / c.count) : 0.0;
  return {{QStringLiteral("id"), c.id},
          {QStringLiteral("name"), c.name},
          {QStringLiteral("countText"), QStringLiteral("共 %1 题").arg(c.count)},
          {QStringLiteral("accuracyText"), QStringLiteral("正确率: ") + oneDecimal(c.accuracy) + QLatin1Char('%')},
          {QStringLiteral("progress"), progress}};
}

QVariantMap treeRow(const ChapterNode& node) {
  QVariantList subs;
  // A node without children still gets a subChapters entry, an empty list. Only direct children
  // become rows; deeper levels are not carried over.
  if (node.subCounts) {
    for (const ChapterNode& sub : *node.subCounts) {
      subs << QVariantMap{
          {QStringLiteral("id"), sub.id},
          {QStringLiteral("name"), sub.name},
          {QStringLiteral("detailText"), QStringLiteral("正确率: %1%  进度: %2/%3")
                                             .arg(QString::number(sub.accuracy, 'f', 0))
                                             .arg(sub.doCount)
                                             .arg(sub.count)}};
    }
  }
  return {{QStringLiteral("id"), node.id},
          {QStringLiteral("name"), node.name},
          {QStringLiteral("progressText"), QStringLiteral("%1/%2").arg(node.doCount).arg(node.count)},
          {QStringLiteral("accuracyText"), oneDecimal(node.accuracy) + QLatin1Char('%')},
          {QStringLiteral("subChapters"), subs}};
}

// The generic parameter lets one function serve both calls in update.
const auto errorWords = [](const auto& value) { return value.errorText(); };

}  // namespace

ChapterListPageModel::ChapterListPageModel(QObject* parent) : PageModel(parent) {}

ChapterListPageModel::ChapterListPageModel(std::shared_ptr<state::Container> container, QString subjectId,
                                           AppRouter* router, QObject* parent)
    : PageModel(std::move(container), router, parent), subjectId_(std::move(subjectId)) {
  // Called by hand because the QML engine does this only for objects it creates; by now subjectId_
  // is set.
  componentComplete();
}

void ChapterListPageModel::setSubjectId(const QString& id) {
  if (id == subjectId_) return;
  subjectId_ = id;
  emit subjectIdChanged();
  // Before the page is ready the id is only stored, and pageReady connects with it later.
  if (isReady()) connectSources();
}

void ChapterListPageModel::signedInUserChanged() {
  chapters_.clear();
  showLoading();
  emit changed();
}

QString ChapterListPageModel::title() const {
  return useTree_ ? QStringLiteral("章节练题") : QStringLiteral("选择章节");
}

void ChapterListPageModel::connectSources() {
  // The old listeners go first, so a changed subject or view is not still updated by the earlier
  // provider.
  stopListening();
  chapters_.clear();
  if (!hasContainer() || subjectId_.isEmpty()) return;
  // The configuration may arrive while the page is open and switch the view.
  listen(serverConfigProvider, [this](const auto&) {
    if (treeConfigured() != useTree_) {
      // Not from inside this listener: re-subscribing drops it.
      QTimer::singleShot(0, this, [this] { connectSources(); });
    }
  });
  // Set before subscribing, because update uses it to read the same provider that is listened to
  // here.
  useTree_ = treeConfigured();
  if (useTree_) {
    listenToUserData(chapterTreeProvider(subjectId_), [this](const auto&) { update(); });
  } else {
    listenToUserData(chapterListFlatProvider(subjectId_), [this](const auto&) { update(); });
  }
  // Shows what the provider already holds, without waiting for a notification.
  update();
}

void ChapterListPageModel::update() {
  if (!hasContainer()) return;
  if (useTree_) {
    showAsyncRows(container()->read(chapterTreeProvider(subjectId_)), treeRow, errorWords, chapters_);
  } else {
    showAsyncRows(container()->read(chapterListFlatProvider(subjectId_)), flatRow, errorWords, chapters_);
  }
  emit changed();
}

// Does not check for a container itself; connectSources does so before calling it or subscribing
// the listener that calls it.
bool ChapterListPageModel::treeConfigured() const {
  return container()->read(serverConfigProvider)->state().chapterTreeSubjectIds.contains(subjectId_);
}

void ChapterListPageModel::fetchAgain() {
  if (useTree_) {
    container()->invalidate(chapterTreeProvider(subjectId_));
  } else {
    container()->invalidate(chapterListFlatProvider(subjectId_));
  }
  update();
}

// Empties the rows first, unlike the return from a chapter, where fetchAgain hands the old rows on
// to showAsyncRows.
void ChapterListPageModel::reload() {
  chapters_.clear();
  fetchAgain();
}

void ChapterListPageModel::openChapter(const QString& chapterId, const QString& name) {
  // The name is encoded because a "&" or "#" in it would otherwise cut the query value short.
  const QString location = QStringLiteral("/question_bank/subject/") + subjectId_ + QStringLiteral("/chapter/") +
                           chapterId + QStringLiteral("?name=") + encodeUriComponent(name);
  launch(openAndRefresh(location), QStringLiteral("章节练习"));
}

// Takes the location by value: a reference could dangle once the coroutine suspends.
QCoro::Task<> ChapterListPageModel::openAndRefresh(QString location) {
  if (!router()) co_return;
  // The page may be destroyed while the chapter is open, so the guard is made before the wait and
  // tested before any member is touched after it.
  auto alive = guardOf(this);
  auto pushed = router()->pushForResult(location);
  co_await pushed;
  if (!alive || !hasContainer()) co_return;
  fetchAgain();
}

void ChapterListPageModel::openTutorial(const QString& subChapterName) {
  pushWebPage(router(), chapterTutorialUrl(subChapterName), QStringLiteral("教程: ") + subChapterName);
}

}  // namespace pellbrook
