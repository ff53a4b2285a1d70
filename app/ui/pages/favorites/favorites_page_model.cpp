/*
 * Holds the favourite questions read from a provider and shows those that pass the chapter, paper
 * and knowledge point filters. The filters live in a provider as well: an edit copies the state,
 * changes the copy and sets it back, and the listener on that provider has the view read the
 * getters again. The three filter lists load independently for the current subject, under a run
 * number that discards answers meant for an earlier load. A removal goes through the service and
 * then invalidates the favourites provider, so the cards change with the list that comes back.
 */
#include "ui/pages/favorites/favorites_page_model.h"

#include <algorithm>
#include <functional>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/areas/favorites/favorites_service.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/subject_providers.h"
#include "ui/navigation/question_collection_routes.h"
#include "ui/widgets/question/question_presentation.h"
#include "utils/content_decoding.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

struct SelectorText {
  const char* label;
  const char* hint;
  const char* failure;  // followed by the friendly message
};
// The row index is the selector number, the same one that indexes catalogues_, ids and
// searchTexts. Moving a row would give a list the texts of another.
constexpr SelectorText kSelectorTexts[3] = {
    {"选择章节:", "搜索章节...", "加载章节失败："},
    {"选择试卷:", "搜索试卷...", "加载试卷失败: "},
    {"选择考点:", "搜索考点...", "加载考点失败："},
};

}  // namespace

FavoritesPageModel::FavoritesPageModel(QObject* parent) : PageModel(parent) {}

FavoritesPageModel::FavoritesPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                       QObject* parent)
    : PageModel(std::move(container), router, parent) {
  // Built from C++, the model gets no such call from the QML engine, so it completes itself.
  componentComplete();
}

void FavoritesPageModel::pageReady() {
  if (!hasContainer()) return;
  listenToUserData(favoriteQuestionsProvider, [this](const auto&) { update(); });
  listen(favoriteFiltersProvider, [this](const auto&) { emit changed(); });
  // Nothing is stored here: serviceStatus() reads the provider anew when the view asks after the
  // signal.
  listen(favoritesServiceProvider, [this](const auto&) { emit changed(); });
  listen(currentSubjectProvider, [this](const auto&) { loadCatalogues(); });
  // Run once by hand after the listeners are set, so that what the providers already hold is shown
  // without waiting for a change.
  update();
  loadCatalogues();
}

void FavoritesPageModel::signedInUserChanged() {
  // The lists are emptied at once so that the previous user's cards, and the marks of removals
  // still running, do not show for the next user.
  all_.clear();
  removing_.clear();
  showLoading();
  emit changed();
}

// The questions are stored unchanged, hence std::identity: questions() makes the view's maps on
// reading, and find() needs the whole records.
void FavoritesPageModel::update() {
  if (!hasContainer()) return;
  // A reload (after a removal, on 刷新) keeps the cards until the new list is there.
  showAsyncRows(
      container()->read(favoriteQuestionsProvider), std::identity(),
      [](const auto& failed) { return friendlyErrorMessage(failed.error()); }, all_);
  emit changed();
}

const FavoriteFilters& FavoritesPageModel::filters() const {
  // Static, because the method returns a reference that must outlive the call even without a
  // container.
  static const FavoriteFilters none;
  return hasContainer() ? container()->read(favoriteFiltersProvider)->state() : none;
}

// Replaces the whole filter state, so callers start from a copy of filters() and change only their
// part; a fresh FavoriteFilters would wipe the other selectors.
void FavoritesPageModel::setFilters(FavoriteFilters filters) {
  if (hasContainer()) container()->read(favoriteFiltersProvider)->set(std::move(filters));
}

// Filters all_ anew on each call; no filtered list is kept that could fall behind the filters or
// the favourites.
std::vector<Question> FavoritesPageModel::filteredQuestions() const { return filterFavorites(all_, filters()); }

QVariantList FavoritesPageModel::questions() const {
  QVariantList rows;
  for (const Question& q : filteredQuestions()) {
    // A missing chapter and one of spaces only both become empty, so the card gets no line with a
    // bare "章节: " prefix.
    const QString chapter = q.chapter().value_or(QString()).trimmed();
    rows << QVariantMap{
        {QStringLiteral("id"), q.id()},
        {QStringLiteral("html"), decodeQuestionContent(q.title())},
        {QStringLiteral("subtitle"),
         QStringLiteral("类型: %1 | 分值: %2").arg(questionTypeText(q.type())).arg(q.score())},
        {QStringLiteral("chapterLine"), chapter.isEmpty() ? QString() : QStringLiteral("章节: ") + chapter},
        {QStringLiteral("removing"), removing_.contains(q.id())}};
  }
  return rows;
}

bool FavoritesPageModel::filterExpanded() const { return filters().expanded; }

bool FavoritesPageModel::filtered() const { return filters().anySelected(); }

QString FavoritesPageModel::serviceStatus() const {
  if (!hasContainer()) return QStringLiteral("loading");
  const auto value = container()->read(favoritesServiceProvider);
  // Data is asked for first, so a provider value that has data counts as ready before its error is
  // looked at.
  if (value.hasData()) return QStringLiteral("ready");
  return value.hasError() ? QStringLiteral("error") : QStringLiteral("loading");
}

