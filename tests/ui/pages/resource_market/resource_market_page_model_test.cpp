/*
 * Exercises the resource market page and its lists of bought and uploaded resources against a
 * scripted server. The fixture's fields, such as rows, gold and the refusal texts, decide what the
 * server answers, so a test sets them first and then opens a page model that fetches them. Actions
 * on the model are asynchronous: the tests wait on its status or its pending ids, then compare the
 * rows, the messages, the route and the requests the server saw. Lists, filter and purchases live
 * in the shared container and outlast a single model, which is why some tests invalidate a
 * provider before loading again.
 */
#include "ui/pages/resource_market/resource_market_page_model.h"

#include <gtest/gtest.h>

#include "core/config/build_settings.h"
#include "core/errors/app_error.h"
#include "support/resource_market_fixture.h"
#include "support/wait.h"
#include "ui/pages/resource_market/my_resources_tab_model.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using MarketCaller = test::ResourceMarketFixture::Caller;

// Adds to the market fixture a way to open the page as a user would and a record of the messages
// it shows.
class ResourceMarketPageTest : public test::ResourceMarketFixture {
 protected:
  // Returns once the first page and the categories have both settled. An error also counts as
  // settled, so callers check the status where it matters.
  std::unique_ptr<ResourceMarketPageModel> openMarket(int tab = 0) {
    // Starting again from /help gives the same stack each time, even when the last case ended on
    // the sign-in page.
    router.go(QStringLiteral("/help"));
    router.push(QStringLiteral("/resource_market"));
    auto vm = std::make_unique<ResourceMarketPageModel>(container, &router, tab);
    // The connection ends with the model, but messages belongs to the fixture and keeps collecting
    // across models until a test clears it.
    QObject::connect(vm.get(), &PageModel::message, vm.get(),
                     [this](const QString& text, PageModel::MessageKind) { messages << text; });
    ResourceMarketPageModel* m = vm.get();
    EXPECT_TRUE(test::waitUntil([m] { return m->status() != QLatin1String("loading") && !m->categoriesLoading(); }));
    return vm;
  }
  // Finds a row by its id; an unknown id gives an empty map, whose fields read as false or empty.
  static QVariantMap row(const ResourceMarketPageModel& vm, const QString& id) {
    for (const QVariant& r : vm.rows()) {
      if (r.toMap().value("id") == id) return r.toMap();
    }
    return {};
  }

  QStringList messages;
};

