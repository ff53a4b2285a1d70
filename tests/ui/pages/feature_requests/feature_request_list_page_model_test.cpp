/*
 * Checks the list of feature requests: loading on entry, sorting, paging, voting and refreshing.
 * The route starts the first load when the page enters and triggers a refresh when it enters
 * again. Two states describe the result: status selects the empty, error or list view, while
 * footer tells how the loading of pages stands. Unlike on the detail page, a vote changes its card
 * at once and is taken back if the server refuses. The tests steer the scripted server with
 * delays, failing pages and refused votes.
 */
#include "ui/pages/feature_requests/feature_request_list_page_model.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "data/areas/feature_requests/feature_request_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "support/feature_request_fixture.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_transition.h"
#include "ui/pages/feature_requests/feature_request_detail_page_model.h"
#include "ui/pages/feature_requests/feature_request_rows.h"

namespace pellbrook {
namespace {

class WallPageTest : public test::FeatureRequestFixture {
 protected:
  // The wall as its route shows it: in once its transition ends.
  std::unique_ptr<FeatureRequestListPageModel> openWall() {
    auto vm = std::make_unique<FeatureRequestListPageModel>(container, &router);
    vm->setRoute(&route);
    QObject::connect(vm.get(), &PageModel::message, vm.get(),
                     [this](const QString& text, PageModel::MessageKind) { messages << text; });
    return vm;
  }
  // Before the load starts the footer is not "loading" either, so the request count is checked
  // too; otherwise the wait could end before anything was asked. A failed ASSERT here leaves only
  // this function, and the calling test continues.
  void enter(FeatureRequestListPageModel& vm) {
    route.markEntered();
    ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kList) > 0 && vm.footer() != "loading"; }));
  }
  // An unknown id gives an empty map, which reads as not voted with a count of 0.
  static QVariantMap row(const FeatureRequestListPageModel& vm, const QString& id) {
    for (const QVariant& r : vm.rows()) {
      if (r.toMap().value("id").toString() == id) return r.toMap();
    }
    return {};
  }

  AppRouter router{buildRouteTable()};
  RouteLifecycle route;
  QStringList messages;
};

TEST(FeatureRequestRowsTest, TagsSplitAtEveryCommaAsTheyAre) {
  // Pieces are neither trimmed nor dropped when empty, so "," gives two empty chips. An empty text
  // is the exception: it gives no chip, where a plain split would give one empty piece.
  const std::vector<std::pair<QString, QStringList>> cases{
      {"界面,优化", {"界面", "优化"}},
      {"界面, 优化", {"界面", " 优化"}},
      {"a,,b", {"a", "", "b"}},
      {",", {"", ""}},
      {"单个", {"单个"}},
      {"", {}},
  };
  for (const auto& [tags, chips] : cases) EXPECT_EQ(featureRequestTagChips(tags), chips) << tags.toStdString();
}

TEST_F(WallPageTest, NothingLoadsBeforeThePageIsInThenTheFirstPageShows) {
  seed(25);
  // Holds the first reply for 300 ms, long enough to see the loading footer.
  listDelays = {300};
  auto vm = openWall();
  QTest::qWait(50);
  EXPECT_EQ(server->requestCount(kList), 0);
  EXPECT_EQ(vm->status(), QStringLiteral("empty"));  // "暂无需求" until the load starts

  route.markEntered();
  ASSERT_TRUE(test::waitUntil([&] { return vm->footer() == "loading"; }));
  EXPECT_EQ(vm->status(), QStringLiteral("ready"));  // the list, its footer "加载中..."
  // A page holds 20 rows. Of the 25 seeded, the first page is full, so the end is not yet known
  // and the footer stays blank.
  ASSERT_TRUE(test::waitUntil([&] { return vm->rows().size() == 20; }));
  EXPECT_EQ(vm->footer(), QString());  // more may follow
  const QVariantMap first = vm->rows().front().toMap();
  EXPECT_EQ(first.value("statusLabel").toString(), QStringLiteral("待处理"));
  EXPECT_EQ(first.value("dateText").toString(), QStringLiteral("2024-05-01"));
  EXPECT_EQ(first.value("tags").toStringList(), (QStringList{"界面", "优化"}));
}

TEST_F(WallPageTest, NoRequestsAtAllIsTheEmptyState) {
  auto vm = openWall();
  enter(*vm);
  EXPECT_EQ(vm->status(), QStringLiteral("empty"));
  // An empty first page already settles that nothing follows.
  EXPECT_EQ(vm->footer(), QStringLiteral("end"));
  // A tap on a chip refreshes even then.
  seed(2);
  vm->chooseSort(QStringLiteral("default"));
  ASSERT_TRUE(test::waitUntil([&] { return vm->rows().size() == 2; }));
  EXPECT_EQ(vm->status(), QStringLiteral("ready"));
}

