/*
 * Checks how gold ledger entries become display rows, and how the page model loads, extends and
 * refreshes its list of them. The row tests call the formatting functions directly. The page tests
 * run the model against a scripted server that answers by page number, from `pages` or, when it is
 * filled, from `ledger`. A page test scripts the replies, calls open() to build a model on a route
 * not yet entered, then usually enter() for the first load. It then scrolls or pulls, waits with
 * settle(), and compares the rows shown with the pages the server was asked for.
 */
#include "ui/pages/gold_history/gold_history_page_model.h"

#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "support/api_service.h"
#include "data/areas/gold/gold_api_service.h"
#include "data/storage/preferences_provider.h"
#include "support/api_test_fixture.h"
#include "support/fixed_shown_time_zone.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_transition.h"
#include "ui/pages/gold_history/gold_history_rows.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kGoldHistoryPath = QStringLiteral("/v1/gold/history");

// An item without a title is named from its scene. A scene the table does not know, such as
// "lottery", and an empty scene both fall back to the general title instead of showing a blank or
// the raw key.
TEST(GoldHistoryRowsTest, ScenesWithoutATitleAreNamed) {
  const std::vector<std::pair<QString, QString>> cases{
      {"daily_punch_reward", "每日在线奖励"},      {"comment_reward", "评论奖励"},
      {"douyin_reward", "抖音关注奖励"},           {"resource_purchase_debit", "资源购买扣减"},
      {"resource_sale_credit", "资源售出收入"},    {"resource_feedback_refund", "资源反馈返还"},
      {"account_merge_credit", "账号合并金币迁移"}, {"manual_adjust", "后台手工调整"},
      {"lottery", "金币变动"},                     {"", "金币变动"},
  };
  for (const auto& [scene, title] : cases) {
    EXPECT_EQ(goldHistoryRow(GoldHistoryItem{.scene = scene}).value("title").toString(), title) << scene.toStdString();
  }
  // An item's own title wins even when its scene has a name.
  EXPECT_EQ(goldHistoryRow(GoldHistoryItem{.title = "自定", .scene = "comment_reward"}).value("title").toString(),
            "自定");
}

// The resource title takes precedence over the nickname, and the separator appears only when there
// is something on both sides of it. With no resource, nickname or time, a fixed sentence keeps the
// line from being blank.
TEST(GoldHistoryRowsTest, TheSubtitleJoinsWhoOrWhatWithTheTime) {
  // The 59 seconds are deliberate input: the expected text is 05:06, so the seconds are cut off
  // and not rounded up to 05:07.
  const QDateTime time(QDate(2025, 3, 4), QTime(5, 6, 59), Qt::OffsetFromUTC, 8 * 3600);
  struct Case {
    QString resource, nick;
    std::optional<QDateTime> when;
    QString subtitle;
  };
  const std::vector<Case> cases{
      {"真题合集", "小青", time, "真题合集 · 03-04 05:06"},
      {"", "小青", time, "对方：小青 · 03-04 05:06"},
      {"", "", time, "03-04 05:06"},
      {"真题合集", "", std::nullopt, "真题合集"},
      {"", "小青", std::nullopt, "对方：小青"},
      {"", "", std::nullopt, "余额变化记录"},
  };
  test::FixedShownTimeZone shownIn("Asia/Shanghai");
  for (const auto& c : cases) {
    GoldHistoryItem item{.createTime = c.when, .resourceTitle = c.resource, .counterpartyNickName = c.nick};
    EXPECT_EQ(goldHistorySubtitle(item), c.subtitle) << c.subtitle.toStdString();
  }
  // The same minute on a device in UTC: the time is the device's.
  shownIn.set("UTC");
  // 05:06 at eight hours ahead of UTC is 21:06 on the day before, so the date has to move back
  // along with the hour.
  EXPECT_EQ(goldHistorySubtitle(GoldHistoryItem{.createTime = time}), "03-03 21:06");
}

// Zero counts as a gain and carries a plus sign; only a negative delta is shown as a loss.
TEST(GoldHistoryRowsTest, AmountsCarryTheirSignAndHue) {
  struct Case {
    qint64 delta;
    QString amount;
    bool gain;
  };
  // The smallest qint64 has no positive counterpart in that type, so an amount built by negating
  // the delta and putting a minus in front would overflow on the last case.
  const std::vector<Case> cases{{50, "+50", true},
                                {0, "+0", true},
                                {-30, "-30", false},
                                {std::numeric_limits<qint64>::min(), "-9223372036854775808", false}};
  for (const auto& c : cases) {
    const QVariantMap row = goldHistoryRow(GoldHistoryItem{.delta = c.delta, .balanceAfter = 70});
    EXPECT_EQ(row.value("amount").toString(), c.amount);
    EXPECT_EQ(row.value("gain").toBool(), c.gain) << c.delta;
    EXPECT_EQ(row.value("balance").toString(), "变更后余额：70");
  }
}

