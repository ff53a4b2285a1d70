/*
 * Runs the gold and market services against a live dev server and checks what each action does to
 * the coins of the members involved. The fixture registers a buyer and an uploader, and signIn()
 * swaps the kept tokens while both services stay the same, so each call acts for the member who
 * signed in last. Rewards are the only income a test gives the buyer, which makes later balances
 * exact sums. The helpers turn a ServiceError into its message, so a refusal can be compared as
 * text.
 */
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include "core/errors/app_error.h"
#include "data/areas/gold/gold_api_service.h"
#include "data/areas/gold/gold_service.h"
#include "data/areas/resources/resource_service.h"
#include "data/storage/preferences_provider.h"
#include "data/session/current_user_provider.h"
#include "support/dev_server_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

const QString kBuyerPhone = QStringLiteral("13600005050");
const QString kSellerPhone = QStringLiteral("13600005151");
const QString kPassword = QStringLiteral("market-pass-1");

// The gold and market services as the app has them, against the dev server,
// for two members: a buyer and an uploader.
class GoldMarketFlowTest : public test::DevServerTest {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    registerAccount(kBuyerPhone, kPassword);
    registerAccount(kSellerPhone, kPassword);
    gold = std::make_unique<GoldService>(std::make_shared<GoldApiService>(*client));
    market = std::make_unique<ResourceService>(std::make_shared<ResourceApiService>(*client));
  }
  void TearDown() override {
    // The services are built on the fixture's client, so they go before the base class takes its
    // own parts down. Only the rewards test makes a container, hence the check.
    gold.reset();
    market.reset();
    if (container) container->dispose();
    DevServerTest::TearDown();
  }
  void signIn(const QString& phone) {
    const Json signedIn = login(phone, kPassword);
    // In a helper this assertion leaves signIn() only, not the test that called it. On a failed
    // login the earlier member's tokens stay in use.
    ASSERT_EQ(signedIn["success"], true) << signedIn.dump();
    keepTokens(signedIn, false);
  }
  // Read from the server's user record rather than from a service, for whoever signed in last.
  qint64 balance() { return get(QStringLiteral("/v1/auth/user"))["gold"].get<qint64>(); }
  // Gives the refusal's message, or an empty string when the purchase went through. An exception
  // of another type is not caught here and fails the test.
  QString buyFailure(const QString& id) {
    try {
      test::waitFor(market->buyResource(id));
    } catch (const ServiceError& e) {
      return e.message();
    }
    return {};
  }
  // The three rewards of the day for the signed-in member: 110 coins.
  void earnRewards() {
    // Claims in a fixed order, each twice: the first call pays and the second must not. The
    // balance runs 10, 60, 110, which the ledger check relies on.
    for (auto claim : {&GoldService::addForDailyPunch, &GoldService::addForComment, &GoldService::addForDouyin}) {
      EXPECT_TRUE(test::waitFor((gold.get()->*claim)()).awarded);
      EXPECT_FALSE(test::waitFor((gold.get()->*claim)()).awarded) << "once a day";
    }
  }
  // Gives an empty string on success and the refusal's message otherwise. The temporary screenshot
  // is deleted on return, so the upload is waited for inside.
  QString upload(const QString& price, const QString& title) {
    QTemporaryFile shot;
    shot.setAutoRemove(true);
    EXPECT_TRUE(shot.open());
    // The space after \xe0 ends the escape; without it the letter "a" would be read as another hex
    // digit. The length 24 is 4 marker bytes and 20 of text.
    shot.write(QByteArray("\xff\xd8\xff\xe0 a jpeg of the share", 24));
    // The service gets only the file name, so the buffered bytes must reach the disk before it
    // reads the file.
    shot.flush();
    try {
      EXPECT_TRUE(test::waitFor(market->createResource("3", shot.fileName(), price, title, "https://pan.example/s/up",
                                                      QStringLiteral("含范文与点评，逐篇批注"))));
    } catch (const ServiceError& e) {
      return e.message();
    }
    return {};
  }

  std::unique_ptr<GoldService> gold;
  std::unique_ptr<ResourceService> market;
  std::shared_ptr<state::Container> container;
};

TEST_F(GoldMarketFlowTest, RewardsMoveTheBalanceTheUserRecordAndTheLedger) {
  container = std::make_shared<state::Container>(std::vector<state::Override>{
      authServiceOnClient(), currentUserWithoutAnalytics(), state::overrideWithValue(sharedPreferencesProvider, prefs)});
  auto user = container->read(currentUserProvider);
  // The user record restores itself in the background; the login waits until that is over.
  ASSERT_TRUE(test::waitUntil([&] { return user->restored(); }));
  test::waitFor(user->login(kBuyerPhone, kPassword));
  ASSERT_TRUE(user->signedIn());
  earnRewards();
  // The rewards were claimed through the service directly, so the user record has to fetch the new
  // balance.
  test::waitFor(user->refreshGold());
  EXPECT_EQ(user->state()->gold, 110);

  const GoldHistoryPage page = test::waitFor(gold->getHistory(0));
  std::vector<std::pair<QString, qint64>> ledger;
  // The entries come newest first, each with the balance right after it: 10, then 10 + 50 = 60,
  // then 60 + 50 = 110.
  for (const GoldHistoryItem& item : page.items) ledger.emplace_back(item.scene, item.balanceAfter);
  EXPECT_EQ(ledger, (std::vector<std::pair<QString, qint64>>{
                        {"douyin_reward", 110}, {"comment_reward", 60}, {"daily_punch_reward", 10}}));
  EXPECT_FALSE(page.hasMore);
  ASSERT_TRUE(page.items.front().createTime);
}

