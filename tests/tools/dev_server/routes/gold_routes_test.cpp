/*
 * Tests the daily gold reward and its ledger, with the fixture's clock moved by hand to cross
 * midnight in Shanghai. Each claim is checked three ways: in its own reply, in the balance shown
 * on the account, and in the history list. The second test uses two guests to show that ledgers
 * are separate and that balances survive a restart of the server.
 */
#include <QTimeZone>

#include <gtest/gtest.h>

#include "support/api_service.h"
#include "support/dev_server_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

const QString kGoldPhone = QStringLiteral("13600000047");
const QString kGoldPassword = QStringLiteral("gold-pass-1");

class GoldRoutesTest : public test::DevServerTest {
 protected:
  Json claim() {
    GoldApiService gold(*client);
    return test::waitFor(gold.addForDailyPunch()).data;
  }
  Json user() { return get(QStringLiteral("/v1/auth/user")); }
  Json history(int pageIndex) {
    GoldApiService gold(*client);
    return test::waitFor(gold.history(pageIndex)).data;
  }
  // Registration alone doesn't sign in; the tokens kept from the login make the later calls run as
  // this member.
  void signInMember() {
    registerAccount(kGoldPhone, kGoldPassword);
    const Json signedIn = login(kGoldPhone, kGoldPassword);
    ASSERT_EQ(signedIn["success"], true) << signedIn.dump();
    keepTokens(signedIn, false);
  }
};

TEST_F(GoldRoutesTest, TheDailyRewardIsPaidOncePerShanghaiDay) {
  // 23:59 in Shanghai, then the first minute of the next day there.
  clock->set(QDateTime(QDate(2026, 3, 10), QTime(15, 59), QTimeZone::utc()));
  signInMember();
  ASSERT_EQ(user()["gold"], 0);
  struct Case {
    QTime utc;
    bool awarded;
    int balance;
  };
  // Shanghai is eight hours ahead of UTC, so 15:59:59 is still 23:59:59 on 10 March and 16:00 is
  // midnight on the 11th. The second reward comes one minute after the first, which a rule of 24
  // hours or of UTC days would refuse.
  const std::vector<Case> cases = {
      {QTime(15, 59), true, 10},
      {QTime(15, 59, 59), false, 10},
      {QTime(16, 0), true, 20},
      {QTime(16, 0, 30), false, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utc.toString().toStdString());
    clock->set(QDateTime(QDate(2026, 3, 10), c.utc, QTimeZone::utc()));
    const Json reply = claim();
    // A repeated claim is still a success; only awarded tells that nothing was paid.
    ASSERT_EQ(reply["success"], true) << reply.dump();
    EXPECT_EQ(reply["awarded"], c.awarded);
    EXPECT_EQ(reply["currentGold"], c.balance);
    if (c.awarded) {
      EXPECT_EQ(reply["delta"], 10);
      EXPECT_EQ(reply["scene"], "daily_punch_reward");
      EXPECT_TRUE(reply["historyId"].is_string() && !reply["historyId"].get<std::string>().empty());
    }
    EXPECT_EQ(user()["gold"], c.balance) << "the account's balance is the ledger's";
  }

  // The ledger lists both rewards, newest first.
  const Json page = history(0);
  ASSERT_EQ(page["success"], true) << page.dump();
  // Four claims were made but two were paid, and a claim that pays nothing leaves no entry. Pages
  // count from 0, so page 1 is already empty.
  ASSERT_EQ(page["items"].size(), 2u);
  EXPECT_EQ(page["hasMore"], false);
  EXPECT_EQ(page["items"][0]["balanceAfter"], 20);
  EXPECT_EQ(page["items"][1]["balanceAfter"], 10);
  for (const Json& item : page["items"]) {
    EXPECT_EQ(item["scene"], "daily_punch_reward");
    EXPECT_EQ(item["delta"], 10);
  }
  EXPECT_EQ(history(1)["items"].size(), 0u);
}

TEST_F(GoldRoutesTest, EveryAccountHasItsOwnLedgerAGuestsToo) {
  signInGuest("device-gold-1");
  EXPECT_EQ(claim()["awarded"], true);
  EXPECT_EQ(user()["gold"], 10);
  signInGuest("device-gold-2");
  // The first guest has just been paid; a shared ledger would show 10 here.
  EXPECT_EQ(user()["gold"], 0);
  EXPECT_EQ(claim()["awarded"], true);
  EXPECT_EQ(claim()["awarded"], false);

  // The ledger outlives the server.
  startServer();
  // The guest isn't signed in again: the tokens from before the restart are still accepted, and
  // the day's claim is still remembered.
  EXPECT_EQ(user()["gold"], 10);
  EXPECT_EQ(claim()["awarded"], false);
}

}  // namespace
}  // namespace pellbrook