QVariantList FavoritesPageModel::selectors() const {
  const FavoriteFilters& f = filters();
  QVariantList list;
  for (int s = 0; s < 3; ++s) {
    const Catalogue& catalogue = catalogues_[s];
    const QString search = f.searchTexts[s];
    const QString needle = search.trimmed();
    QVariantList matches;
    // An empty or spaces-only search lists no matches instead of the whole catalogue.
    if (!needle.isEmpty()) {
      for (const Item& item : catalogue.items) {
        // A match may stand anywhere in the name and ignores case: "alg" finds "Linear Algebra".
        if (!item.name.contains(needle, Qt::CaseInsensitive)) continue;
        matches << QVariantMap{{QStringLiteral("id"), item.id}, {QStringLiteral("name"), item.name}};
        // Stops at the eighth match in catalogue order; later ones appear only once the search is
        // narrower.
        if (matches.size() == kMatchLimit) break;
      }
    }
    QString selectedName;
    if (f.ids[s]) {
      const auto found = std::find_if(catalogue.items.begin(), catalogue.items.end(),
                                      [&](const Item& item) { return item.id == *f.ids[s]; });
      // Until the catalogue has loaded the name stays empty, although selectedId is already given.
      if (found != catalogue.items.end()) selectedName = found->name;
    }
    list << QVariantMap{{QStringLiteral("label"), QString::fromUtf8(kSelectorTexts[s].label)},
                        {QStringLiteral("hint"), QString::fromUtf8(kSelectorTexts[s].hint)},
                        {QStringLiteral("status"), catalogue.status},
                        {QStringLiteral("errorText"), catalogue.errorText},
                        {QStringLiteral("searchText"), search},
                        {QStringLiteral("selectedId"), f.ids[s].value_or(QString())},
                        {QStringLiteral("selectedName"), selectedName},
                        {QStringLiteral("matches"), matches}};
  }
  return list;
}

void FavoritesPageModel::loadCatalogues() {
  if (!hasContainer()) return;
  const auto& subject = container()->read(currentSubjectProvider)->subject();
  // Without a current subject the catalogues are asked for with an empty id.
  const QString subjectId = subject ? subject->id : QString();
  // A subject change during run 1 starts run 2; answers of run 1 then differ from catalogueRun_
  // and are dropped, even if they arrive last.
  const int run = ++catalogueRun_;
  catalogueSubject_ = subjectId;
  for (int s = 0; s < 3; ++s) {
    // Back to "loading" with no items before the new load, so the old subject's names cannot be
    // searched or chosen meanwhile.
    catalogues_[s] = Catalogue{};
    launch(loadCatalogue(s, subjectId, run), QStringLiteral("加载收藏筛选目录"));
  }
  emit changed();
}

// The id is taken by value because the coroutine outlives the caller's local string; a reference
// would dangle after the first suspension.
QCoro::Task<> FavoritesPageModel::loadCatalogue(int selector, QString subjectId, int run) {
  auto alive = guardOf(this);
  // Filled apart from catalogues_ and moved in only after the checks below, so the view never
  // reads a half-loaded list.
  Catalogue loaded;
  try {
    std::vector<Item> items;
    if (selector == FavoriteFilters::Chapter) {
      auto opening = state::awaitFuture(*container(), chapterServiceProvider);
      auto service = co_await opening;
      auto reading = service->getChaptersBySubjectId(subjectId);
      const std::vector<Chapter> rows = co_await reading;
      for (const Chapter& row : rows) items.push_back({row.id, row.name});
    } else if (selector == FavoriteFilters::Paper) {
      auto opening = state::awaitFuture(*container(), testPaperServiceProvider);
      auto service = co_await opening;
      auto reading = service->getAllBySubjectId(subjectId);
      // Not const, since it is sorted in place. Papers with equal orderNum keep the service's
      // order: 3, 5, 5 becomes 5, 5, 3 with the two fives as they came.
      std::vector<TestPaper> rows = co_await reading;
      // The newest paper first, as the paper lists show them.
      std::stable_sort(rows.begin(), rows.end(),
                       [](const TestPaper& a, const TestPaper& b) { return a.orderNum > b.orderNum; });
      for (const TestPaper& row : rows) items.push_back({row.id, row.name});
    } else {
      auto opening = state::awaitFuture(*container(), knowledgePointServiceProvider);
      auto service = co_await opening;
      auto reading = service->getBySubjectId(subjectId);
      const std::vector<KnowledgePoint> rows = co_await reading;
      for (const KnowledgePoint& row : rows) items.push_back({row.id, row.name});
    }
    loaded.status = QStringLiteral("ready");
    loaded.items = std::move(items);
  } catch (const std::exception& e) {
    // The failure stays within this selector; the other two and the page status are not touched.
    loaded.status = QStringLiteral("error");
    loaded.errorText = QString::fromUtf8(kSelectorTexts[selector].failure) + friendlyErrorMessage(e);
  }
  // alive is tested first, since catalogueRun_ may not be read once the model is gone.
  if (!alive || run != catalogueRun_) co_return;
  catalogues_[selector] = std::move(loaded);
  // Only a loaded list can judge the selection. After a failure the items are empty, and any
  // selection would look foreign and be lost.
  if (catalogues_[selector].status == QLatin1String("ready")) dropForeignSelection(selector);
  emit changed();
}

