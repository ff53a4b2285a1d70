/*
 * Keeps the paged list of requests and lays the user's unanswered votes over its rows. toggleVote
 * queues a vote in the request's VoteLine and waits; one sendVotes loop per line sends the queue
 * front to back and completes each vote with its outcome. What the rows show is worked out again
 * from the server's last known vote and count plus the at-once votes still queued, so a failed
 * vote needs no undo step. The providers at the end tie the list, the detail and the comments to
 * the signed-in user.
 */
#include "data/areas/feature_requests/feature_request_providers.h"

#include <QPointer>

#include "core/async/holding.h"
#include "data/areas/feature_requests/feature_request_api_service.h"
#include "data/areas/feature_requests/feature_request_service.h"
#include "data/session/user_data_owner_provider.h"

namespace pellbrook {
namespace {

// The vote and count after one toggle of `voted`.
void toggle(bool& voted, qint64& count) {
  voted = !voted;
  // Reads the flag after the flip: not voted with 4 becomes voted with 5, and a second toggle
  // gives 4 again.
  count += voted ? 1 : -1;
}

}  // namespace

// The page loader captures its own copies of both pointers. The base is initialised before the
// members, so the copies are made before the parameters are moved from.
FeatureRequestListNotifier::FeatureRequestListNotifier(std::shared_ptr<FeatureRequestService> service,
                                                       std::shared_ptr<state::StateHolder<QString>> sortBy)
    : PagedList<FeatureRequest>(
          [service, sortBy](int page) { return service->list(page, sortBy->state()); },
          PageRule{.firstPage = 1, .pageSize = FeatureRequestApiService::kPageSize}),
      service_(std::move(service)),
      sortBy_(std::move(sortBy)) {}

FeatureRequestListNotifier::~FeatureRequestListNotifier() {
  // Whoever waits for a vote hears that it was not seen through.
  for (VoteLine& line : votes_) {
    for (PendingVote& vote : line.pending) vote.done.complete(QStringLiteral("操作已取消"));
  }
}

QCoro::Task<std::optional<QString>> FeatureRequestListNotifier::toggleVote(QString requestId, VoteDisplay display) {
  // Must be asked before the next line, because operator[] inserts the missing line.
  const bool first = !votes_.contains(requestId);
  VoteLine& line = votes_[requestId];
  // The baseline is taken only when the line starts. Later the rows may already show queued votes:
  // with a server count of 4 and one at-once vote they show 5, and starting from 5 would count
  // that vote twice.
  if (first) {
    for (const FeatureRequest& request : state().items) {
      if (request.id != requestId) continue;
      line.serverVoted = request.voted();
      line.serverCount = request.voteCount;
      break;
    }
  }
  PendingVote vote{display, {}};
  // Kept in this coroutine's frame, so nothing after the wait reads the notifier, which may be
  // destroyed by then.
  const auto done = vote.done;
  line.pending.push_back(std::move(vote));
  if (display == VoteDisplay::atOnce) showVotes(requestId);
  // A vote stays at the front of the queue while it is being sent, so a size of 1 means that no
  // sender is running for this request. Later votes are picked up by the running loop.
  if (line.pending.size() == 1) launch(sendVotes(requestId), QStringLiteral("需求投票"));
  auto wait = done.wait(std::chrono::milliseconds(-1));
  const std::optional<std::optional<QString>> outcome = co_await wait;
  co_return outcome.value_or(std::nullopt);
}

QCoro::Task<> FeatureRequestListNotifier::sendVotes(QString requestId) {
  QPointer<PagedListBase> alive(this);
  while (true) {
    std::optional<QString> failure;
    try {
      auto sending = service_->vote(requestId);
      co_await sending;
    } catch (...) {
      failure = errorText(std::current_exception());
    }
    // The notifier may have gone while the call was out. Its destructor has then answered the
    // queued votes, and no member may be touched.
    if (!alive) co_return;
    // Looked up again after the await: votes on other requests may have inserted into the hash
    // meanwhile, which can invalidate an earlier reference.
    VoteLine& line = votes_[requestId];
    PendingVote vote = std::move(line.pending.front());
    line.pending.pop_front();
    // Only a success moves the baseline. After a failure it stays, and since the vote has left the
    // queue, its change drops out of what the rows show.
    if (!failure && line.serverVoted) {
      bool voted = *line.serverVoted;
      toggle(voted, line.serverCount);
      line.serverVoted = voted;
    }
    // Has to come before the line is removed, as applyShownVote changes nothing without it.
    showVotes(requestId);
    const bool more = !line.pending.empty();
    // Removed before the waiter hears the outcome, so a vote given in response starts a new line
    // with its own sender.
    if (!more) votes_.remove(requestId);
    vote.done.complete(failure);
    if (!more) co_return;
  }
}

// Replays the queue on the server's values and tells whether the row changed. With the server at
// not voted and 4, one at-once vote shows voted and 5, and a second shows 4 again; a whenDone vote
// is skipped until it is answered.
bool FeatureRequestListNotifier::applyShownVote(FeatureRequest& request) const {
  const auto line = votes_.constFind(request.id);
  if (line == votes_.constEnd() || !line->serverVoted) return false;
  bool voted = *line->serverVoted;
  qint64 count = line->serverCount;
  for (const PendingVote& vote : line->pending) {
    if (vote.display == VoteDisplay::atOnce) toggle(voted, count);
  }
  // `hasVoted` is tested for a value as well, so a row holding none gets an explicit false even
  // though voted() already agrees.
  if (request.voted() == voted && request.hasVoted && request.voteCount == count) return false;
  request.hasVoted = voted;
  request.voteCount = count;
  return true;
}

void FeatureRequestListNotifier::showVotes(const QString& requestId) {
  updateItems([&](FeatureRequest& request) { return request.id == requestId && applyShownVote(request); });
}

// A page loaded while votes are waiting gets the line's vote and count, so a reload does not wipe
// an at-once vote from the rows.
void FeatureRequestListNotifier::pageArrived(std::vector<FeatureRequest>& items) {
  for (FeatureRequest& request : items) applyShownVote(request);
}

const state::NotifierProvider<state::StateHolder<QString>> featureRequestSortProvider(
    [](state::Ref&) {
      return std::make_shared<state::StateHolder<QString>>(QString::fromLatin1(feature_request_sort::kDefault));
    },
    QStringLiteral("featureRequestSortProvider"));

const state::NotifierProvider<FeatureRequestListNotifier> featureRequestListProvider(
    [](state::Ref& ref) {
      belongsToSignedInUser(ref);
      // The sort holder is read, not watched: a new order leaves this notifier and its queued
      // votes in place, and the loader asks for the order when it fetches.
      return std::make_shared<FeatureRequestListNotifier>(ref.watch(featureRequestServiceProvider),
                                                          ref.read(featureRequestSortProvider));
    },
    QStringLiteral("featureRequestListProvider"));

const state::FutureProviderFamily<FeatureRequest, QString> featureRequestDetailProvider(
    [](state::Ref& ref, const QString& requestId) {
      belongsToSignedInUser(ref);
      auto service = ref.read(featureRequestServiceProvider);
      return holding(service, service->detail(requestId));
    },
    QStringLiteral("featureRequestDetailProvider"), /*autoDispose=*/true);

const state::FutureProviderFamily<std::vector<FeatureRequestComment>, QString> featureRequestCommentsProvider(
    [](state::Ref& ref, const QString& requestId) {
      belongsToSignedInUser(ref);
      auto service = ref.read(featureRequestServiceProvider);
      return holding(service, service->comments(requestId));
    },
    QStringLiteral("featureRequestCommentsProvider"), /*autoDispose=*/true);

}  // namespace pellbrook