TEST_F(ResourceMarketPageTest, TheTabIsHeldWithinTheThreeTabs) {
  // Out-of-range tabs go to the nearest end: -1 becomes 0 and 7 becomes 2.
  const std::vector<std::pair<int, int>> cases{{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {7, 2}};
  for (const auto& [asked, shown] : cases) {
    EXPECT_EQ(ResourceMarketPageModel::clampedTab(asked), shown) << asked;
    ResourceMarketPageModel vm(container, &router, asked);
    EXPECT_EQ(vm.tab(), shown) << asked;
    // Even the smallest case goes past the end here, -1 + 5 = 4, so setTab must clamp just as the
    // constructor does.
    vm.setTab(asked + 5);
    EXPECT_EQ(vm.tab(), 2) << asked;
  }
}

// A session alone is not enough to buy: a guest and a user whose nickname is only blanks are sent
// to the sign-in page like somebody with no session. Only the member gets the question.
TEST_F(ResourceMarketPageTest, OnlyAFormalAccountMayBuyTheOthersAreSentToSignIn) {
  struct Case {
    const char* what;
    MarketCaller caller;
    bool asks;
  };
  const Case cases[] = {
      {"nobody signed in", MarketCaller::nobody, false},
      {"a guest session", MarketCaller::guest, false},
      {"a nickname of blanks", MarketCaller::blankNickname, false},
      {"a member", MarketCaller::member, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The user is restored before the page opens, so the model sees this caller from its start.
    restoreUser(c.caller);
    auto vm = openMarket();
    vm->buy(QStringLiteral("r2"));
    EXPECT_EQ(vm->confirmingBuy(), c.asks);
    EXPECT_EQ(router.location(), c.asks ? QStringLiteral("/resource_market") : QStringLiteral("/login"));
    if (c.asks) {
      EXPECT_EQ(vm->buyQuestion(), QStringLiteral("确定花费 20 金币购买「资源 r2」吗？"));
      vm->cancelBuy();
      EXPECT_FALSE(vm->confirmingBuy());
    }
  }
  // Covers all the cases at once, the member included, who was asked but cancelled.
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/resources/r2/buy")), 0) << "nothing is bought without a yes";
}

TEST_F(ResourceMarketPageTest, AConfirmedBuyTurnsTheRowIntoOpenAndRefreshesGoldAndPurchases) {
  restoreUser(MarketCaller::member);
  auto vm = openMarket();
  // Loads the purchases before the buy, so the container already holds an empty list. The one
  // entry found at the end then proves that the buy refreshed it.
  ASSERT_TRUE(test::waitUntil([&] { return !container->read(purchasedResourcesProvider).isLoading(); }));
  EXPECT_TRUE(container->read(purchasedResourcesProvider).value().empty());
  EXPECT_FALSE(row(*vm, "r2").value("purchased").toBool());

  vm->buy(QStringLiteral("r2"));
  vm->confirmBuy();
  // Set as soon as the buy is confirmed and cleared when the answer is in, so an empty buyingId
  // means that no purchase is running.
  EXPECT_EQ(vm->buyingId(), QStringLiteral("r2"));
  ASSERT_TRUE(test::waitUntil([&] { return vm->buyingId().isEmpty(); }));
  EXPECT_EQ(messages, QStringList{QStringLiteral("成功")});
  EXPECT_TRUE(row(*vm, "r2").value("purchased").toBool()) << "the row shows 打开 at once";
  // Only the bought row changes.
  EXPECT_FALSE(row(*vm, "r1").value("purchased").toBool());
  auto user = container->read(currentUserProvider);
  // The user starts with 100 gold and r2 costs 20, which leaves 80.
  EXPECT_TRUE(test::waitUntil([&] { return user->state() && user->state()->gold == 80; })) << "the balance follows";
  ASSERT_TRUE(test::waitUntil([&] {
    const auto list = container->read(purchasedResourcesProvider);
    return list.hasData() && list.value().size() == 1;
  })) << "我的购买 shows the purchase";
}

TEST_F(ResourceMarketPageTest, ARefusedBuySaysWhyAndTheRowStaysUnbought) {
  restoreUser(MarketCaller::member);
  // The scripted server turns the purchase down with this text, which must reach the user
  // unchanged.
  buyRefusal = QStringLiteral("金币不足");
  auto vm = openMarket();
  vm->buy(QStringLiteral("r3"));
  vm->confirmBuy();
  ASSERT_TRUE(test::waitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages, QStringList{QStringLiteral("金币不足")});
  // The row is marked as bought only on success, so a refusal leaves nothing to undo.
  EXPECT_FALSE(row(*vm, "r3").value("purchased").toBool());
  EXPECT_TRUE(vm->buyingId().isEmpty());
}

TEST_F(ResourceMarketPageTest, OpenCopiesTheShareAndSaysWhenNoClientIsThere) {
  // Marks r1 as already bought, since opening is what a bought row offers. It is changed before
  // openMarket, which fetches the rows.
  rows.front() = resource(QStringLiteral("r1"), 10, true);
  rows.front()["yunPwd"] = nullptr;  // a missing code copies as empty
  auto vm = openMarket();
  vm->open(QStringLiteral("r1"));
  // The address and the code are joined by two spaces, which remain at the end when the code is
  // empty.
  EXPECT_EQ(clipboardText(), QStringLiteral("https://pan.example/s/r1  "));
  // One message saying both: a second would replace the first at once.
  EXPECT_EQ(messages, QStringList{QStringLiteral("云盘地址和提取码已复制到粘贴板；没有找到网盘，安装后才能自动打开")});
  EXPECT_TRUE(opener->opened.isEmpty());
  EXPECT_EQ(router.location(), QStringLiteral("/resource_market")) << "the market row opens no web page";

  // With a client present the same call launches it, and the message drops the part about a
  // missing one.
  opener->works = true;
  messages.clear();
  vm->open(QStringLiteral("r1"));
  EXPECT_EQ(opener->opened, QList<QUrl>{QUrl(QStringLiteral("baidunetdisk://"))});
  EXPECT_EQ(messages, QStringList{QStringLiteral("云盘地址和提取码已复制到粘贴板")});
}

TEST_F(ResourceMarketPageTest, ABoughtCardOpensItsShareInTheAppWithoutAClientAndShowsTheCode) {
  purchased.push_back(resource(QStringLiteral("p1"), 30, true));
  router.go(QStringLiteral("/help"));
  router.push(QStringLiteral("/resource_market?tab=1"));
  // The tab model is built directly, without the market page, so it needs its own message
  // collector.
  MyResourcesTabModel tab(container, &router, QStringLiteral("purchased"));
  QStringList said;
  QObject::connect(&tab, &PageModel::message, &tab, [&](const QString& text, PageModel::MessageKind) { said << text; });
  ASSERT_TRUE(test::waitUntil([&] { return tab.status() == QLatin1String("ready"); }));
  EXPECT_EQ(tab.rows().front().toMap().value("cloudDisk"), QStringLiteral("云盘地址:https://pan.example/s/p1"));
  EXPECT_EQ(tab.rows().front().toMap().value("code"), QStringLiteral("提取码:ab12"));
  tab.open(QStringLiteral("p1"));
  EXPECT_EQ(clipboardText(), QStringLiteral("https://pan.example/s/p1  ab12"));
  EXPECT_EQ(said, QStringList{QStringLiteral("云盘地址和提取码已复制到粘贴板；没有找到网盘，正在打开网页版...")});
  // Unlike a market row, a bought card falls back on the web view inside the app when no client
  // can be started.
  EXPECT_EQ(router.location(), QStringLiteral("/webview"));
  // The share itself, not the service's home page; its code in the title.
  EXPECT_EQ(router.visiblePage().arguments.value("url"), QStringLiteral("https://pan.example/s/p1"));
  EXPECT_EQ(router.visiblePage().arguments.value("title"), QStringLiteral("百度网盘（提取码 ab12）"));

  // An address that is no web page: the service's web home.
  router.pop();
  purchased.front()["yunPath"] = "pan:p1";
  purchased.front()["yunPwd"] = nullptr;
  // The server's data has changed, but the tab keeps its loaded rows until the provider fetches
  // them again.
  container->invalidate(purchasedResourcesProvider);
  // Waits for the empty code as the sign of the new list, since the status was "ready" already.
  ASSERT_TRUE(test::waitUntil([&] { return tab.rows().front().toMap().value("code") == QString(); }));
  tab.open(QStringLiteral("p1"));
  EXPECT_EQ(router.visiblePage().arguments.value("url"), QString::fromUtf8(build::kCloudDiskWebUrl));
  // Without a code the title has no bracketed part.
  EXPECT_EQ(router.visiblePage().arguments.value("title"), QStringLiteral("百度网盘"));
}

TEST_F(ResourceMarketPageTest, AFailedFirstPageIsAnErrorNeverTheOldRowsUnderTheNewCategory) {
  auto vm = openMarket();
  // Rows must be there first, or their disappearance below would prove nothing.
  ASSERT_EQ(vm->rows().size(), 3);
  marketRefusal = QStringLiteral("服务繁忙");
  vm->applyFilter(QStringLiteral("7"), QStringLiteral("历年真题"), QString());
  ASSERT_TRUE(test::waitUntil([&] { return vm->status() != QLatin1String("loading"); }));
  EXPECT_EQ(vm->status(), QStringLiteral("error"));
  EXPECT_EQ(vm->errorText(), QStringLiteral("服务繁忙"));
  EXPECT_TRUE(vm->rows().isEmpty()) << "no unfiltered rows under 历年真题";
  EXPECT_FALSE(vm->hasMore());
  // The chosen category stays selected after the failure, so the error stands under the right
  // heading and a retry knows what to ask for.
  EXPECT_EQ(vm->categoryName(), QStringLiteral("历年真题"));

  marketRefusal.clear();
  vm->retry();
  ASSERT_TRUE(test::waitUntil([&] { return vm->status() == QLatin1String("ready"); }));
  // The retry sends the failed filter again, not the unfiltered list.
  EXPECT_EQ(server->requests(kList).last().queryText("classId"), QStringLiteral("7"));
  EXPECT_EQ(vm->rows().size(), 3);

  // A market that cannot be reached at first is no empty market either.
  marketRefusal = QStringLiteral("服务繁忙");
  // Drops the list kept in the container; otherwise the new model could start from rows that were
  // loaded earlier.
  container->invalidate(marketResourcesProvider);
  auto fresh = openMarket();
  EXPECT_EQ(fresh->status(), QStringLiteral("error"));
}

TEST_F(ResourceMarketPageTest, TheBuyDialogShowsTheBalanceAndAShortOneCannotConfirm) {
  restoreUser(MarketCaller::member);
  gold = 15;  // the server's balance now; the stored user still says 100
  auto vm = openMarket();
  vm->buy(QStringLiteral("r2"));
  ASSERT_TRUE(vm->confirmingBuy());
  // The balance in the dialog comes from the server after it opens, so it shows 15 and not the
  // stored 100.
  ASSERT_TRUE(test::waitUntil([&] { return vm->buyBalance() == QStringLiteral("当前余额：15 金币"); }))
      << vm->buyBalance().toStdString();
  EXPECT_FALSE(vm->canAffordBuy());
  EXPECT_EQ(vm->buyQuestion(), QStringLiteral("购买「资源 r2」需要 20 金币，你的金币不够。"));
  // The price of 20 is above the balance of 15, so confirming does nothing: the dialog stays open
  // and no purchase starts.
  vm->confirmBuy();
  EXPECT_TRUE(vm->confirmingBuy()) << "the dialog stays; nothing is sent";
  EXPECT_TRUE(vm->buyingId().isEmpty());
  vm->cancelBuy();

  vm->buy(QStringLiteral("r1"));
  // r1 costs 10, which the 15 gold cover, but only once the balance is known; hence the wait.
  ASSERT_TRUE(test::waitUntil([&] { return vm->canAffordBuy(); }));
  EXPECT_EQ(vm->buyQuestion(), QStringLiteral("确定花费 10 金币购买「资源 r1」吗？"));
  vm->confirmBuy();
  // The message has to be there too: it shows that the purchase has finished and not merely that
  // none is running.
  ASSERT_TRUE(test::waitUntil([&] { return vm->buyingId().isEmpty() && !messages.isEmpty(); }));
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/resources/r2/buy")), 0);
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/resources/r1/buy")), 1);
}

TEST_F(ResourceMarketPageTest, AReportOfADeadShareIsThankedOnlyOnceTheServerTookIt) {
  restoreUser(MarketCaller::member);
  // Only a bought resource can be reported, so r1 is made a bought one and r2 is left as it is.
  rows.front() = resource(QStringLiteral("r1"), 10, true);
  auto vm = openMarket();
  vm->reportInvalid(QStringLiteral("r2"));  // not bought: no report
  EXPECT_FALSE(vm->confirmingReport());
  vm->reportInvalid(QStringLiteral("r1"));
  ASSERT_TRUE(vm->confirmingReport());
  vm->cancelReport();
  EXPECT_FALSE(vm->confirmingReport());

  // Holds the answer back for 200 ms, which gives the checks below a moment when the report is
  // sent but not yet accepted.
  reportDelayMs = 200;
  vm->reportInvalid(QStringLiteral("r1"));
  vm->confirmReport();
  EXPECT_EQ(vm->reportingId(), QStringLiteral("r1"));
  EXPECT_TRUE(messages.isEmpty()) << "no thanks before the server has the report";
  ASSERT_TRUE(test::waitUntil([&] { return vm->reportingId().isEmpty(); }));
  EXPECT_EQ(messages, QStringList{QStringLiteral("感谢反馈，我们将在24小时内处理你的反馈")});
  // reports holds what the server accepted, not what the page sent.
  EXPECT_EQ(reports, QStringList{QStringLiteral("r1")});
  ASSERT_EQ(server->requests(QStringLiteral("/v1/resources/r1/feedback")).size(), 1);
  EXPECT_EQ(server->requests(QStringLiteral("/v1/resources/r1/feedback")).front().body, (Json{{"reason", "invalid"}}));

  // A report the server did not take is a failure, never thanks.
  messages.clear();
  reportRefusal = QStringLiteral("反馈太频繁");
  vm->reportInvalid(QStringLiteral("r1"));
  vm->confirmReport();
  ASSERT_TRUE(test::waitUntil([&] { return vm->reportingId().isEmpty() && !messages.isEmpty(); }));
  EXPECT_EQ(messages, QStringList{QStringLiteral("反馈太频繁")});
  // Still the one report from before: the refused one was not added.
  EXPECT_EQ(reports.size(), 1);
}

TEST_F(ResourceMarketPageTest, MyListsSayWhenEmptyAndWhyTheyFailed) {
  struct Case {
    const char* kind;
    QString refusal;
    QString status;
    QString shown;
  };
  const Case cases[] = {
      {"purchased", {}, "empty", "没有找到我的已购"},
      {"uploaded", {}, "empty", "没有找到我的上传"},
      {"purchased", "服务繁忙", "error", "加载失败: 服务繁忙"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // An empty refusal lets the server answer with its list, which holds nothing here.
    listRefusal = c.refusal;
    // The first case leaves a loaded purchase list in the container; without this the third would
    // reuse it and never meet the refusal.
    container->invalidate(purchasedResourcesProvider);
    MyResourcesTabModel tab(container, &router, QString::fromLatin1(c.kind));
    ASSERT_TRUE(test::waitUntil([&] { return tab.status() != QLatin1String("loading"); }));
    EXPECT_EQ(tab.status(), c.status);
    // The two texts are separate properties, and the status decides which one the page shows.
    EXPECT_EQ(c.status == "error" ? tab.errorText() : tab.emptyText(), c.shown);
  }
}

TEST_F(ResourceMarketPageTest, TheFilterBarShowsTheListsOwnFilterAndAppliesTrimmedText) {
  auto vm = openMarket();
  EXPECT_EQ(vm->categoryButtonText(), QStringLiteral("全部分类"));
  EXPECT_EQ(vm->categories().size(), 2);
  vm->applyFilter(QStringLiteral("7"), QStringLiteral("历年真题"), QStringLiteral("  软考  "));
  // Waits for the filtered request itself as well, because the status may still be the "ready" of
  // the unfiltered list.
  ASSERT_TRUE(test::waitUntil([&] {
    const auto asked = server->requests(kList);
    return !asked.isEmpty() && asked.last().queryText("classId") == QLatin1String("7") &&
           vm->status() != QLatin1String("loading");
  }));
  const RecordedRequest last = server->requests(kList).last();
  EXPECT_EQ(last.queryText("classId"), QStringLiteral("7"));
  // The blanks around the search text are removed before it is sent.
  EXPECT_EQ(last.queryText("title"), QStringLiteral("软考"));
  // A new filter starts again from the first page, and pages count from 0.
  EXPECT_EQ(last.queryText("pageIndex"), QStringLiteral("0"));

  // The page opened again starts from the list's filter, never from "全部分类".
  vm.reset();
  auto again = openMarket();
  EXPECT_EQ(again->categoryId(), QStringLiteral("7"));
  EXPECT_EQ(again->categoryButtonText(), QStringLiteral("历年真题"));
  EXPECT_EQ(again->searchText(), QStringLiteral("软考"));

  // An empty id means all categories, and the button goes back to its general label.
  again->applyFilter(QString(), QString(), QStringLiteral("软考"));
  EXPECT_EQ(again->categoryButtonText(), QStringLiteral("全部分类"));
  EXPECT_EQ(again->categoryName(), QString());
}

TEST_F(ResourceMarketPageTest, CategoriesFallBackOnTheBuiltInOnesWhenTheirProviderFails) {
  // Replaces the fixture's container with one whose category provider fails, while the resource
  // list still comes from the server.
  container = std::make_shared<state::Container>(std::vector<state::Override>{
      state::overrideWithValue(sharedPreferencesProvider, prefs), fixedUserDataOwner(QStringLiteral("u1")),
      resourceCategoriesProvider.overrideWith([](state::Ref&) -> QCoro::Task<std::vector<ResourceCategory>> {
        // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
        // exception is therefore kept in the task and appears when it is awaited, like a real
        // failed load.
        throw ServiceError(QStringLiteral("不可用"));
        co_return std::vector<ResourceCategory>{};
      }),
      resourceApiServiceProvider.overrideWith(
          [c = client.get()](state::Ref&) { return std::make_shared<ResourceApiService>(*c); })});
  auto vm = openMarket();
  // A failed category load does not fail the page: the built-in list takes its place.
  EXPECT_EQ(vm->categories().size(), static_cast<qsizetype>(builtInResourceCategories().size()));
}

TEST_F(ResourceMarketPageTest, TheFooterAsksForTheNextPageOnceAndOnlyAnEmptyPageEndsTheList) {
  rows.clear();
  // Twelve rows at ten a page: page 0 brings 10, page 1 brings 2 and page 2 is empty.
  for (int i = 0; i < 12; ++i) rows.push_back(resource(QStringLiteral("m%1").arg(i), 5));
  auto vm = openMarket();
  EXPECT_EQ(vm->rows().size(), 10);
  EXPECT_TRUE(vm->hasMore());
  vm->footerShown();
  vm->footerShown();  // a second build while it loads asks for nothing more
  ASSERT_TRUE(test::waitUntil([&] { return vm->rows().size() == 12 && !vm->loadingMore(); }));
  // A short page does not end the list, so after the two rows of page 1 the footer asks once more,
  // and the empty answer clears hasMore.
  vm->footerShown();
  ASSERT_TRUE(test::waitUntil([&] { return !vm->hasMore(); }));
  QStringList pages;
  for (const RecordedRequest& r : server->requests(kList)) pages << r.queryText("pageIndex");
  // Page 1 appears once although the footer was shown twice while it was loading.
  EXPECT_EQ(pages, (QStringList{"0", "1", "2"}));
}

TEST_F(ResourceMarketPageTest, AnEmptyMarketSaysSoAndRefreshAsksAgain) {
  rows.clear();
  auto vm = openMarket();
  // An answer without rows has a status of its own, apart from "error".
  EXPECT_EQ(vm->status(), QStringLiteral("empty"));
  rows.push_back(resource(QStringLiteral("n1"), 5));
  // Refreshing works on the open model, so the page leaves its empty state without being opened
  // again.
  vm->refreshList();
  ASSERT_TRUE(test::waitUntil([&] { return vm->status() == QLatin1String("ready"); }));
  EXPECT_EQ(vm->rows().size(), 1);
}

}  // namespace
}  // namespace pellbrook
