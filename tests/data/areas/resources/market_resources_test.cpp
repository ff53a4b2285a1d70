/*
 * Drives the market list's state through a provider container, with a scripted server behind it
 * that builds pages from a table. Tests fill the table, read the notifier, which starts the first
 * load, and call settle() after each step before looking at items, flags or the page index. The
 * requests the server recorded then show which pages were asked for and in what order. The last
 * test also covers the providers for categories and uploads when the session's owner changes.
 */
#include <gtest/gtest.h>

#include <map>

#include "data/areas/resources/resource_providers.h"
#include "data/areas/resources/resource_service.h"
#include "data/storage/preferences_provider.h"
#include "data/session/user_data_owner_provider.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kList = QStringLiteral("/v1/resources");

// The market's pages by filter and page index, each with its own size,
// delay or refusal; ids tell filter, page and row apart.
class MarketResourcesTest : public test::ApiTestFixture {
 protected:
  // Describes one scripted page. A non-empty refusal wins over the rows, and the delay applies to
  // both kinds of reply.
  struct Page {
    int rows = 0;
    int delayMs = 0;
    QString refusal{};
  };

  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), false);
    ApiClient* c = client.get();
    // The container gets test preferences, a fixed owner and an API service on the fixture's
    // client. The service factory holds a plain pointer to that client, so the container must not
    // outlive it.
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        state::overrideWithValue(sharedPreferencesProvider, prefs), fixedUserDataOwner(QStringLiteral("u1")),
        resourceApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<ResourceApiService>(*c); })});
    // Reads the page table at request time, so a test can change a page between two requests. The
    // key joins classId and title with a bar: "|" is no filter, "2|真题" is category 2 with a title.
    server->on("GET", kList, [this](const RecordedRequest& r) {
      const QString filter = r.queryText("classId") + "|" + r.queryText("title");
      const int index = r.queryText("pageIndex").toInt();
      const auto key = std::make_pair(filter, index);
      // A page missing from the table is sent as an empty list, which is how a test gets its end
      // of the list without scripting it.
      const Page page = pages.count(key) ? pages.at(key) : Page{};
      if (!page.refusal.isEmpty()) return ScriptedReply::refuse(page.refusal).delayed(page.delayMs);
      Json rows = Json::array();
      for (int i = 0; i < page.rows; ++i) {
        rows.push_back(Json{{"id", QStringLiteral("%1#%2#%3").arg(filter).arg(index).arg(i).toStdString()}});
      }
      return ScriptedReply::ok(rows).delayed(page.delayMs);
    });
  }
  void TearDown() override {
    // Released before the base teardown, since its providers use the client and the owner's
    // preferences from the fixture.
    container.reset();
    ApiTestFixture::TearDown();
  }

  // The first read creates the notifier and starts its load. Reading again after an invalidation
  // gives the state for the new owner.
  std::shared_ptr<MarketResourcesNotifier> market() { return container->read(marketResourcesProvider); }
  // Call this after the step that starts a load: if nothing is loading it returns at once. A
  // timeout here marks the test as failed but leaves only this helper, so the test body runs on.
  void settle() {
    auto m = market();
    ASSERT_TRUE(test::waitUntil([&] { return !m->state().isLoading; }));
  }
  QStringList ids() {
    QStringList out;
    for (const ResourceItem& item : market()->state().items) out << item.id;
    return out;
  }
  QStringList asked() const {
    QStringList out;
    for (const RecordedRequest& r : server->requests(kList)) {
      out << r.queryText("classId") + "|" + r.queryText("title") + "@" + r.queryText("pageIndex");
    }
    return out;
  }

  std::map<std::pair<QString, int>, Page> pages;
  std::shared_ptr<state::Container> container;
};

TEST_F(MarketResourcesTest, ItLoadsWhenFirstReadAndEndsOnlyOnAnEmptyPage) {
  pages[{"|", 0}] = {.rows = 10};
  pages[{"|", 1}] = {.rows = 3};
  EXPECT_EQ(server->requestCount(kList), 0);
  auto m = market();
  EXPECT_TRUE(m->state().isLoading);
  settle();
  struct Step {
    int rows;
    bool hasMore;
    int pageIndex;
  };
  // Page 1 has 3 rows, fewer than page 0, yet hasMore stays true. The empty page 2 turns it false
  // and still moves the index to 2. The loadMore() after that step sends nothing.
  const std::vector<Step> steps{{10, true, 0}, {13, true, 1}, {13, false, 2}};
  for (const Step& s : steps) {
    EXPECT_EQ(static_cast<int>(m->state().items.size()), s.rows);
    EXPECT_EQ(m->state().hasMore, s.hasMore);
    EXPECT_EQ(m->pageIndex(), s.pageIndex);
    m->loadMore();
    settle();
  }
  EXPECT_EQ(asked(), (QStringList{"|@0", "|@1", "|@2"})) << "nothing after the empty page";
}