TEST_F(WallPageTest, EveryChipTapRefreshesInItsOrderTheHighlightedOneToo) {
  seed(25);
  auto vm = openWall();
  enter(*vm);
  // Sorting by "hot" and by "default" both put r1 first here, so the SortBy value in the request
  // is what tells them apart. The repeated "hot" checks that a chip already selected still asks
  // again.
  const std::vector<std::pair<QString, QString>> taps{
      {"hot", "r1"}, {"hot", "r1"}, {"new", "r25"}, {"default", "r1"}};
  int asked = server->requestCount(kList);
  for (const auto& [key, firstId] : taps) {
    vm->chooseSort(key);
    EXPECT_EQ(vm->sortBy(), key);
    // Expects exactly one more request per tap, and waits for the footer so that the rows belong
    // to the new order.
    ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kList) == asked + 1 && vm->footer() != "loading"; }));
    ++asked;
    EXPECT_EQ(server->requests(kList).back().body.value("SortBy", ""), key.toStdString());
    EXPECT_EQ(vm->rows().front().toMap().value("id").toString(), firstId) << key.toStdString();
  }
  EXPECT_EQ(FeatureRequestListPageModel::sortChoices().size(), 3);
}

TEST_F(WallPageTest, ScrollingNearTheEndLoadsTheNextPageAndTheFooterSaysWhereItStands) {
  seed(25);
  auto vm = openWall();
  enter(*vm);
  // The next page is asked for from 90 percent of the scroll range: 89 of 100 does nothing, 90 of
  // 100 loads the remaining 5 rows. With fewer than 20 rows that page is the last.
  vm->scrolled(89, 100);
  QTest::qWait(30);
  EXPECT_EQ(server->requestCount(kList), 1);
  vm->scrolled(90, 100);
  ASSERT_TRUE(test::waitUntil([&] { return vm->rows().size() == 25; }));
  EXPECT_EQ(vm->footer(), QStringLiteral("end"));  // "没有更多了"
}

TEST_F(WallPageTest, AFailedFurtherPageShowsInTheFooterWithRetryAndTheRowsStay) {
  seed(25);
  auto vm = openWall();
  enter(*vm);
  // Set after the first page has arrived, so only the further page fails. That error belongs to
  // the footer, and status stays "ready".
  failingPages = {2};
  vm->scrolled(100, 100);
  ASSERT_TRUE(test::waitUntil([&] { return vm->footer() == "failed"; }));
  EXPECT_EQ(vm->status(), QStringLiteral("ready"));
  EXPECT_EQ(vm->rows().size(), 20);
  EXPECT_EQ(vm->moreErrorText(), QStringLiteral("服务繁忙"));

  failingPages.clear();
  // Asks for the failed page again and appends it to the 20 rows kept, which makes 25.
  vm->retryMore();
  ASSERT_TRUE(test::waitUntil([&] { return vm->rows().size() == 25; }));
  EXPECT_EQ(vm->footer(), QStringLiteral("end"));
}

TEST_F(WallPageTest, AFailedFirstPageIsTheErrorViewAndItsRetryBringsTheListBack) {
  seed(5);
  // With no rows to keep, the failure takes over the whole view instead of the footer.
  failingPages = {1};
  auto vm = openWall();
  enter(*vm);
  EXPECT_EQ(vm->status(), QStringLiteral("error"));
  EXPECT_TRUE(vm->errorText().contains(QStringLiteral("服务繁忙")));
  failingPages.clear();
  vm->retry();
  ASSERT_TRUE(test::waitUntil([&] { return vm->status() == "ready" && vm->rows().size() == 5; }));
}