// The ledger's pages as the server gives them, each with its own delay or
// failure, asked for by `pageIndex`.
class GoldHistoryPageTest : public test::ApiTestFixture {
 protected:
  // One scripted reply. The defaults describe an empty last page sent without delay, which is also
  // what the server gives for an index missing from `pages`.
  struct Page {
    int rows = 0;
    bool hasMore = false;
    int delayMs = 0;
    QString refusal{};  // non-empty: the server says no
    // First part of each row's id, so a test can tell two replies for the same page index apart.
    QString tag = "r";
  };

  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), /*guest=*/false);
    ApiClient* c = client.get();
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        state::overrideWithValue(sharedPreferencesProvider, prefs), fixedUserDataOwner(QStringLiteral("u1")),
        goldApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<GoldApiService>(*c); })});
    // The handler reads `pages` and `ledger` when a request arrives, so a test can change the
    // script between two loads. A delayed reply keeps the content it was built with, even if the
    // script changes before it is sent.
    server->on("GET", kGoldHistoryPath, [this](const RecordedRequest& r) {
      const int index = r.query.queryItemValue("pageIndex").toInt();
      if (!ledger.empty()) return ledgerPage(index);
      const Page page = pages.count(index) ? pages.at(index) : Page{};
      if (!page.refusal.isEmpty()) return ScriptedReply::refuse(page.refusal).delayed(page.delayMs);
      Json items = Json::array();
      // Ids have the form tag-page-row: the third row of page 0 with the default tag is "r-0-2".
      for (int i = 0; i < page.rows; ++i) {
        items.push_back(Json{{"id", toStd(QStringLiteral("%1-%2-%3").arg(page.tag).arg(index).arg(i))},
                             {"scene", "daily_punch_reward"},
                             {"delta", 10},
                             {"balanceAfter", 100 + i}});
      }
      return ScriptedReply::ok(Json{{"items", items}, {"hasMore", page.hasMore}}).delayed(page.delayMs);
    });
  }
  // The model goes first because it was handed the route, the container and the router. The
  // container goes before the base class is torn down because the gold service in it was built on
  // a reference to the fixture's client.
  void TearDown() override {
    vm.reset();
    route.reset();
    container.reset();
    ApiTestFixture::TearDown();
  }

  static std::string toStd(const QString& s) { return s.toStdString(); }

  // `ledger` (newest first) paged by offset, 20 a page, as a server counts.
  ScriptedReply ledgerPage(int index) const {
    Json items = Json::array();
    // With 25 entries, index 1 starts at 20 and returns the five entries 20 to 24; 40 is not below
    // 25, so hasMore is false. The offset counts from the newest entry at the time of the request,
    // so a new entry at the front shifts every later page by one.
    const std::size_t first = std::size_t(index) * 20;
    for (std::size_t i = first; i < ledger.size() && i < first + 20; ++i) {
      items.push_back(Json{{"id", toStd(ledger[i])}, {"scene", "daily_punch_reward"}, {"delta", 10}, {"balanceAfter", 0}});
    }
    return ScriptedReply::ok(Json{{"items", items}, {"hasMore", first + 20 < ledger.size()}});
  }

  // Can be called again within a test. The old model is destroyed before the route it was given is
  // replaced, and the new route is not entered yet, so a test can look at the model before its
  // first load.
  void open() {
    vm.reset();
    route = std::make_unique<RouteLifecycle>();
    vm = std::make_unique<GoldHistoryPageModel>(container, &router);
    vm->setRoute(route.get());
  }
  // Entered, and the first load over.
  void enter() {
    // The request count covers the whole test, so after a second open() it is already above zero
    // and the wait then rests on loading() alone. That works because a new model reports loading
    // before its route is entered.
    route->markEntered();
    ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kGoldHistoryPath) > 0 && !vm->loading(); }));
  }
  // The first load, a further page and a refresh each have their own flag, so all three must be
  // down. If nothing is running this returns at once, which suits steps that expect no request.
  void settle() {
    ASSERT_TRUE(test::waitUntil([&] { return !vm->loading() && !vm->loadingMore() && !vm->refreshing(); }));
  }
  QStringList ids() const {
    QStringList out;
    for (const QVariant& r : vm->rows()) out << r.toMap().value("id").toString();
    return out;
  }
  // Lists the page indexes requested since the test began, repeats included. A request without the
  // parameter would read as 0, since toInt() gives 0 for an empty string.
  QList<int> askedPages() const {
    QList<int> out;
    for (const RecordedRequest& r : server->requests(kGoldHistoryPath)) out << r.query.queryItemValue("pageIndex").toInt();
    return out;
  }

  std::map<int, Page> pages;
  std::deque<QString> ledger;  // when not empty: served instead of `pages`
  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable()};
  std::unique_ptr<RouteLifecycle> route;
  std::unique_ptr<GoldHistoryPageModel> vm;
};

