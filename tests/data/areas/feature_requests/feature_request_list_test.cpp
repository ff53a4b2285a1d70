/*
 * Checks the feature request list notifier, read from the fixture's container, against a server
 * that pages through the fixture's requests and takes votes. refresh, loadMore and retry only
 * start a load, so a test calls settle before it looks at the outcome. A vote returns a task that
 * yields nothing on success and the error otherwise. Failures and delays are set on the fixture
 * before the call they are meant for.
 */
#include "data/areas/feature_requests/feature_request_providers.h"

#include <gtest/gtest.h>

#include "data/session/user_data_owner_provider.h"
#include "support/feature_request_fixture.h"
#include "support/wait.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

using Display = FeatureRequestListNotifier::VoteDisplay;

class FeatureRequestListTest : public test::FeatureRequestFixture {
 protected:
  // Reads the provider anew on each call, so that after an invalidation or a change of user the
  // tests see the current notifier and not the old one.
  std::shared_ptr<FeatureRequestListNotifier> list() { return container->read(featureRequestListProvider); }
  // A timeout fails the test but returns only from this helper; the lines after the call still
  // run.
  void settle() {
    ASSERT_TRUE(test::waitUntil([&] { return !list()->state().isLoading; }));
  }
  void refreshAndSettle() {
    list()->refresh();
    settle();
  }
  // Reads the container directly because list() is not const.
  QStringList ids() const {
    QStringList out;
    for (const FeatureRequest& r : container->read(featureRequestListProvider)->state().items) out << r.id;
    return out;
  }
  // What the server was asked for: "page:sort" each.
  QStringList asked() const {
    QStringList out;
    for (const auto& r : server->requests(kList)) {
      out << QString::number(r.body.value("PageIndex", 0)) + ":" + QString::fromStdString(r.body.value("SortBy", ""));
    }
    return out;
  }
  // The reference points into the notifier's state, so use it at once and don't keep it across an
  // update. An unknown id throws, as there is no row to return.
  const FeatureRequest& row(const QString& id) {
    for (const FeatureRequest& r : list()->state().items) {
      if (r.id == id) return r;
    }
    throw std::logic_error("no such row");
  }
};

// The number of requests on the server and of further loads, followed by the state expected after
// them.
struct PagingCase {
  int total;
  int loadMores;
  int shown;
  bool hasMore;
  int nextPage;
  int pagesAsked;
};

// A page of exactly twenty says that more may follow. With 45 requests the pages hold 20, 20 and
// 5, so three are asked for, the short one ends the list and nextPage is 4.
TEST_F(FeatureRequestListTest, PagesOfTwentyUntilAShortOrEmptyPage) {
  const std::vector<PagingCase> cases{
      {5, 0, 5, false, 2, 1},    // short first page: no more
      {5, 2, 5, false, 2, 1},    // and a load-more then asks nothing
      {20, 0, 20, true, 2, 1},   // exactly twenty: another may follow
      {20, 1, 20, false, 3, 2},  // the empty next page still advances the page
      {25, 1, 25, false, 3, 2},
      {45, 2, 45, false, 4, 3},
      {0, 0, 0, false, 2, 1},
  };
  for (const PagingCase& c : cases) {
    // Drops the notifier of the previous row, so that its items and page number don't leak into
    // this one.
    container->invalidate(featureRequestListProvider);
    server->clearRequests();
    seed(c.total);
    refreshAndSettle();
    for (int i = 0; i < c.loadMores; ++i) {
      list()->loadMore();
      settle();
    }
    const auto& s = list()->state();
    EXPECT_EQ(static_cast<int>(s.items.size()), c.shown) << c.total << "/" << c.loadMores;
    EXPECT_EQ(s.hasMore, c.hasMore) << c.total << "/" << c.loadMores;
    EXPECT_EQ(s.nextPage, c.nextPage) << c.total << "/" << c.loadMores;
    EXPECT_EQ(server->requestCount(kList), c.pagesAsked) << c.total << "/" << c.loadMores;
    EXPECT_FALSE(s.error.has_value());
    if (c.total > 0) {
      EXPECT_EQ(ids().front(), QStringLiteral("r1"));
    }
  }
  // Each row clears the log, so this sees only the requests of the last row, the empty list.
  EXPECT_TRUE(asked().contains(QStringLiteral("1:default")));
  EXPECT_TRUE(server->requests(kList).front().body.at("Status").is_null());
}

