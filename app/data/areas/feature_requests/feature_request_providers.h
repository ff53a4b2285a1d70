#pragma once

#include <QHash>
#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/async/one_shot.h"
#include "core/state/provider.h"
#include "core/state/state_holder.h"
#include "data/areas/feature_requests/feature_request_records.h"
#include "data/areas/paging/paged_list.h"

namespace pellbrook {

class FeatureRequestService;

// The wall's list: the pages of requests in the chosen order (read from
// `sortBy` at each first-page load), and the user's votes. Votes on one
// request go out one at a time, in the order they were given; a vote shown
// at once (the wall's) changes the rows before it is sent, and a failed one
// takes back only its own change.
class FeatureRequestListNotifier : public PagedList<FeatureRequest> {
 public:
  // How a vote is shown: at once on the rows, or only once the server has it.
  enum class VoteDisplay { atOnce, whenDone };

  FeatureRequestListNotifier(std::shared_ptr<FeatureRequestService> service,
                             std::shared_ptr<state::StateHolder<QString>> sortBy);
  ~FeatureRequestListNotifier() override;

  // Toggles the user's vote on `requestId`; gives none when the server took
  // it, else the failure's text.
  QCoro::Task<std::optional<QString>> toggleVote(QString requestId, VoteDisplay display);

 protected:
  void pageArrived(std::vector<FeatureRequest>& items) override;

 private:
  struct PendingVote {
    VoteDisplay display;
    OneShot<std::optional<QString>> done;
  };
  // The votes of one request not yet answered, and what the server has.
  struct VoteLine {
    std::optional<bool> serverVoted;  // none: the request is not in the list
    qint64 serverCount = 0;
    std::deque<PendingVote> pending;
  };

  QCoro::Task<> sendVotes(QString requestId);
  // The rows of `requestId` show the server's vote with the at-once votes on top.
  void showVotes(const QString& requestId);
  bool applyShownVote(FeatureRequest& request) const;

  std::shared_ptr<FeatureRequestService> service_;
  std::shared_ptr<state::StateHolder<QString>> sortBy_;
  QHash<QString, VoteLine> votes_;
};

// The wall's order ("default", "hot" or "new"); it outlives the wall.
extern const state::NotifierProvider<state::StateHolder<QString>> featureRequestSortProvider;
// The wall's list, kept while the container lives; it belongs to the
// signed-in user (`hasVoted` is theirs).
extern const state::NotifierProvider<FeatureRequestListNotifier> featureRequestListProvider;
// One request and its comments, fetched again for another user; released
// when no page watches them.
extern const state::FutureProviderFamily<FeatureRequest, QString> featureRequestDetailProvider;
extern const state::FutureProviderFamily<std::vector<FeatureRequestComment>, QString> featureRequestCommentsProvider;

}  // namespace pellbrook
