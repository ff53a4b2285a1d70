/*
 * Runs the local search and keeps its history. A search goes through performSearch(): the term is
 * normalised, the subject's questions are fetched and folded into groups, the list model is
 * refilled, and then the term is saved. Searches can overlap, so run_ numbers them and results of
 * an older one are dropped. History is shared by loading, saving and clearing; historyLoaded_
 * decides whether a late read may still replace it.
 */
#include "ui/pages/search/search_page_model.h"

#include <algorithm>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/async/run_blocking.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/subject_providers.h"
#include "ui/navigation/question_collection_routes.h"
#include "ui/navigation/route_transition.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

const QString kNoSubject = QStringLiteral("请先选择科目");
constexpr int kNoSubjectMs = 3000;

// A free function with its arguments by value: the coroutine keeps its own container and text, so
// a write can finish after the page has gone. A failure is logged and the page carries on with its
// history in memory.
QCoro::Task<> storeHistory(std::shared_ptr<state::Container> container, QString value) {
  try {
    auto opening = state::awaitFuture(*container, keyValueServiceProvider);
    auto store = co_await opening;
    auto writing = store->insertOrUpdate(search::kHistoryKey, value);
    co_await writing;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("[搜索] 保存搜索历史失败: ") + pellbrook::errorText(e));
  }
}

}  // namespace

SearchPageModel::SearchPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

void SearchPageModel::pageReady() {
  scheduleAfterRouteTransition(this, [this]() { return loadHistory(); });
}

void SearchPageModel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  emit textChanged();
}

QString SearchPageModel::summary() const {
  const int count = resultCount();
  // Counts results, not questions: two single questions and one folded from three blanks read as 3
  // found, 1 of them multi-blank.
  const auto multiBlankCount =
      std::count_if(groups().begin(), groups().end(), [](const auto& g) { return g.isMultiBlank; });
  if (multiBlankCount == 0) return QStringLiteral("找到 %1 个相关题目").arg(count);
  return QStringLiteral("找到 %1 个相关题目（含 %2 道多空题）").arg(count).arg(multiBlankCount);
}

QString SearchPageModel::noResultsText() const {
  return QStringLiteral("没有找到\"") + text_ + QStringLiteral("\"相关的题目");
}

void SearchPageModel::search() { launch(performSearch(text_), QStringLiteral("搜索题目")); }

void SearchPageModel::searchHistoryTerm(const QString& term) {
  setText(term);
  launch(performSearch(term), QStringLiteral("搜索题目"));
}

QCoro::Task<> SearchPageModel::performSearch(QString raw) {
  const QString term = search::normalizeSearchTerm(raw);
  if (term.isEmpty() || !hasContainer()) co_return;
  // The box shows what is really searched: a pasted "%E9%A2%98" turns into 题.
  if (text_ != term) setText(term);
  const auto subject = container()->read(currentSubjectProvider)->subject();
  // Checked before run_ is raised, so a search refused here does not make a running one stale.
  if (!subject) {
    showMessage(kNoSubject, MessageKind::Info, kNoSubjectMs);
    co_return;
  }
  auto alive = guardOf(this);
  // If search 2 starts while search 1 waits, run_ is 2 and search 1 finds its own run of 1
  // outdated: it neither shows its rows nor saves its term.
  const int run = ++run_;
  searching_ = true;
  emit changed();
  try {
    auto opening = state::awaitFuture(*container(), questionServiceProvider);
    auto service = co_await opening;
    if (!alive) co_return;
    auto finding = service->searchByTitle(subject->id, term);
    std::vector<Question> rows = co_await finding;
    if (!alive) co_return;
    // Folding thousands of rows stays off the UI thread.
    auto grouping = runOffUiThread(
        [rows = std::move(rows)]() mutable { return search::groupSearchResults(std::move(rows)); });
    std::vector<search::SearchResultGroup> groups = co_await grouping;
    if (!alive || run != run_) co_return;
    showGroups(std::move(groups));
  } catch (const std::exception& e) {
    // The page keeps what it showed; the history is not touched.
    LogUtils::log(QStringLiteral("[搜索] 搜索失败: ") + pellbrook::errorText(e));
    // A stale run must leave searching_ alone, as it now belongs to the newer search.
    if (alive && run == run_) {
      searching_ = false;
      emit changed();
    }
    co_return;
  }
  auto saving = saveHistory(term);
  co_await saving;
}