TEST_F(FeatureRequestListTest, AFailedFurtherPageKeepsThePagesAndWaitsForRetry) {
  seed(30);
  refreshAndSettle();
  failingPages = {2};
  list()->loadMore();
  settle();
  // A copy, which stays the same while the notifier moves on; it is taken again after the retry.
  auto s = list()->state();
  EXPECT_EQ(s.items.size(), 20u);
  ASSERT_TRUE(s.error.has_value());
  EXPECT_EQ(friendlyErrorMessage(*s.error), QStringLiteral("服务繁忙"));
  EXPECT_TRUE(s.moreFailed);
  EXPECT_FALSE(s.firstPageFailed());
  EXPECT_EQ(s.nextPage, 2);

  // Scrolling on does not hammer the server; the footer's retry does ask.
  list()->loadMore();
  // Still 2, for page 1 and the failed page 2: after a failure loadMore does nothing, and only
  // retry asks for page 2 again.
  EXPECT_EQ(server->requestCount(kList), 2);
  failingPages.clear();
  list()->retry();
  settle();
  s = list()->state();
  EXPECT_EQ(s.items.size(), 30u);
  EXPECT_FALSE(s.error.has_value());
  EXPECT_EQ(s.nextPage, 3);
}

// Covers both kinds of first page failure. With nothing loaded yet, loadedOnce stays false; after
// a good load, a failed refresh sets the error but leaves the 20 items and nextPage as they were.
TEST_F(FeatureRequestListTest, AFailedFirstPageIsThePagesErrorAndKeepsWhatWasLoaded) {
  seed(25);
  failingPages = {1};
  refreshAndSettle();
  EXPECT_TRUE(list()->state().firstPageFailed());
  EXPECT_FALSE(list()->state().loadedOnce);

  failingPages.clear();
  list()->retry();
  settle();
  EXPECT_EQ(ids().size(), 20);
  failingPages = {1};
  refreshAndSettle();
  EXPECT_TRUE(list()->state().firstPageFailed());
  EXPECT_EQ(ids().size(), 20);  // kept for when it works again
  EXPECT_EQ(list()->state().nextPage, 2);
  failingPages.clear();
  refreshAndSettle();
  EXPECT_FALSE(list()->state().error.has_value());
}

// Two refreshes arrive while page 2 is on its way. They merge into one that runs afterwards and
// reads the sort when it starts, so "hot" is never asked for.
TEST_F(FeatureRequestListTest, ARefreshDuringALoadRunsAfterItWithTheLastSortChosen) {
  seed(25);
  refreshAndSettle();
  listDelays = {400};  // the load-more takes a while
  list()->loadMore();
  ASSERT_TRUE(list()->state().isLoading);
  auto sort = container->read(featureRequestSortProvider);
  sort->set(QStringLiteral("hot"));
  list()->refresh();
  sort->set(QStringLiteral("new"));
  list()->refresh();
  EXPECT_TRUE(list()->state().isLoading);
  // Works only if isLoading stays true from the end of the old load to the start of the waiting
  // refresh; otherwise settle would return in between.
  settle();
  // The stale page 2 never showed; one refresh ran, in the last order.
  EXPECT_EQ(asked(), (QStringList{"1:default", "2:default", "1:new"}));
  EXPECT_EQ(ids().size(), 20);
  EXPECT_EQ(ids().front(), QStringLiteral("r25"));
  EXPECT_EQ(list()->state().nextPage, 2);
  EXPECT_TRUE(list()->state().hasMore);
}

// The vote is cast while page 2 is delayed. When the page arrives it must add its five rows
// without undoing the vote on r1 or counting it twice.
TEST_F(FeatureRequestListTest, AVoteGivenWhileAPageLoadsSurvivesIt) {
  seed(25);
  refreshAndSettle();
  listDelays = {300};
  list()->loadMore();
  auto voting = list()->toggleVote(QStringLiteral("r1"), Display::atOnce);
  EXPECT_TRUE(row("r1").voted());
  EXPECT_EQ(row("r1").voteCount, 1);
  EXPECT_EQ(test::waitFor(std::move(voting)), std::nullopt);
  settle();
  EXPECT_EQ(ids().size(), 25);
  EXPECT_TRUE(row("r1").voted());
  EXPECT_EQ(row("r1").voteCount, 1);
}

// Outcome of two quick votes on a request that starts without a vote and with a count of 5.
struct TwoVotesCase {
  const char* name;
  std::deque<bool> failures;  // per vote: refused
  bool shownVoted;            // after both
  qint64 shownCount;
  bool firstFails;
  bool secondFails;
};