TEST_F(WallPageTest, AVoteShowsAtOnceAndAFailedOneIsTakenBackWithItsMessage) {
  requests = {record("r1", 4), record("r2", 7, true)};
  auto vm = openWall();
  enter(*vm);
  // What the card shows right after the tap, and what it shows once the server has answered.
  struct Case {
    const char* id;
    bool refused;
    bool votedAtOnce;
    qint64 countAtOnce;
    bool votedAfter;
    qint64 countAfter;
    const char* message;
  };
  // The first two rows act on the same request in turn: 4 votes become 5, then 4 again. For r2 the
  // withdrawal shows 6 at once, and the refusal restores 7 and the voted mark.
  const std::vector<Case> cases{
      {"r1", false, true, 5, true, 5, "操作成功"},        // null counts as no: a new vote
      {"r1", false, false, 4, false, 4, "操作成功"},      // a second tap withdraws it
      {"r2", true, false, 6, true, 7, "操作失败: 投票太频繁"},
  };
  for (const Case& c : cases) {
    messages.clear();
    // Without the delay the reply could arrive before the immediate state is read.
    voteDelayMs = 100;
    voteFailures = {c.refused};
    vm->vote(QString::fromLatin1(c.id));
    EXPECT_EQ(row(*vm, c.id).value("voted").toBool(), c.votedAtOnce) << c.id;
    EXPECT_EQ(row(*vm, c.id).value("voteCount").toLongLong(), c.countAtOnce) << c.id;
    ASSERT_TRUE(test::waitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(row(*vm, c.id).value("voted").toBool(), c.votedAfter) << c.id;
    EXPECT_EQ(row(*vm, c.id).value("voteCount").toLongLong(), c.countAfter) << c.id;
  }
}

TEST_F(WallPageTest, AVoteChangesOnlyItsOwnCardSoTheListKeepsItsPlace) {
  seed(5);
  auto vm = openWall();
  enter(*vm);
  RowListModel* cards = vm->rowModel();
  // Attached after the first load, so the rows inserted by it are not counted.
  QSignalSpy reset(cards, &QAbstractItemModel::modelReset);
  QSignalSpy removed(cards, &QAbstractItemModel::rowsRemoved);
  QSignalSpy inserted(cards, &QAbstractItemModel::rowsInserted);
  QSignalSpy changed(cards, &QAbstractItemModel::dataChanged);
  vm->vote(QStringLiteral("r4"));
  ASSERT_TRUE(test::waitUntil([&] { return messages.contains(QStringLiteral("操作成功")); }));
  EXPECT_EQ(reset.count() + removed.count() + inserted.count(), 0);
  ASSERT_GE(changed.count(), 1);
  // The first two arguments of dataChanged are the top and bottom index of the changed range. Both
  // must be row 3, where r4 stands among r1 to r5, so no neighbouring card is redrawn.
  for (const QList<QVariant>& change : changed) {
    EXPECT_EQ(change.at(0).value<QModelIndex>().row(), 3);
    EXPECT_EQ(change.at(1).value<QModelIndex>().row(), 3);
  }
  EXPECT_EQ(cards->get(3).value("voteCount").toLongLong(), 1);
}

TEST_F(WallPageTest, AfterASignOutTheWallLoadsTheNewSessionsListAtOnce) {
  seed(3);
  auto vm = openWall();
  enter(*vm);
  ASSERT_EQ(vm->rows().size(), 3);
  // Taken before the sign-out, as the reload it causes must be the one additional request.
  const int asked = server->requestCount(kList);
  container->read(userDataOwnerProvider)->setUserId(std::nullopt);
  // Asked again without a chip being touched, and never "暂无需求" meanwhile.
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kList) == asked + 1; }));
  // Read while the new list is still on its way: a reload must not pass for an empty wall.
  EXPECT_NE(vm->status(), QStringLiteral("empty"));
  ASSERT_TRUE(test::waitUntil([&] { return vm->footer() != "loading" && vm->rows().size() == 3; }));
  EXPECT_EQ(vm->status(), QStringLiteral("ready"));
}

TEST_F(WallPageTest, ComingBackFromTheDetailRefreshesWithTheRowsStayingMeanwhile) {
  requests = {record("r1", 4, false)};
  auto vm = openWall();
  enter(*vm);
  vm->openRequest(QStringLiteral("r1"));
  EXPECT_EQ(router.location(), QStringLiteral("/feature-request/detail/r1"));

  // The vote given on the detail page reaches the server.
  FeatureRequestDetailPageModel detail(container, QStringLiteral("r1"), &router);
  ASSERT_TRUE(test::waitUntil([&] { return detail.status() == "ready"; }));
  detail.vote();
  // Looks at the server's record, since the wall can pick up the vote only after it is stored
  // there.
  ASSERT_TRUE(test::waitUntil([&] { return (*find("r1"))["hasVoted"] == Json(true); }));
  ASSERT_TRUE(router.pop());

  // Delays the refresh so that the old row can be seen to stay meanwhile.
  listDelays = {200};
  const int asked = server->requestCount(kList);
  route.markEntered();  // the StackView shows the wall again
  EXPECT_EQ(vm->rows().size(), 1);
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kList) == asked + 1 && vm->footer() != "loading"; }));
  EXPECT_TRUE(row(*vm, "r1").value("voted").toBool());
  // The refresh brought 4 plus the vote from the detail page. Had the wall kept its old state, the
  // next tap would count as a new vote.
  EXPECT_EQ(row(*vm, "r1").value("voteCount").toLongLong(), 5);
  // So a tap on the wall now withdraws the vote instead of giving it again.
  vm->vote(QStringLiteral("r1"));
  ASSERT_TRUE(test::waitUntil([&] { return messages.contains(QStringLiteral("操作成功")); }));
  EXPECT_EQ((*find("r1"))["voteCount"].get<qint64>(), 4);
}

TEST_F(WallPageTest, TheAddButtonOpensTheFormOnlyForAMember) {
  const std::vector<std::pair<Caller, const char*>> cases{
      {Caller::nobody, "/login"}, {Caller::guest, "/login"}, {Caller::member, "/feature-request/create"}};
  // The same fixture serves all three callers, so the cached user is dropped and the router put
  // back to the list each time. Otherwise a location left by the previous caller could satisfy the
  // check.
  for (const auto& [caller, location] : cases) {
    container->invalidate(currentUserProvider);
    restoreUser(caller);
    router.go(QStringLiteral("/requests"));
    auto vm = openWall();
    vm->addRequest();
    EXPECT_EQ(router.location(), QString::fromUtf8(location)) << int(caller);
  }
}

}  // namespace
}  // namespace pellbrook