void SearchPageModel::showGroups(std::vector<search::SearchResultGroup> groups) {
  // The model is refilled before changed() is emitted, since resultCount and summary are read from
  // it on that signal.
  results_->reset(std::move(groups));
  hasSearched_ = true;
  searching_ = false;
  emit changed();
}

QString SearchPageModel::highlightedTitle(int row, const QString& keyword, const QColor& color) const {
  if (row < 0 || row >= resultCount()) return {};
  return search::highlightedStyledText(results_->title(row), keyword, color);
}

QCoro::Task<> SearchPageModel::saveHistory(QString term) {
  if (!historyLoaded_) {
    // A search before the stored history was read: read it first, so the
    // older terms are kept.
    auto alive = guardOf(this);
    auto loading = loadHistory();
    co_await loading;
    if (!alive) co_return;
  }
  // Worked out after the load above, so that stored terms are merged in and not overwritten.
  const QStringList next = search::historyWithTerm(term, history_);
  // Repeating the newest term changes nothing and needs no write. When the load gave no list, the
  // code goes on so that historyLoaded_ is set.
  if (next == history_ && historyLoaded_) co_return;
  history_ = next;
  historyLoaded_ = true;  // what a late load reads is older than this
  emit changed();
  auto storing = storeHistory(container(), search::storedHistory(next));
  co_await storing;
}

void SearchPageModel::clearHistory() {
  history_.clear();
  // A load still in flight sees this flag and gives up, so it cannot bring the cleared terms back.
  historyLoaded_ = true;
  emit changed();
  // An empty array, not empty text: historyFromStored() reads it as a known, empty history.
  if (hasContainer()) launch(storeHistory(container(), QStringLiteral("[]")), QStringLiteral("清除搜索历史"));
}

QCoro::Task<> SearchPageModel::loadHistory() {
  if (!hasContainer()) co_return;
  auto alive = guardOf(this);
  auto container = this->container();
  QString stored;
  try {
    auto opening = state::awaitFuture(*container, keyValueServiceProvider);
    auto store = co_await opening;
    auto reading = store->getStrValue(search::kHistoryKey);
    stored = co_await reading;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("[搜索] 读取搜索历史失败: ") + pellbrook::errorText(e));
    co_return;
  }
  const auto terms = search::historyFromStored(stored);
  // `alive` is tested before historyLoaded_ because that member must not be read once the page is
  // gone.
  if (!terms || !alive || historyLoaded_) co_return;
  history_ = *terms;
  historyLoaded_ = true;
  emit changed();
  const QString encoded = search::storedHistory(*terms);
  // Stored text is rewritten only when cleaning changed it: ["a","a"] becomes ["a"] and is saved,
  // while ["a"] is left as it is.
  if (encoded == stored) co_return;
  auto storing = storeHistory(container, encoded);
  co_await storing;
}

void SearchPageModel::openResult(int row) {
  if (row < 0 || row >= resultCount()) return;
  pushQuestionPreview(router(), groups()[size_t(row)].question().id(),
                      QStringLiteral("搜索结果 · 第%1题").arg(row + 1), QStringLiteral("搜索结果单题练习"));
}

void SearchPageModel::practiseFrom(int row) {
  if (row < 0 || row >= resultCount() || !hasContainer()) return;
  const auto subject = container()->read(currentSubjectProvider)->subject();
  if (!subject) {
    showMessage(kNoSubject, MessageKind::Info, kNoSubjectMs);
    return;
  }
  QStringList ids;
  int start = 0;
  for (size_t i = 0; i < groups().size(); ++i) {
    // Taken before this group's ids are added, so it points at its first question. With groups of
    // 1, 3 and 1 questions, row 2 starts at index 4.
    if (i == size_t(row)) start = int(ids.size());
    for (const Question& q : groups()[i].questions) ids << q.id();
  }
  pushPracticeSession(router(), ids, QStringLiteral("搜索结果"), subject->id, std::nullopt, start);
}

}  // namespace pellbrook