TEST_F(GoldHistoryPageTest, TheFirstPageWaitsForTheRouteAndShowsASpinnerMeanwhile) {
  // The 200 ms delay leaves time to see the loading state after the request has reached the server
  // but before the rows come back.
  pages[0] = {.rows = 3, .hasMore = false, .delayMs = 200};
  open();
  // Gives a request sent too early the time to arrive, so that the count of zero below means
  // something.
  QTest::qWait(50);
  EXPECT_EQ(server->requestCount(kGoldHistoryPath), 0);
  EXPECT_TRUE(vm->loading());
  route->markEntered();
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kGoldHistoryPath) == 1; }));
  EXPECT_TRUE(vm->loading());
  EXPECT_FALSE(vm->refreshing());
  settle();
  EXPECT_EQ(ids(), (QStringList{"r-0-0", "r-0-1", "r-0-2"}));
  EXPECT_EQ(server->requests(kGoldHistoryPath).front().query.queryItemValue("pageSize"), "20");
}

TEST_F(GoldHistoryPageTest, ScrollingNearTheEndAsksForTheNextPageOnlyWhileMoreFollow) {
  pages[0] = {.rows = 20, .hasMore = true};
  pages[1] = {.rows = 5, .hasMore = false};
  open();
  enter();
  struct Step {
    qreal distance;
    QList<int> asked;
  };
  const std::vector<Step> steps{
      {241, {0}},        // not yet near the end
      {240, {0, 1}},     // within 240 px: page 1
      {0, {0, 1}},       // page 1 said no more follow
  };
  // The steps share one model, so each expected list is cumulative: the second step adds page 1
  // and the third must add nothing.
  for (const Step& s : steps) {
    vm->scrolled(s.distance);
    settle();
    EXPECT_EQ(askedPages(), s.asked) << s.distance;
  }
  EXPECT_EQ(vm->rows().size(), 25);
}

// The online reward booked between two pages moves the last row of the
// first page onto the second: it shows once, and a pull brings the new entry.
TEST_F(GoldHistoryPageTest, AnEntryBookedBetweenPagesLeavesEveryRowShownOnce) {
  for (int i = 1; i <= 25; ++i) ledger.push_back(QStringLiteral("g%1").arg(i));
  open();
  enter();
  ASSERT_EQ(ids().size(), 20);
  // Page 1 now starts at g20 instead of g21, because the new entry pushed everything back by one.
  // The reply is g20 to g25, and the model has to drop the g20 it already shows while keeping the
  // other five.
  ledger.push_front(QStringLiteral("reward"));
  vm->scrolled(0);
  settle();
  QStringList expected;
  for (int i = 1; i <= 25; ++i) expected << QStringLiteral("g%1").arg(i);
  EXPECT_EQ(ids(), expected) << "g20 once, nothing hidden behind it";
  vm->pullToRefresh();
  settle();
  EXPECT_EQ(ids().front(), QStringLiteral("reward"));
  const QStringList shown = ids();
  EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), shown.size());
}

TEST_F(GoldHistoryPageTest, AScrollDuringALoadAsksForNothingMore) {
  pages[0] = {.rows = 20, .hasMore = true};
  pages[1] = {.rows = 20, .hasMore = true, .delayMs = 300};
  open();
  enter();
  vm->scrolled(0);
  // Checked without waiting, since the two scrolls that follow are refused only if the flag goes
  // up within scrolled() itself.
  ASSERT_TRUE(vm->loadingMore());
  vm->scrolled(0);
  vm->scrolled(0);
  settle();
  // Page 1 says more follow, so the end of the list cannot be what held back the extra requests;
  // the load under way is.
  EXPECT_EQ(askedPages(), (QList<int>{0, 1}));
}