// Each press flips the vote, so the row shows 6 and then 5 before any answer. If the first is
// refused, the server is still at 5 without a vote when the second arrives, which then sets the
// vote: 6. If the second is refused, the first stands, also 6.
TEST_F(FeatureRequestListTest, VotesOnOneRequestGoOneAtATimeAndAFailureTakesBackOnlyItsOwn) {
  const std::vector<TwoVotesCase> cases{
      {"first refused", {true, false}, true, 6, true, false},
      {"second refused", {false, true}, true, 6, false, true},
      {"both refused", {true, true}, false, 5, true, true},
      {"both taken", {false, false}, false, 5, false, false},
  };
  for (const TwoVotesCase& c : cases) {
    container->invalidate(featureRequestListProvider);
    requests = {record("r1", 5), record("r2", 9, true)};
    refreshAndSettle();
    voteFailures = c.failures;
    voteDelayMs = 150;
    server->clearRequests();
    bool firstAnswered = false;
    bool secondWaitedForFirst = false;
    // The counter is shared so that copies of the handler count together. On the second request it
    // notes whether the caller already had the first outcome, which proves that the votes don't
    // overlap.
    server->on("POST", kVote, [&, inner = std::make_shared<int>(0)](const test::RecordedRequest& r) {
      if (++*inner == 2) secondWaitedForFirst = firstAnswered;
      // One entry is used up per request, so the row must list as many entries as votes are sent.
      const bool fail = voteFailures.front();
      voteFailures.pop_front();
      if (fail) return test::ScriptedReply::refuse(QStringLiteral("投票太频繁")).delayed(voteDelayMs);
      Json* found = find(QString::fromStdString(r.body.value("RequestId", std::string())));
      // An absent or null hasVoted counts as not voted.
      const bool voted = !(*found)["hasVoted"].is_boolean() || !(*found)["hasVoted"].get<bool>();
      (*found)["hasVoted"] = voted;
      (*found)["voteCount"] = (*found)["voteCount"].get<qint64>() + (voted ? 1 : -1);
      return test::ScriptedReply::ok().delayed(voteDelayMs);
    });

    // Named: the coroutine keeps using the lambda's captures while it waits.
    auto firstVote = [&]() -> QCoro::Task<std::optional<QString>> {
      auto vote = list()->toggleVote(QStringLiteral("r1"), Display::atOnce);
      auto outcome = co_await std::move(vote);
      firstAnswered = true;
      co_return outcome;
    };
    // The task runs up to its first wait right away, so the row already shows the vote on the next
    // line.
    auto first = firstVote();
    EXPECT_TRUE(row("r1").voted()) << c.name;
    EXPECT_EQ(row("r1").voteCount, 6) << c.name;
    auto second = list()->toggleVote(QStringLiteral("r1"), Display::atOnce);
    EXPECT_FALSE(row("r1").voted()) << c.name;
    EXPECT_EQ(row("r1").voteCount, 5) << c.name;

    const auto firstOutcome = test::waitFor(std::move(first));
    const auto secondOutcome = test::waitFor(std::move(second));
    EXPECT_EQ(firstOutcome.has_value(), c.firstFails) << c.name;
    EXPECT_EQ(secondOutcome.has_value(), c.secondFails) << c.name;
    if (firstOutcome) {
      EXPECT_EQ(friendlyErrorMessage(*firstOutcome), QStringLiteral("投票太频繁"));
    }
    EXPECT_TRUE(secondWaitedForFirst) << c.name;
    EXPECT_EQ(row("r1").voted(), c.shownVoted) << c.name;
    EXPECT_EQ(row("r1").voteCount, c.shownCount) << c.name;
    // What is shown is what the server has; the other request is untouched.
    const Json& onServer = *find(QStringLiteral("r1"));
    EXPECT_EQ(onServer["voteCount"].get<qint64>(), c.shownCount) << c.name;
    EXPECT_TRUE(row("r2").voted());
    EXPECT_EQ(row("r2").voteCount, 9);
  }
}

// With whenDone the row keeps its old state while the vote is under way and goes from 2 to 3 after
// the server's answer.
TEST_F(FeatureRequestListTest, AVoteShownWhenDoneChangesTheRowOnlyOnceTheServerHasIt) {
  requests = {record("r1", 2, false)};
  refreshAndSettle();
  voteDelayMs = 100;
  auto vote = list()->toggleVote(QStringLiteral("r1"), Display::whenDone);
  EXPECT_FALSE(row("r1").voted());
  EXPECT_EQ(test::waitFor(std::move(vote)), std::nullopt);
  EXPECT_TRUE(row("r1").voted());
  EXPECT_EQ(row("r1").voteCount, 3);

  // A request the wall has not loaded is voted on all the same.
  requests.push_back(record("x9", 0));
  auto elsewhere = list()->toggleVote(QStringLiteral("x9"), Display::whenDone);
  EXPECT_EQ(test::waitFor(std::move(elsewhere)), std::nullopt);
  EXPECT_EQ((*find(QStringLiteral("x9")))["voteCount"].get<qint64>(), 1);
}

TEST_F(FeatureRequestListTest, AnotherUserGetsAListOfTheirOwn) {
  seed(3);
  refreshAndSettle();
  // Holding the old notifier keeps it alive, so its address can't be reused and the pointer
  // comparison is meaningful.
  auto before = list();
  container->read(userDataOwnerProvider)->setUserId(QStringLiteral("u2"));
  EXPECT_NE(list().get(), before.get());
  EXPECT_TRUE(list()->state().items.empty());
  EXPECT_FALSE(list()->state().loadedOnce);
}

}  // namespace
}  // namespace pellbrook
