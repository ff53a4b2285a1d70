/*
 * Runs the resource market's page models against a live dev server, from earning gold to buying,
 * reporting and uploading. SetUp registers and logs in a member inside a container whose providers
 * use the test's client, and the page models and the user notifier share that container, so a
 * purchase on a page shows in the user's balance. Actions finish asynchronously: a test starts
 * one, waits until the model's state shows it is over, and then checks rows, messages and the
 * router's location. hear() has to be called before the action whose messages are to be checked.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "data/areas/gold/gold_api_service.h"
#include "core/errors/app_error.h"
#include "data/areas/gold/gold_service.h"
#include "data/areas/resources/resource_providers.h"
#include "data/areas/resources/resource_service.h"
#include "data/storage/preferences_provider.h"
#include "data/session/current_user_provider.h"
#include "support/dev_server_fixture.h"
#include "support/recording_platform.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/pages/resource_market/my_resources_tab_model.h"
#include "ui/pages/resource_market/resource_market_page_model.h"
#include "ui/pages/resource_market/resource_upload_page_model.h"

namespace pellbrook {
namespace {

const QString kMarketPhone = QStringLiteral("13600006262");
const QString kMarketPassword = QStringLiteral("market-pages-1");

// The market's pages as a member uses them against the dev server: gold
// earned through the day's claims, a purchase, its share opened, an upload.
class ResourceMarketPagesFlowTest : public test::DevServerTest {
 protected:
  // The base SetUp comes first because the client, preferences and server it provides are used
  // right below.
  void SetUp() override {
    DevServerTest::SetUp();
    registerAccount(kMarketPhone, kMarketPassword);
    // The resource service override captures this raw pointer, so the client must outlive the
    // container; TearDown keeps that order.
    ApiClient* c = client.get();
    opener = std::make_shared<test::RecordingOpener>();
    // With the external opener failing, an opened share has to end up in the app's own page, which
    // the purchase test sees as /webview.
    opener->works = false;
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        authServiceOnClient(), currentUserWithoutAnalytics(), state::overrideWithValue(sharedPreferencesProvider, prefs),
        resourceApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<ResourceApiService>(*c); }),
        state::overrideWithValue(externalLinkOpenerProvider, std::shared_ptr<ExternalLinkOpener>(opener))});
    user = container->read(currentUserProvider);
    // Logging in waits for the restored session, so that the two do not change the user at the
    // same time.
    ASSERT_TRUE(test::waitUntil([&] { return user->restored(); }));
    test::waitFor(user->login(kMarketPhone, kMarketPassword));
    ASSERT_TRUE(user->formalAccount());
  }
  void TearDown() override {
    // The user and the container are let go while the client still exists. The container is
    // checked for null because TearDown also runs when SetUp stopped early.
    user.reset();
    if (container) container->dispose();
    DevServerTest::TearDown();
  }
  // What `model` says from now on goes to saidBy.
  void hear(PageModel& model) {
    // Each call starts a new list, and the connection keeps its own reference to it. A model heard
    // earlier goes on writing to its old list, so saidBy holds the messages of the last model
    // only.
    auto said = std::make_shared<QStringList>();
    QObject::connect(&model, &PageModel::message, &model,
                     [said](const QString& text, PageModel::MessageKind) { *said << text; });
    saidBy = said;
  }

  std::shared_ptr<test::RecordingOpener> opener;
  std::shared_ptr<state::Container> container;
  std::shared_ptr<CurrentUserNotifier> user;
  // Null until hear() is called.
  std::shared_ptr<QStringList> saidBy;
  AppRouter router{buildRouteTable()};
};

TEST_F(ResourceMarketPagesFlowTest, EarnedGoldBuysAResourceWhoseShareOpensFromMyPurchases) {
  // This service works on the client directly, beside the container, so the notifier learns of the
  // gold only through refreshGold below.
  GoldService gold(std::make_shared<GoldApiService>(*client));
  // Pointers to member functions let one loop make the three claims, and each must be awarded for
  // the balance to reach 110.
  for (auto claim : {&GoldService::addForDailyPunch, &GoldService::addForComment, &GoldService::addForDouyin}) {
    ASSERT_TRUE(test::waitFor((gold.*claim)()).awarded);
  }
  test::waitFor(user->refreshGold());
  ASSERT_EQ(user->state()->gold, 110);

  // Puts a page beneath the market, so that the market is pushed onto a stack as in the app.
  router.go(QStringLiteral("/help"));
  router.push(QStringLiteral("/resource_market"));
  ResourceMarketPageModel market(container, &router);
  hear(market);
  ASSERT_TRUE(test::waitUntil([&] { return market.rows().size() == 10; }));
  const QVariantMap first = market.rows().front().toMap();
  ASSERT_FALSE(first.value("purchased").toBool());
  // The row carries the price as display text. Reading it here keeps the test free of a fixed
  // price: a row showing "30" would leave 110 - 30 = 80 gold.
  const qint64 price = first.value("gold").toString().toLongLong();
  // buy() only asks for confirmation; the purchase starts with confirmBuy().
  market.buy(first.value("id").toString());
  ASSERT_TRUE(market.confirmingBuy());
  market.confirmBuy();
  ASSERT_TRUE(test::waitUntil([&] { return market.buyingId().isEmpty(); }));
  EXPECT_EQ(*saidBy, QStringList{QStringLiteral("成功")});
  EXPECT_TRUE(market.rows().front().toMap().value("purchased").toBool());
  // The balance is waited for separately, as it may arrive after the purchase has ended.
  EXPECT_TRUE(test::waitUntil([&] { return user->state()->gold == 110 - price; })) << "the balance follows";

  // A second model loads the purchases itself, so the row it shows does not depend on the market
  // page's copy.
  MyResourcesTabModel bought(container, &router, QStringLiteral("purchased"));
  hear(bought);
  ASSERT_TRUE(test::waitUntil([&] { return bought.status() == QLatin1String("ready"); }));
  ASSERT_EQ(bought.rows().size(), 1);
  EXPECT_EQ(bought.rows().front().toMap().value("id"), first.value("id"));
  bought.open(first.value("id").toString());
  // Read straight after open() with no wait, so the copy to the clipboard must be done before
  // open() returns.
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied.startsWith(QStringLiteral("https://pan.baidu.com/s/dev-"))) << copied.toStdString();
  EXPECT_TRUE(copied.contains(QStringLiteral("  "))) << "the address, two spaces, the code";
  EXPECT_EQ(router.location(), QStringLiteral("/webview"));
}

TEST_F(ResourceMarketPagesFlowTest, ADeadShareReportedFromTheMarketIsKeptByTheServerOnce) {
  GoldService gold(std::make_shared<GoldApiService>(*client));
  ASSERT_TRUE(test::waitFor(gold.addForComment()).awarded);
  test::waitFor(user->refreshGold());
  router.go(QStringLiteral("/help"));
  router.push(QStringLiteral("/resource_market"));
  ResourceMarketPageModel market(container, &router);
  hear(market);
  ASSERT_TRUE(test::waitUntil([&] { return market.rows().size() == 10; }));
  const QString id = market.rows().front().toMap().value("id").toString();
  // This second row is never bought; the last part of the test needs such a resource.
  const QString other = market.rows().at(1).toMap().value("id").toString();
  market.buy(id);
  // Confirming waits until the model finds the gold sufficient; here the member has made one claim
  // instead of three.
  ASSERT_TRUE(test::waitUntil([&] { return market.canAffordBuy(); }));
  market.confirmBuy();
  ASSERT_TRUE(test::waitUntil([&] { return market.buyingId().isEmpty(); }));

  // Drops the purchase message, so that the first report leaves one message and the second makes
  // two.
  saidBy->clear();
  market.reportInvalid(id);
  ASSERT_TRUE(market.confirmingReport());
  market.confirmReport();
  ASSERT_TRUE(test::waitUntil([&] { return market.reportingId().isEmpty(); }));
  EXPECT_EQ(*saidBy, QStringList{QStringLiteral("感谢反馈，我们将在24小时内处理你的反馈")});
  // Once more: taken, but kept once.
  market.reportInvalid(id);
  market.confirmReport();
  // The second message shows that the repeated report has been answered; an empty reportingId
  // alone would also fit the time before it.
  ASSERT_TRUE(test::waitUntil([&] { return market.reportingId().isEmpty() && saidBy->size() == 2; }));
  // Looks at the server's stored state, because the page cannot tell whether the repeat added a
  // second record.
  const Json reports = devServer->stateFile(QStringLiteral("resources"))->data()["reports"];
  ASSERT_EQ(reports.size(), 1u) << reports.dump();
  EXPECT_EQ(reports[0]["resourceId"], Json(id.toStdString()));
  EXPECT_EQ(reports[0]["userId"], Json(user->state()->id.toStdString()));
  EXPECT_EQ(reports[0]["status"], "pending");

  // A resource not bought cannot be reported.
  ResourceService service(std::make_shared<ResourceApiService>(*client));
  // The service is called without the page model, so the refusal has to come from beneath the
  // page. A call that throws nothing would pass unnoticed without the ADD_FAILURE.
  try {
    test::waitFor(service.reportInvalid(other));
    ADD_FAILURE() << "a report of a resource not bought was taken";
  } catch (const ServiceError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("购买后才能反馈该资源"));
  }
}

TEST_F(ResourceMarketPagesFlowTest, AnUploadWithItsScreenshotShowsInMyUploads) {
  // The directory and the picture in it are removed when this object goes, so it lives for the
  // whole test.
  QTemporaryDir pictures;
  const QString png = pictures.filePath(QStringLiteral("shot.png"));
  QImage picture(640, 360, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(png, "PNG"));

  router.go(QStringLiteral("/help"));
  router.push(QStringLiteral("/resource_upload"));
  ResourceUploadPageModel form(container, &router);
  hear(form);
  // The form and its categories load separately, and both are needed before a category can be
  // chosen.
  ASSERT_TRUE(test::waitUntil([&] { return form.ready() && !form.categoriesLoading(); }));
  ASSERT_EQ(form.categories().size(), 5);
  form.setTitle(QStringLiteral("网络工程师 历年真题精讲"));
  // The share address and its code go in as one text, the way a user would paste them.
  form.setCloudDisk(QStringLiteral("https://pan.baidu.com/s/mine 提取码 k9k9"));
  form.setPrice(QStringLiteral("15"));
  const QVariantMap category = form.categories().front().toMap();
  form.chooseCategory(category.value("id").toString(), category.value("name").toString());
  form.setIntroduction(QStringLiteral("十年真题，逐题讲解"));
  form.screenshotPicked(QUrl::fromLocalFile(png));
  // The screenshot is taken in asynchronously; submitting before its URL is set would not test an
  // upload with a picture.
  ASSERT_TRUE(test::waitUntil([&] { return !form.screenshotUrl().isEmpty(); }));
  form.submit();
  // A successful submit leaves the form for the page beneath it, so the location marks the end of
  // the upload.
  ASSERT_TRUE(test::waitUntil([&] { return router.location() == QLatin1String("/help"); }));
  EXPECT_EQ(*saidBy, QStringList{QStringLiteral("提交成功！")});

  // Loaded anew, so the row shows what the server kept and not what the form held.
  MyResourcesTabModel mine(container, &router, QStringLiteral("uploaded"));
  ASSERT_TRUE(test::waitUntil([&] { return mine.status() == QLatin1String("ready"); }));
  ASSERT_EQ(mine.rows().size(), 1);
  const QVariantMap row = mine.rows().front().toMap();
  EXPECT_EQ(row.value("title"), QStringLiteral("网络工程师 历年真题精讲"));
  EXPECT_EQ(row.value("showContent"), QStringLiteral("十年真题，逐题讲解"));
  EXPECT_EQ(row.value("gold"), QStringLiteral("15"));
  EXPECT_EQ(row.value("buyers"), QStringLiteral("购买人数: 0"));
  // The picture was picked as a PNG, but the stored screenshot is listed under a .jpg name.
  EXPECT_TRUE(row.value("captureUrl").toString().endsWith(QStringLiteral(".jpg")));
}

}  // namespace
}  // namespace pellbrook