TEST_F(MarketResourcesTest, AFilterReloadsFromPageZeroWithExactlyItsValues) {
  pages[{"|", 0}] = {.rows = 10};
  pages[{"2|真题", 0}] = {.rows = 2};
  // Page 1 of the unfiltered list exists but must not be asked for, as both filter changes start
  // again at page 0.
  pages[{"|", 1}] = {.rows = 1};
  auto m = market();
  settle();
  m->setFilter(QStringLiteral("2"), QStringLiteral("真题"));
  settle();
  EXPECT_EQ(ids(), (QStringList{"2|真题#0#0", "2|真题#0#1"}));
  EXPECT_EQ(m->filter().categoryId, QStringLiteral("2"));
  // All categories again: "" is sent for both.
  m->setFilter(std::nullopt, std::nullopt);
  settle();
  EXPECT_EQ(ids().size(), 10);
  // The second "|@0" shows that going back to no filter fetches the list anew instead of reusing
  // the first load.
  EXPECT_EQ(asked(), (QStringList{"|@0", "2|真题@0", "|@0"}));
}

TEST_F(MarketResourcesTest, ANewFilterSupersedesALoadInFlight) {
  pages[{"|", 0}] = {.rows = 10};
  // The 400 ms delay keeps this page in flight while the filter changes.
  pages[{"|", 1}] = {.rows = 10, .delayMs = 400};
  pages[{"5|", 0}] = {.rows = 10};
  pages[{"5|", 1}] = {.rows = 1};
  auto m = market();
  settle();
  m->loadMore();
  // Waits until the server has the second request; otherwise the filter could change before the
  // old page was even asked for.
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kList) == 2; }));
  m->setFilter(QStringLiteral("5"), std::nullopt);
  settle();
  EXPECT_EQ(ids().size(), 10);
  EXPECT_TRUE(ids().front().startsWith("5|#0")) << "the old page's late reply is dropped";
  EXPECT_EQ(m->pageIndex(), 0);
  m->loadMore();
  settle();
  EXPECT_EQ(asked(), (QStringList{"|@0", "|@1", "5|@0", "5|@1"})) << "load-more asks for the new filter's page";
  // Ten rows of page 0 and one of page 1 under the new filter; the old filter's ten late rows are
  // not among them.
  EXPECT_EQ(ids().size(), 11);
}

TEST_F(MarketResourcesTest, AFailedPageIsNoEndOfTheList) {
  pages[{"|", 0}] = {.rows = 10};
  pages[{"|", 1}] = {.refusal = "服务繁忙"};
  auto m = market();
  settle();
  m->loadMore();
  settle();
  EXPECT_EQ(m->state().error, QStringLiteral("Exception: 服务繁忙"));
  EXPECT_TRUE(m->state().moreFailed);
  EXPECT_TRUE(m->state().hasMore);
  // The index stays at the last page that loaded, so the retry asks for page 1 again and does not
  // skip it.
  EXPECT_EQ(m->pageIndex(), 0);
  EXPECT_EQ(m->state().items.size(), 10u);
  pages[{"|", 1}] = {.rows = 4};
  m->retry();
  settle();
  EXPECT_FALSE(m->state().error);
  // The 10 rows already loaded survive the failure and the retry adds 4, giving 14.
  EXPECT_EQ(m->state().items.size(), 14u);
  EXPECT_EQ(m->pageIndex(), 1);
  EXPECT_EQ(asked(), (QStringList{"|@0", "|@1", "|@1"}));
}

TEST_F(MarketResourcesTest, TheListsBelongToTheSignedInUserButTheCategoriesDoNot) {
  server->on("GET", "/v1/resources/categories",
             [](const RecordedRequest&) { return ScriptedReply::ok(Json::array({Json{{"id", 1}, {"name", "真题"}}})); });
  server->on("GET", "/v1/resources/uploaded", [](const RecordedRequest&) { return ScriptedReply::ok(Json::array()); });
  const auto categories = test::waitFor(state::awaitFuture(*container, resourceCategoriesProvider));
  ASSERT_EQ(categories.size(), 1u);
  EXPECT_EQ(categories.front().name, "真题");
  test::waitFor(state::awaitFuture(*container, uploadedResourcesProvider));
  market();
  settle();
  // Request counts for categories, uploads and market list, in that order.
  const auto counts = [this] {
    return std::vector<int>{server->requestCount("/v1/resources/categories"),
                            server->requestCount("/v1/resources/uploaded"), server->requestCount(kList)};
  };
  EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1}));
  // Another owner of the session: the user's lists are fetched again, the categories are kept.
  container->invalidate(userDataOwnerProvider);
  test::waitFor(state::awaitFuture(*container, resourceCategoriesProvider));
  test::waitFor(state::awaitFuture(*container, uploadedResourcesProvider));
  // The notifier has to be read again here: this read starts the new owner's load, which settle()
  // then waits for.
  market();
  settle();
  EXPECT_EQ(counts(), (std::vector<int>{1, 2, 2}));
}

}  // namespace
}  // namespace pellbrook