void FavoritesPageModel::dropForeignSelection(int selector) {
  FavoriteFilters f = filters();
  if (!f.ids[selector]) return;
  const auto& items = catalogues_[selector].items;
  const bool known = std::any_of(items.begin(), items.end(),
                                 [&](const Item& item) { return item.id == *f.ids[selector]; });
  // Returns without setting anything when the choice still holds, so the filter listeners are not
  // woken for nothing.
  if (known) return;
  f.ids[selector].reset();
  setFilters(std::move(f));
}

void FavoritesPageModel::reload() {
  // Invalidated before update(), which then reads the provider's state after the restart and not
  // the one before it.
  container()->invalidate(favoriteQuestionsProvider);
  update();
}

void FavoritesPageModel::toggleFilterPanel() {
  FavoriteFilters f = filters();
  f.expanded = !f.expanded;
  setFilters(std::move(f));
}

void FavoritesPageModel::setSearchText(int selector, const QString& text) {
  // The index comes from QML; outside 0 to 2 it would run past the three-element arrays.
  if (selector < 0 || selector > 2) return;
  FavoriteFilters f = filters();
  f.searchTexts[selector] = text;
  setFilters(std::move(f));
}

void FavoritesPageModel::choose(int selector, const QString& id) {
  // An empty id is no choice; clearSelection() is the way to remove one.
  if (selector < 0 || selector > 2 || id.isEmpty()) return;
  FavoriteFilters f = filters();
  f.ids[selector] = id;
  f.searchTexts[selector].clear();
  setFilters(std::move(f));
}

void FavoritesPageModel::clearSelection(int selector) {
  if (selector < 0 || selector > 2) return;
  FavoriteFilters f = filters();
  f.ids[selector].reset();
  f.searchTexts[selector].clear();
  setFilters(std::move(f));
}

// The pointer leads into all_ and dies when that vector is refilled or cleared, so it must not be
// kept across a co_await.
const Question* FavoritesPageModel::find(const QString& questionId) const {
  const auto found = std::find_if(all_.begin(), all_.end(), [&](const Question& q) { return q.id() == questionId; });
  return found == all_.end() ? nullptr : &*found;
}

void FavoritesPageModel::practise(const QString& questionId) {
  const Question* q = find(questionId);
  // The card may have left the list between the press and this call; an unknown id then does
  // nothing.
  if (!q) return;
  pushPracticeSession(router(), {q->id()}, QStringLiteral("收藏题单题练习"), q->subjectid());
}

void FavoritesPageModel::openPreview(const QString& questionId) {
  if (!find(questionId)) return;
  pushQuestionPreview(router(), questionId, QStringLiteral("收藏题"), QStringLiteral("收藏题单题练习"));
}

void FavoritesPageModel::removeFavorite(const QString& questionId) {
  launch(removeFavoriteTask(questionId), QStringLiteral("取消收藏"));
}

QCoro::Task<> FavoritesPageModel::removeFavoriteTask(QString questionId) {
  const Question* q = find(questionId);
  // A second press while the first removal runs would toggle the favourite back.
  if (!q || removing_.contains(questionId) || !hasContainer()) co_return;
  // Copied now, because q may dangle after the first co_await, when a reload can have replaced
  // all_.
  const QString subjectId = q->subjectid();
  auto alive = guardOf(this);
  // Held in a local so that the code after the awaits reaches the container without going through
  // the model.
  auto container = this->container();
  removing_.insert(questionId);
  emit changed();
  LogUtils::log(QStringLiteral("[收藏页面] 取消收藏 - QuestionId: ") + questionId + QStringLiteral(", SubjectId: ") +
                subjectId);
  try {
    auto opening = state::awaitFuture(*container, favoritesServiceProvider);
    auto service = co_await opening;
    auto removing = service->removeFavorite(questionId, subjectId);
    co_await removing;
    LogUtils::log(QStringLiteral("[收藏页面] 取消收藏成功 - QuestionId: ") + questionId);
    // Comes before the alive check on purpose: the favourite is gone even if the page was closed
    // meanwhile, and other readers of the provider need the new list.
    if (!container->isDisposed()) container->invalidate(favoriteQuestionsProvider);
    if (!alive) co_return;
    removing_.remove(questionId);
    showMessage(QStringLiteral("已取消收藏"));
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("[收藏页面] 取消收藏失败 - QuestionId: ") + questionId + QStringLiteral(", Error: ") +
                  pellbrook::errorText(e));
    if (!alive) co_return;
    // Takes the mark off again so that the card can be pressed for another try.
    removing_.remove(questionId);
    showFailure(QStringLiteral("取消收藏失败: ") + friendlyErrorMessage(e));
  }
  // Reached after success and failure alike; its changed signal lets the view see that the
  // removing mark is gone.
  update();
}

}  // namespace pellbrook
