/*
 * Loads the current subject's past papers, keeps those the local question database can stand in
 * for, and publishes them filtered. loadPapers fetches and resolves the list into allPapers_;
 * applyFilters derives the shown list from it, so a filter change asks nothing of the server.
 * Changes of subject, filter and session owner arrive through listeners set up in the constructor.
 * requestCounter_ decides which of several overlapping loads may publish, and code that touches
 * the notifier again after a wait first checks that it is still there.
 */
#include "data/areas/past_papers/past_papers_providers.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/areas/past_papers/past_papers_service.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/subject_providers.h"
#include "data/session/user_data_owner_provider.h"

namespace pellbrook {
namespace {

// A paper of the local question database that can stand for a listed paper.
struct LocalPaperMatch {
  QString id;
  QString name;
  qint64 orderNum = 0;
  qint64 questionCount = 0;
  QString normalizedName;
};

// More questions first; then a name without the data-source note; then the larger orderNum.
bool comesFirst(const LocalPaperMatch* a, const LocalPaperMatch* b) {
  if (a->questionCount != b->questionCount) return a->questionCount > b->questionCount;
  const bool aHint = TestPaperWithStats::hasDataSourceHint(a->name);
  const bool bHint = TestPaperWithStats::hasDataSourceHint(b->name);
  if (aHint != bHint) return !aHint;
  // On a full tie neither comes first, and min_element keeps the earlier candidate, which is the
  // one matched by id if there is one.
  return a->orderNum > b->orderNum;
}

// Whether `next` should take the place of `kept` under the same local paper.
bool shouldReplaceResolvedPaper(const TestPaperWithStats& next, const TestPaperWithStats& kept) {
  // The note is looked for in displayName, which resolvedPaper has settled by now, not in the
  // server's own name.
  const bool nextHint = TestPaperWithStats::hasDataSourceHint(next.displayName);
  const bool keptHint = TestPaperWithStats::hasDataSourceHint(kept.displayName);
  if (nextHint != keptHint) return !nextHint;
  if (next.count != kept.count) return next.count > kept.count;
  return next.order > kept.order;
}

// Id and question count become the local paper's; year, type tag, answer statistics and order stay
// the server's.
TestPaperWithStats resolvedPaper(const TestPaperWithStats& server, const LocalPaperMatch& local) {
  TestPaperWithStats paper = server;
  paper.id = local.id;
  paper.count = local.questionCount;
  // The server's display name carries a data-source note only when the local paper's name does too.
  const bool keepServerName = !server.displayName.isEmpty() &&
                              (!TestPaperWithStats::hasDataSourceHint(server.displayName) ||
                               TestPaperWithStats::hasDataSourceHint(local.name));
  paper.displayName = keepServerName ? server.displayName : local.name;
  return paper;
}

}  // namespace

// Keeps the server's order. A paper without a local match is left out, and papers that land on the
// same local one share a single place.
QCoro::Task<PastPaperList> resolveLocallyAvailablePapers(QString subjectId, PastPaperList serverPapers,
                                                         std::shared_ptr<TestPaperServiceSqlite> papers) {
  if (serverPapers.empty()) co_return PastPaperList{};
  auto listing = papers->getAllBySubjectIdWithQuestionCounts(subjectId);
  const TestPapersWithQuestionCounts local = co_await listing;

  std::vector<LocalPaperMatch> matches;
  matches.reserve(local.papers.size());
  for (const TestPaper& paper : local.papers) {
    const qint64 count = local.questionCounts.value(paper.id, 0);
    // A local paper without questions is no candidate, so a server paper that matches nothing else
    // drops out.
    if (count < 1) continue;
    matches.push_back({paper.id, paper.name, paper.orderNum, count, TestPaperWithStats::normalizeName(paper.name)});
  }
  // Both indexes point into matches, which is complete by now; adding to it later could move its
  // elements and leave the pointers dangling.
  QHash<QString, const LocalPaperMatch*> byId;
  QHash<QString, std::vector<const LocalPaperMatch*>> byName;
  for (const LocalPaperMatch& match : matches) {
    byId.insert(match.id, &match);
    byName[match.normalizedName].push_back(&match);
  }

  PastPaperList resolved;
  QHash<QString, size_t> positionOf;  // local id -> index in `resolved`
  for (const TestPaperWithStats& server : serverPapers) {
    std::vector<const LocalPaperMatch*> candidates;
    // A match by id has no precedence of its own, it is one candidate beside those of the same
    // name. If it has 40 questions and a namesake has 75, comesFirst picks the namesake.
    if (const LocalPaperMatch* same = byId.value(server.id, nullptr)) candidates.push_back(same);
    for (const LocalPaperMatch* named : byName.value(TestPaperWithStats::normalizeName(server.name))) {
      if (std::find(candidates.begin(), candidates.end(), named) == candidates.end()) candidates.push_back(named);
    }
    if (candidates.empty()) continue;
    const LocalPaperMatch* best = *std::min_element(candidates.begin(), candidates.end(), comesFirst);
    TestPaperWithStats paper = resolvedPaper(server, *best);
    const auto kept = positionOf.constFind(paper.id);
    if (kept == positionOf.constEnd()) {
      positionOf.insert(paper.id, resolved.size());
      resolved.push_back(std::move(paper));
    } else if (shouldReplaceResolvedPaper(paper, resolved[*kept])) {
      // The replacement takes over the earlier paper's place, so positionOf stays right and the
      // order does not change.
      resolved[*kept] = std::move(paper);
    }
  }
  co_return resolved;
}

PastPapersNotifier::PastPapersNotifier(std::shared_ptr<state::Ref> ref) : ref_(std::move(ref)) {
  // Remembered so that the owner listener can tell a new user from another notice about the same
  // one.
  userId_ = ref_->read(userDataOwnerProvider)->userId();
  // The listeners hold a QPointer, which turns null with the notifier's destruction and does not
  // keep it alive.
  QPointer<PastPapersNotifier> self(this);
  ref_->listen(selectedPaperTypeFilterProvider, [self](const auto&) {
    if (self) self->applyFilters();
  });
  ref_->listen(selectedPaperYearFilterProvider, [self](const auto&) {
    if (self) self->applyFilters();
  });
  ref_->listen(currentSubjectProvider, [self](const auto&) {
    if (!self) return;
    self->dropHiddenTypeFilter();
    // Forced, because allPapers_ may still hold the last subject's papers.
    launch(self->loadPapers(true), QStringLiteral("切换科目后加载真题"));
  });
  // The session's owner, not the shown user: it changes only once the new
  // credentials are in place, so a reload never goes out under the last
  // session's token (a sign-out clears the user before the token).
  ref_->listen(userDataOwnerProvider, [self](const std::shared_ptr<UserDataOwnerNotifier>& owner) {
    if (!self) return;
    const std::optional<QString> previous = self->userId_;
    self->userId_ = owner->userId();
    self->onUserChanged(previous, self->userId_);
  });
  launch(loadPapers(), QStringLiteral("加载真题"));
}

void PastPapersNotifier::dropHiddenTypeFilter() {
  const std::optional<Subject>& subject = ref_->read(currentSubjectProvider)->subject();
  auto type = ref_->read(selectedPaperTypeFilterProvider);
  const PaperTypeFilter offered = offeredPaperTypeFilter(type->state(), subject && isAdvancedSubjectName(subject->name));
  if (offered != type->state()) type->set(offered);
}

void PastPapersNotifier::setState(State state) {
  state_ = std::move(state);
  emit changed();
}

QCoro::Task<> PastPapersNotifier::loadPapers(bool forceReload) {
  auto alive = guardOf(this);
  if (!mounted()) co_return;
  // Each call takes its own number, even one that ends without a fetch, which makes the replies of
  // earlier calls stale. If subject A loads as request 4 and subject B as 5, A's late reply finds
  // 5 and is dropped.
  const int request = ++requestCounter_;
  const std::optional<Subject> subject = ref_->read(currentSubjectProvider)->subject();
  if (!subject) {
    allPapers_.clear();
    setState(State::data({}));
    co_return;
  }
  if (allPapers_.empty() || forceReload) {
    allPapers_.clear();
    setState(State::loading());
    // Carried out of the catch so that one check covers both outcomes: a late error must not
    // replace a newer load's result either.
    std::exception_ptr failure;
    PastPaperList available;
    try {
      auto fetching = fetchAvailablePapers(subject->id);
      available = co_await fetching;
    } catch (...) {
      failure = std::current_exception();
    }
    // A load that is no longer the newest, or that outlived its notifier, leaves no trace.
    if (!alive || !mounted() || request != requestCounter_) co_return;
    if (failure) {
      setState(State::error(failure));
      co_return;
    }
    allPapers_ = std::move(available);
    // applyFilters leaves at once while the state is loading, so the state has to hold data before
    // the call.
    state_ = State::data(allPapers_);  // published filtered, once, by applyFilters
  }
  applyFilters();
}

QCoro::Task<PastPaperList> PastPapersNotifier::fetchAvailablePapers(QString subjectId) {
  // ref_ is a member and may be read after a wait only once these checks pass. The empty list
  // returned otherwise is not shown, as loadPapers makes the same checks.
  auto alive = guardOf(this);
  auto service = ref_->read(pastPapersServiceProvider);
  auto listing = service->listedPapers(subjectId);
  PastPaperList listed = co_await listing;
  if (!alive || !mounted()) co_return {};
  auto paperService = state::awaitFuture(ref_->container(), testPaperServiceProvider);
  auto papers = co_await paperService;
  if (!alive || !mounted()) co_return {};
  auto resolving = resolveLocallyAvailablePapers(subjectId, std::move(listed), papers);
  PastPaperList resolved = co_await resolving;
  co_return resolved;
}

QCoro::Task<> PastPapersNotifier::refresh() {
  auto loading = loadPapers(true);
  co_await loading;
}

void PastPapersNotifier::applyFilters() {
  // Publishing now would cover the loading or error state with a list. A filter chosen during a
  // load is not lost: it is read when the load ends.
  if (!mounted() || state_.isLoading() || state_.hasError()) return;
  auto randomYear = ref_->read(selectedRandomPaperYearProvider);
  const ResolvedPastPaperFilters resolved =
      resolvePastPaperFilters(allPapers_, randomYear->state(), ref_->read(selectedPaperTypeFilterProvider)->state(),
                              ref_->read(selectedPaperYearFilterProvider)->state());
  // Written back so that the next pass finds the same year and keeps it. The notifier does not
  // listen to this provider, so the write does not lead back here.
  randomYear->set(resolved.randomYear);
  setState(State::data(resolved.papers));
}

QCoro::Task<> PastPapersNotifier::rerollRandomYear() {
  if (!mounted() || allPapers_.empty()) co_return;
  auto randomYear = ref_->read(selectedRandomPaperYearProvider);
  // Drawn among the papers of the chosen type, the same set resolvePastPaperFilters checks the
  // year against; a year found only in another type would be replaced there.
  const PastPaperList typed = applyPaperTypeFilter(allPapers_, ref_->read(selectedPaperTypeFilterProvider)->state());
  randomYear->set(pickRandomYear(typed, randomYear->state()));
  applyFilters();
}

void PastPapersNotifier::onUserChanged(std::optional<QString> previousUserId, std::optional<QString> nextUserId) {
  const bool otherUser = previousUserId != nextUserId;
  // A change from no user to a user reloads in whatever state the list is. A notice about the same
  // user reloads only over an error, and one that finds still no user does nothing.
  const bool sameUserAfterFailure = !otherUser && nextUserId && state_.hasError();
  if (otherUser || sameUserAfterFailure) launch(loadPapers(true), QStringLiteral("切换用户后加载真题"));
}

const state::NotifierProvider<PastPapersNotifier> pastPapersProvider(
    [](state::Ref& ref) { return std::make_shared<PastPapersNotifier>(ref.shared()); },
    QStringLiteral("pastPapersProvider"));

const state::NotifierProvider<state::StateHolder<PaperTypeFilter>> selectedPaperTypeFilterProvider(
    [](state::Ref&) { return std::make_shared<state::StateHolder<PaperTypeFilter>>(PaperTypeFilter::all); },
    QStringLiteral("selectedPaperTypeFilterProvider"));

const state::NotifierProvider<state::StateHolder<PaperYearFilter>> selectedPaperYearFilterProvider(
    [](state::Ref&) { return std::make_shared<state::StateHolder<PaperYearFilter>>(PaperYearFilter::all); },
    QStringLiteral("selectedPaperYearFilterProvider"));

// Empty until a year is drawn, and emptied again by applyFilters under the other year filters.
const state::NotifierProvider<state::StateHolder<std::optional<int>>> selectedRandomPaperYearProvider(
    [](state::Ref&) { return std::make_shared<state::StateHolder<std::optional<int>>>(std::nullopt); },
    QStringLiteral("selectedRandomPaperYearProvider"));

const state::Provider<bool> isAdvancedSubjectProvider(
    [](state::Ref& ref) {
      const std::optional<Subject>& subject = ref.watch(currentSubjectProvider)->subject();
      // No subject counts as not advanced.
      return subject.has_value() && isAdvancedSubjectName(subject->name);
    },
    QStringLiteral("isAdvancedSubjectProvider"));

}  // namespace pellbrook