// A refusal in plain words is shown as it came, while one that reads like an exception is replaced
// by a general message. The cases share one server, so its counts are compared with a value taken
// inside each case.
TEST_F(GoldHistoryPageTest, AnEmptyListSaysWhyAndAPullTriesPageZeroAgain) {
  struct Case {
    const char* what;
    Page first;
    QString title, hint;
  };
  const std::vector<Case> cases{
      {"nothing yet", {.rows = 0}, "暂无金币记录", "新的金币变动会显示在这里"},
      {"refused in words", {.refusal = "金币服务维护中"}, "金币服务维护中", "点击右上角刷新按钮重试"},
      {"refused technically", {.refusal = "NullReferenceException at Gold.cs:12"}, "金币明细加载失败，请稍后重试",
       "点击右上角刷新按钮重试"},
  };
  for (const Case& c : cases) {
    pages.clear();
    pages[0] = c.first;
    open();
    enter();
    settle();
    EXPECT_TRUE(vm->rows().isEmpty()) << c.what;
    EXPECT_EQ(vm->emptyTitle(), c.title) << c.what;
    EXPECT_EQ(vm->emptyHint(), c.hint) << c.what;
    // A scroll at the empty end asks for nothing; a pull asks for page 0.
    const int before = server->requestCount(kGoldHistoryPath);
    vm->scrolled(0);
    EXPECT_EQ(server->requestCount(kGoldHistoryPath), before) << c.what;
    pages[0] = {.rows = 2};
    // The pull distance is inclusive: one less starts nothing, the exact value starts a refresh,
    // and the flag is already up when released() returns.
    vm->released(GoldHistoryPageModel::kPullDistance - 1);
    EXPECT_FALSE(vm->refreshing()) << c.what;
    vm->released(GoldHistoryPageModel::kPullDistance);
    EXPECT_TRUE(vm->refreshing()) << c.what;
    settle();
    EXPECT_EQ(askedPages().last(), 0) << c.what;
    EXPECT_EQ(server->requestCount(kGoldHistoryPath), before + 1) << c.what;
    EXPECT_EQ(vm->rows().size(), 2) << c.what;
    // The title is read although rows now show, to prove that the earlier failure text is gone
    // once a load succeeds.
    EXPECT_EQ(vm->emptyTitle(), "暂无金币记录") << c.what;
  }
}

TEST_F(GoldHistoryPageTest, AFailedFurtherPageKeepsTheRowsAndTheNextScrollAsksForItAgain) {
  pages[0] = {.rows = 20, .hasMore = true};
  pages[1] = {.refusal = "网络繁忙"};
  open();
  enter();
  vm->scrolled(10);
  settle();
  EXPECT_EQ(vm->rows().size(), 20);
  EXPECT_EQ(vm->rows().front().toMap().value("id"), "r-0-0");
  // The failure must neither advance the page index nor clear the knowledge that more follow,
  // otherwise this scroll would skip page 1 or ask for nothing.
  pages[1] = {.rows = 4, .hasMore = false};
  vm->scrolled(10);
  settle();
  EXPECT_EQ(askedPages(), (QList<int>{0, 1, 1}));
  EXPECT_EQ(vm->rows().size(), 24);
}

TEST_F(GoldHistoryPageTest, APullWhileALaterPageLoadsDropsThatPagesLateReply) {
  pages[0] = {.rows = 20, .hasMore = true};
  pages[1] = {.rows = 20, .hasMore = true, .delayMs = 400, .tag = "old"};
  open();
  enter();
  vm->scrolled(0);
  // Waits until the server has the request for page 1, so that its "old" reply is already built
  // when the script changes and is still held back by the 400 ms delay when the pull starts.
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kGoldHistoryPath) == 2; }));
  // Only two rows, yet more follow: without hasMore the scroll after the refresh would have
  // nothing to ask for.
  pages[0] = {.rows = 2, .hasMore = true, .tag = "new"};
  vm->pullToRefresh();
  EXPECT_TRUE(vm->refreshing());
  settle();
  EXPECT_EQ(ids(), (QStringList{"new-0-0", "new-0-1"})) << "page 1's late reply is never appended";
  // The next page after the refresh is page 1 of the refreshed list.
  pages[1] = {.rows = 1, .hasMore = false, .tag = "new"};
  vm->scrolled(0);
  settle();
  EXPECT_EQ(ids(), (QStringList{"new-0-0", "new-0-1", "new-1-0"}));
}

TEST_F(GoldHistoryPageTest, ARefreshThatFailsWhileRowsShowChangesNothingVisible) {
  pages[0] = {.rows = 20, .hasMore = true};
  open();
  enter();
  pages[0] = {.refusal = "稍后再试"};
  vm->pullToRefresh();
  settle();
  EXPECT_EQ(vm->rows().size(), 20);
  EXPECT_EQ(vm->rows().front().toMap().value("id"), "r-0-0");
  // Scrolling on goes on from the last page loaded.
  pages[1] = {.rows = 1};
  vm->scrolled(0);
  settle();
  EXPECT_EQ(askedPages().last(), 1);
  EXPECT_EQ(vm->rows().size(), 21);
}

}  // namespace
}  // namespace pellbrook