TEST_F(GoldMarketFlowTest, TheMarketListsFiltersAndPagesWithScreenshotsOpenToAll) {
  signIn(kBuyerPhone);
  const auto categories = test::waitFor(market->getCategories());
  ASSERT_EQ(categories.size(), 5u);
  EXPECT_EQ(categories.front().name, "历年真题");

  std::vector<std::size_t> sizes;
  // Pages count from 0. The 25 resources fill two pages of 10 and one of 5, and a page past the
  // end is empty, not an error.
  for (int page = 0; page < 4; ++page) {
    sizes.push_back(test::waitFor(market->getResources(std::nullopt, page, std::nullopt)).size());
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 10, 5, 0}));

  const auto papers = test::waitFor(market->getResources(QStringLiteral("2"), 0, std::nullopt));
  ASSERT_EQ(papers.size(), 5u);
  for (const ResourceItem& item : papers) {
    EXPECT_EQ(item.className, QStringLiteral("模拟试卷"));
    EXPECT_FALSE(item.isPurchased()) << "another user's address stays hidden";
    EXPECT_GT(item.wholeGold(), 0);
  }
  const auto searched = test::waitFor(market->getResources(std::nullopt, 0, QStringLiteral("网络工程师")));
  ASSERT_FALSE(searched.empty());
  for (const ResourceItem& item : searched) EXPECT_TRUE(item.title.contains("网络工程师"));

  // The screenshot: a full address, passed on unchanged, served without a token.
  const QString url = papers.front().fullCaptureUrl();
  EXPECT_EQ(url, papers.front().yunCapture);
  EXPECT_TRUE(url.startsWith(devServer->baseUrl() + "/files/"));
  // A bare network manager knows nothing of the client's tokens, so a 200 here shows that the file
  // needs no sign-in.
  QNetworkAccessManager net;
  std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(QUrl(url))));
  ASSERT_TRUE(test::waitUntil([&] { return reply->isFinished(); }));
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
  EXPECT_TRUE(reply->readAll().startsWith("\x89PNG"));
}

TEST_F(GoldMarketFlowTest, AnUploadShowsInMyUploadsAndABuyPaysTheUploader) {
  signIn(kSellerPhone);
  struct Refusal {
    QString price;
    QString failure;
  };
  // Negative, fractional and non-numeric prices get the same refusal. The single entry in the
  // uploads below shows that none of them left a listing behind.
  for (const Refusal& r : {Refusal{"-5", "价格须为 0 或正整数"}, Refusal{"12.5", "价格须为 0 或正整数"},
                           Refusal{"abc", "价格须为 0 或正整数"}}) {
    EXPECT_EQ(upload(r.price, "不该上架"), r.failure) << r.price.toStdString();
  }
  ASSERT_EQ(upload("30", "架构论文范文 20 篇"), QString());
  const auto mine = test::waitFor(market->getUploadedResources());
  ASSERT_EQ(mine.size(), 1u);
  const ResourceItem offered = mine.front();
  EXPECT_EQ(offered.title, "架构论文范文 20 篇");
  EXPECT_EQ(offered.showContent, "含范文与点评，逐篇批注") << "the introduction is listed under the title";
  EXPECT_EQ(offered.wholeGold(), 30);
  EXPECT_TRUE(offered.isPurchased()) << "the uploader sees the address";
  // Taken before the sale, so the credit can be checked as a difference.
  const qint64 sellerBefore = balance();

  signIn(kBuyerPhone);
  EXPECT_TRUE(test::waitFor(market->getUploadedResources()).empty()) << "uploads are each caller's";
  // The buyer has claimed no reward yet and cannot pay 30. The refused attempt must cost nothing,
  // or the 80 below would not come out.
  EXPECT_EQ(buyFailure(offered.id), "金币不足");
  earnRewards();
  const ResourceItem bought = test::waitFor(market->buyResource(offered.id));
  EXPECT_EQ(bought.id, offered.id);
  EXPECT_EQ(bought.yunPath, QStringLiteral("https://pan.example/s/up"));
  EXPECT_TRUE(bought.orderId.has_value());
  EXPECT_EQ(bought.buyCout, 1);
  // 110 from the rewards less the price of 30.
  EXPECT_EQ(balance(), 80);
  const auto purchased = test::waitFor(market->getPurchasedResources());
  ASSERT_EQ(purchased.size(), 1u);
  EXPECT_EQ(purchased.front().id, offered.id);
  // The newest entry comes first, so this is the purchase and not one of the rewards.
  const GoldHistoryItem debit = test::waitFor(gold->getHistory(0)).items.front();
  EXPECT_EQ(debit.scene, "resource_purchase_debit");
  EXPECT_EQ(debit.delta, -30);
  EXPECT_EQ(debit.resourceTitle, "架构论文范文 20 篇");
  // Bought again: nothing more is charged.
  test::waitFor(market->buyResource(offered.id));
  // A second charge would have left 50.
  EXPECT_EQ(balance(), 80);

  signIn(kSellerPhone);
  EXPECT_EQ(balance(), sellerBefore + 30);
  const GoldHistoryItem credit = test::waitFor(gold->getHistory(0)).items.front();
  EXPECT_EQ(credit.scene, "resource_sale_credit");
  EXPECT_EQ(credit.delta, 30);
  EXPECT_EQ(credit.counterpartyNickName, "新同学");
  // A sale enters the uploader's ledger but not the list of purchases.
  EXPECT_TRUE(test::waitFor(market->getPurchasedResources()).empty());
}

}  // namespace
}  // namespace pellbrook
