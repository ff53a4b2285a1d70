/*
 * Keeps the stacks of pages that make up what the user sees: one overlay stack over everything and
 * one stack per shell branch. A location is resolved through the route table into a chain of
 * routes, and the chain is built into entries with fresh ids. Navigation calls note the old
 * location, alter the stacks and then call changed(), which raises the signals. A pushed page
 * carries a shared Completion, so its caller's coroutine stays suspended until the entry leaves
 * its stack or the router is disposed.
 */
#include "ui/navigation/app_router.h"

#include <QCoreApplication>

#include <algorithm>
#include <coroutine>

#include "utils/log_utils.h"

namespace pellbrook {

// Completes a pushForResult when its page is popped (or the router goes away).
struct AppRouter::Completion {
  // Makes the first answer final: a second complete() for the same page changes nothing.
  bool done = false;
  QVariant result;
  std::coroutine_handle<> waiter;

  void complete(const QVariant& value) {
    if (done) return;
    done = true;
    result = value;
    // Resumed from the event loop, never inside the navigation call itself.
    if (auto h = std::exchange(waiter, nullptr)) {
      // The handle is captured by value and waiter is already cleared, so a coroutine is resumed
      // once at most. Resuming inline would run the caller's code in the middle of go() or
      // dispose(), while the stacks are half changed.
      QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
  }
};

namespace {
struct CompletionAwaiter {
  std::shared_ptr<AppRouter::Completion> completion;
  // A slot run by changed() may pop the page before its pusher reaches co_await. The result is
  // then already there, and suspending would wait for a resume that never comes.
  bool await_ready() const noexcept { return completion->done; }
  void await_suspend(std::coroutine_handle<> h) { completion->waiter = h; }
  QVariant await_resume() const { return completion->result; }
};
}  // namespace

// branches_ gets one empty stack per declared branch before go() runs, because go() indexes it by
// the matched branch. An empty location and a plain "/" both mean the table's own start.
AppRouter::AppRouter(nav::RouteTable table, const QString& initialLocation) : table_(std::move(table)) {
  branches_.resize(table_.branches.size());
  QString start = initialLocation.isEmpty() ? table_.initialLocation : initialLocation;
  if (start == QLatin1String("/")) start = table_.initialLocation;
  go(start);
}

AppRouter::~AppRouter() { dispose(); }

// Answers the waiters with null but leaves the stacks in place, so the getters still report the
// last pages. From here on go, pop, replace and goBranch return early, and a push completes at
// once with null.
void AppRouter::dispose() {
  if (disposed_) return;
  disposed_ = true;
  // Nobody will pop these pages any more: release whoever waits for a result.
  auto release = [](std::vector<Entry>& stack) {
    for (auto& e : stack) {
      if (e.completion) e.completion->complete({});
    }
  };
  release(overlay_);
  for (auto& b : branches_) release(b);
}

// --- resolving and building ------------------------------------------------------

AppRouter::Resolved AppRouter::resolve(const QString& location, const QVariant& extra) const {
  Resolved r;
  r.location = location;
  // Follows redirects until a leaf without one is found. With A redirecting to B and B to C, the
  // third pass returns C's match. A loop uses up all ten passes and falls through to the log
  // below.
  for (int hops = 0; hops < 10; ++hops) {
    auto [path, query] = nav::splitLocation(r.location);
    r.match = nav::matchRoute(table_, path);
    if (r.match && r.match->leaf().redirectTo) {
      r.location = *r.match->leaf().redirectTo;  // the query is dropped
      continue;
    }
    r.state = nav::RouteState{r.location, path, r.match ? r.match->pathParameters : QMap<QString, QString>{},
                              query, extra};
    return r;
  }
  LogUtils::log(QStringLiteral("⚠️ [Router] 重定向次数过多: ") + location);
  // Without a match entriesFor() shows the not-found page, for the last redirect target rather
  // than the location first asked for.
  r.match.reset();
  return r;
}

// A builder reports unusable input by throwing; a std::exception becomes the error page here, so
// the navigation still completes with an entry to show.
nav::PageSpec AppRouter::buildPage(const nav::Route& route, const nav::RouteState& state) const {
  try {
    return route.build(state);
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ [Router] 页面构建失败 %1: %2").arg(state.path, QString::fromUtf8(e.what())));
    return nav::PageSpec{kPageBuildErrorPage, {}};
  }
}

// Ids count up from 1 and are not reused, which leaves 0 free to mean "no page" in
// visibleEntryId() and the shell in rootPages().
AppRouter::Entry AppRouter::makeEntry(const QString& location, nav::PageSpec page) {
  Entry e;
  e.id = nextId_++;
  e.location = location;
  e.page = std::move(page);
  return e;
}

// Returns entries bottom first, the leaf's last. Routes without a builder only group others and
// add no page: a chain of three with such a middle route gives two entries.
std::vector<AppRouter::Entry> AppRouter::entriesFor(const Resolved& resolved) {
  std::vector<Entry> entries;
  if (!resolved.match) {
    entries.push_back(makeEntry(resolved.location, {kNotFoundPage, {{QStringLiteral("location"), resolved.location}}}));
    return entries;
  }
  const auto& m = *resolved.match;
  for (size_t i = 0; i < m.chain.size(); ++i) {
    const nav::Route* route = m.chain[i];
    if (!route->build) continue;
    const bool leaf = i + 1 == m.chain.size();
    nav::RouteState state = resolved.state;
    QString location = resolved.location;
    if (!leaf) {
      // An ancestor page sees its own path, with the same query and extra.
      state.path = m.chainPaths[i];
      // The ancestor's entry is recorded without the query: for "/a/b?x=1" the page below is
      // listed as "/a", and location() says so once the leaf is popped.
      location = state.path;
    }
    entries.push_back(makeEntry(location, buildPage(*route, state)));
  }
  return entries;
}

// Runs the builders of the whole chain and keeps the last entry only; the ancestors' entries are
// dropped and their ids stay unused.
AppRouter::Entry AppRouter::leafEntry(const Resolved& resolved) {
  auto entries = entriesFor(resolved);
  return std::move(entries.back());
}

// Fills a branch with its root page on first need. A branch that already has pages is left alone,
// which is how tabs keep their stacks.
void AppRouter::ensureBranchBuilt(int branch) {
  if (branch < 0 || branch >= static_cast<int>(branches_.size()) || !branches_[branch].empty()) return;
  const nav::Route& root = table_.branches[branch];
  branches_[branch] = entriesFor(resolve(root.path, {}));
}

// Callers fill the target branch first, so when that is also the preloaded one it is not built a
// second time.
void AppRouter::showShell() {
  if (!shellOnRoot_) {
    shellOnRoot_ = true;
    ensureBranchBuilt(table_.preloadedBranch);
  }
}

// --- navigation --------------------------------------------------------------------

const AppRouter::Entry* AppRouter::visibleEntry() const {
  // The pointer leads into a stack and is good only until that stack changes; location() copies
  // the string, so callers can keep it across a change.
  if (!overlay_.empty()) return &overlay_.back();
  if (shellOnRoot_ && currentBranch_ >= 0 && currentBranch_ < static_cast<int>(branches_.size()) &&
      !branches_[currentBranch_].empty()) {
    return &branches_[currentBranch_].back();
  }
  return nullptr;
}

QString AppRouter::location() const {
  const Entry* e = visibleEntry();
  return e ? e->location : QString();
}

QString AppRouter::path() const { return nav::splitLocation(location()).first; }

nav::PageSpec AppRouter::visiblePage() const {
  const Entry* e = visibleEntry();
  return e ? e->page : nav::PageSpec{};
}

// Mirrors what pop() removes: with two overlay pages it is the lower one, with one it is the shown
// branch's top page, and with none it is the branch's second page from the top.
nav::PageSpec AppRouter::pageBelowVisible() const {
  if (overlay_.size() > 1) return overlay_[overlay_.size() - 2].page;
  const bool branchShown = shellOnRoot_ && currentBranch_ >= 0 && currentBranch_ < static_cast<int>(branches_.size());
  if (!branchShown) return {};
  const auto& branch = branches_[currentBranch_];
  if (overlay_.size() == 1) return branch.empty() ? nav::PageSpec{} : branch.back().page;
  return branch.size() > 1 ? branch[branch.size() - 2].page : nav::PageSpec{};
}

// The bottom page always stays. A single overlay page can go only if the shell lies under it, and
// a branch keeps its root page.
bool AppRouter::canPop() const {
  if (overlay_.size() > 1 || (!overlay_.empty() && shellOnRoot_)) return true;
  return overlay_.empty() && shellOnRoot_ && branches_[currentBranch_].size() > 1;
}

// Takes the location read before the change. The revision rises first, so slots already read the
// new number; locationChanged is left out when only the stacks differ.
void AppRouter::changed(const QString& previousLocation) {
  ++revision_;
  emit stacksChanged();
  if (location() != previousLocation) emit locationChanged();
}

void AppRouter::go(const QString& location, const QVariant& extra) {
  if (disposed_) return;
  const QString before = this->location();
  Resolved resolved = resolve(location, extra);
  // The new pages are built before the old ones are finished and cleared.
  auto entries = entriesFor(resolved);
  for (auto& e : overlay_) finish(e, {});
  overlay_.clear();
  if (resolved.match && resolved.match->branch >= 0) {
    const int b = resolved.match->branch;
    // Only the target branch is replaced; pages in the other branches stay and their waiters keep
    // waiting.
    for (auto& e : branches_[b]) finish(e, {});
    branches_[b] = std::move(entries);
    currentBranch_ = b;
    showShell();
  } else {
    shellOnRoot_ = false;
    overlay_ = std::move(entries);
  }
  changed(before);
}

void AppRouter::push(const QString& location, const QVariant& extra) {
  // Nobody waits for this page's result; the task ends when the page is popped.
  (void)pushForResult(location, extra);
}

// QCoro tasks start at once, so the page is already on its stack when the caller gets the task.
// The reference parameters are read before co_await only, as they may be gone after it; the same
// goes for the router itself, while the frame keeps the completion alive.
QCoro::Task<QVariant> AppRouter::pushForResult(const QString& location, const QVariant& extra) {
  auto completion = std::make_shared<Completion>();
  if (disposed_) {
    completion->complete({});
  } else {
    const QString before = this->location();
    Resolved resolved = resolve(location, extra);
    Entry entry = leafEntry(resolved);
    entry.completion = completion;
    const bool intoBranch = resolved.match && resolved.match->branch >= 0 && shellOnRoot_ && overlay_.empty();
    if (intoBranch) {
      // A page opened from a tab belongs to that tab's stack, whichever
      // branch declares its route: the tab stays selected and Back leads
      // back to where it was opened. A tab's own first page opens its tab.
      if (resolved.match->chain.size() == 1) currentBranch_ = resolved.match->branch;
      // A tab not opened yet gets its root page first, so that pop has a page to return to.
      ensureBranchBuilt(currentBranch_);
      branches_[currentBranch_].push_back(std::move(entry));
    } else {
      overlay_.push_back(std::move(entry));
    }
    changed(before);
  }
  CompletionAwaiter awaiter{completion};
  co_return co_await awaiter;
}

void AppRouter::pushPage(const QString& page, const QVariantMap& arguments) {
  // Nobody waits for this page's result either.
  (void)pushPageForResult(page, arguments);
}

QCoro::Task<QVariant> AppRouter::pushPageForResult(const QString& page, const QVariantMap& arguments) {
  auto completion = std::make_shared<Completion>();
  if (disposed_) {
    completion->complete({});
  } else {
    const QString before = location();
    // Reusing the current location means that changed() raises stacksChanged but not
    // locationChanged.
    Entry entry = makeEntry(before, nav::PageSpec{page, arguments});
    entry.completion = completion;
    overlay_.push_back(std::move(entry));
    changed(before);
  }
  CompletionAwaiter awaiter{completion};
  co_return co_await awaiter;
}

void AppRouter::finish(Entry& popped, const QVariant& result) {
  if (popped.completion) popped.completion->complete(result);
}

bool AppRouter::pop(const QVariant& result) {
  if (disposed_) return false;
  // Handlers whose owner is gone must be dropped before the search, or a dead page could still
  // block the pop.
  std::erase_if(popInterceptors_, [](const PopInterceptor& i) { return i.owner.isNull(); });
  const int shown = visibleEntryId();
  for (const auto& interceptor : popInterceptors_) {
    if (interceptor.entryId == shown) {
      // Releasing erases from the list being walked, so the handler runs from a copy and the loop
      // is left right after it.
      const auto handler = interceptor.handler;  // it may release itself
      handler();
      return false;
    }
  }
  if (!canPop()) return false;
  const QString before = location();
  Entry popped;
  if (!overlay_.empty()) {
    popped = std::move(overlay_.back());
    overlay_.pop_back();
  } else {
    popped = std::move(branches_[currentBranch_].back());
    branches_[currentBranch_].pop_back();
  }
  changed(before);
  // The entry was moved out of its stack, so slots that navigate during changed() cannot touch it
  // before its waiter is answered.
  finish(popped, result);
  return true;
}

void AppRouter::replace(const QString& location, const QVariant& extra) {
  if (disposed_) return;
  const QString before = this->location();
  Entry entry = leafEntry(resolve(location, extra));
  // The new page takes the place of the visible one, whichever branch its route belongs to. It
  // gets a new id, so an interceptor set for the old page no longer applies.
  std::vector<Entry>& stack = overlay_.empty() && shellOnRoot_ ? branches_[currentBranch_] : overlay_;
  if (!stack.empty()) {
    // The replaced page's waiter gets its answer from the new page.
    entry.completion = std::move(stack.back().completion);
    stack.back() = std::move(entry);
  } else {
    stack.push_back(std::move(entry));
  }
  changed(before);
}

void AppRouter::goBranch(int branch, bool resetToRoot) {
  if (disposed_ || branch < 0 || branch >= static_cast<int>(branches_.size())) return;
  const QString before = location();
  // Pages above the root are finished with null from the top down: a stack of three loses two and
  // keeps its original root entry.
  if (resetToRoot && branches_[branch].size() > 1) {
    while (branches_[branch].size() > 1) {
      finish(branches_[branch].back(), {});
      branches_[branch].pop_back();
    }
  }
  ensureBranchBuilt(branch);
  for (auto& e : overlay_) finish(e, {});
  overlay_.clear();
  currentBranch_ = branch;
  showShell();
  changed(before);
}

bool AppRouter::backHeld() const {
  return std::any_of(backHolders_.begin(), backHolders_.end(), [](const QPointer<QObject>& h) { return !h.isNull(); });
}

void AppRouter::holdBack(QObject* holder) {
  if (!holder) return;
  std::erase_if(backHolders_, [](const QPointer<QObject>& h) { return h.isNull(); });
  // A holder is listed once, so one releaseBack() undoes repeated holds.
  for (const auto& h : backHolders_) {
    if (h == holder) return;
  }
  backHolders_.emplace_back(holder);
}

void AppRouter::releaseBack(QObject* holder) {
  std::erase_if(backHolders_, [holder](const QPointer<QObject>& h) { return h.isNull() || h == holder; });
}

void AppRouter::interceptPop(int entryId, QObject* owner, std::function<void()> handler) {
  if (!owner || entryId <= 0 || !handler) return;
  // An owner has one interceptor at a time; a new one replaces the old.
  releasePop(owner);
  popInterceptors_.push_back({entryId, owner, std::move(handler)});
}

void AppRouter::releasePop(QObject* owner) {
  std::erase_if(popInterceptors_, [owner](const PopInterceptor& i) { return i.owner.isNull() || i.owner == owner; });
}

int AppRouter::visibleEntryId() const {
  const Entry* e = visibleEntry();
  return e ? e->id : 0;
}

// Holds stop only this path: pop() called from code ignores them, but interceptors apply to both.
bool AppRouter::back() {
  if (backHeld()) {
    LogUtils::log(QStringLiteral("⛔ [Router] 返回被拦截: ") + location());
    return false;
  }
  return pop();
}

// --- views -------------------------------------------------------------------------

QVariantMap AppRouter::describe(const Entry& entry) {
  return {{QStringLiteral("id"), entry.id},
          {QStringLiteral("page"), entry.page.page},
          {QStringLiteral("arguments"), entry.page.arguments},
          {QStringLiteral("location"), entry.location}};
}

QVariantMap AppRouter::visibleEntryInfo() const {
  const Entry* e = visibleEntry();
  return e ? describe(*e) : QVariantMap{};
}

// Must list as many pages as rootPageCount() counts on its own: the shell with one overlay page
// gives 2 in both.
QVariantList AppRouter::rootPages() const {
  QVariantList pages;
  if (shellOnRoot_) {
    pages << QVariantMap{{QStringLiteral("id"), 0}, {QStringLiteral("page"), kShellPage}};
  }
  for (const auto& e : overlay_) pages << describe(e);
  return pages;
}

QVariantList AppRouter::branchPages(int branch) const {
  QVariantList pages;
  if (branch < 0 || branch >= static_cast<int>(branches_.size())) return pages;
  for (const auto& e : branches_[branch]) pages << describe(e);
  return pages;
}

std::shared_ptr<AppRouter> createRouter() { return std::make_shared<AppRouter>(buildRouteTable()); }

}  // namespace pellbrook
