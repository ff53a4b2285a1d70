/*
 * Checks the help hub's model: who may use its controls, how a reward claim plays out, and which
 * rows the earn-gold sheet lists. A test first picks the caller with restoreUser(), then openHub()
 * goes to the help page, builds the model and waits for a member's balance refresh. Both claim
 * endpoints share one handler steered by `awarded` and `claimRefusal`, and an award raises the
 * same `gold` that the user's balance is refreshed from. Results are read from the router's
 * location, the collected messages, the links opened and the server's request counts, which add up
 * over a test and are therefore compared with a value taken just before the action.
 */
#include "ui/pages/help/help_page_model.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/config/build_settings.h"
#include "data/areas/gold/gold_api_service.h"
#include "data/areas/app_config/server_config_providers.h"
#include "support/resource_market_fixture.h"
#include "support/wait.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;
using HubCaller = test::ResourceMarketFixture::Caller;

const QString kCommentClaim = QStringLiteral("/v1/gold/add-for-comment");
const QString kDouyinClaim = QStringLiteral("/v1/gold/add-for-douyin");

// The hub over the market fixture's server: its user (with a gold balance),
// the two reward claims, a recording link opener and the server's flag.
class HelpHubTest : public test::ResourceMarketFixture {
 protected:
  // The gold service talks to the fixture's own client, so claims reach the same scripted server
  // as the user requests and can be counted there.
  std::vector<state::Override> moreOverrides() override {
    ApiClient* c = client.get();
    return {goldApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<GoldApiService>(*c); }),
            // No start-up configuration from the server: the tests set the flag.
            serverConfigFetchProvider.overrideWith([](state::Ref&) -> ServerConfigFetch {
              return []() -> QCoro::Task<Json> { co_return Json(); };
            })};
  }
  void SetUp() override {
    ResourceMarketFixture::SetUp();
    opener->works = true;
    for (const QString& path : {kCommentClaim, kDouyinClaim}) {
      // A refusal is checked first, so a refused claim leaves the balance alone whatever `awarded`
      // says. A claim that is accepted but not awarded still succeeds and returns the unchanged
      // balance; an awarded one takes 100 to 150.
      server->on("POST", path, [this](const RecordedRequest&) {
        if (!claimRefusal.isEmpty()) return ScriptedReply::refuse(claimRefusal);
        if (awarded) gold += 50;
        return ScriptedReply::ok(Json{{"awarded", awarded}, {"currentGold", gold}});
      });
    }
  }

  // Feeds the provider a reply in the server's form, so the flag takes the normal path and can
  // also be changed while a hub is open.
  void setFlag(bool on) {
    container->read(serverConfigProvider)->applyReply(Json{{"success", true}, {"showHideInfo", on}});
  }
  // Call restoreUser() first, because the wait below depends on who is signed in when the hub
  // opens. Going to the help page first gives each hub the same starting location, even when the
  // previous one ended on the sign-in page.
  std::unique_ptr<HelpPageModel> openHub() {
    router.go(QStringLiteral("/help"));
    auto vm = std::make_unique<HelpPageModel>(container, &router);
    // Failures are stored with a "✗ " prefix, so one list of strings checks the text, the kind and
    // the order of the messages. The model is also the connection's context, which ends the
    // connection with it.
    QObject::connect(vm.get(), &PageModel::message, vm.get(),
                     [this](const QString& text, PageModel::MessageKind kind) {
                       messages << (kind == PageModel::MessageKind::Failure ? QStringLiteral("✗ ") : QString()) + text;
                     });
    // A member's balance refresh after the entry transition.
    const int before = server->requestCount(kUser);
    const auto user = container->read(currentUserProvider);
    const bool member = user->signedIn() && !user->guestSession();
    // Without a member there is no refresh to wait for, and the condition holds at once. EXPECT is
    // used because ASSERT returns without a value and cannot stand in a function that returns one.
    EXPECT_TRUE(test::waitUntil([&] { return !member || server->requestCount(kUser) > before; }));
    // The condition never holds, so this simply lets 50 ms pass. The wait above ends when the
    // request is seen, which is before its reply has been handled.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(50));  // its reply lands
    return vm;
  }
  static QStringList keys(const QVariantList& rows) {
    QStringList out;
    for (const QVariant& row : rows) out << row.toMap().value("key").toString();
    return out;
  }
  static QList<bool> dividers(const QVariantList& rows) {
    QList<bool> out;
    for (const QVariant& row : rows) out << row.toMap().value("divider").toBool();
    return out;
  }

  // Collects from each hub opened in the test; a test that wants only the messages of one action
  // clears it first.
  QStringList messages;
  bool awarded = true;
  QString claimRefusal;
};

// Each of the seven controls is pressed by each of the four kinds of caller. A signed-in user
// whose nickname is blank counts as no member here and is sent to sign in like a visitor.
TEST_F(HelpHubTest, EveryProtectedControlSendsAnyoneButAMemberToSignIn) {
  struct Control {
    const char* what;
    std::function<void(HelpPageModel&)> press;
    QString memberGoesTo;  // empty: the hub's sheet opens
    QString claim;         // the claim a member's press sends
  };
  const std::vector<Control> controls = {
      {"赚金币", [](HelpPageModel& m) { m.openEarnGoldSheet(); }, {}, {}},
      {"明细", [](HelpPageModel& m) { m.openGoldHistory(); }, "/gold-history", {}},
      {"已购买", [](HelpPageModel& m) { m.openPurchased(); }, "/resource_market?tab=1", {}},
      {"我的上传", [](HelpPageModel& m) { m.openMyUploads(); }, "/resource_market?tab=2", {}},
      {"上传资源 and the header +", [](HelpPageModel& m) { m.openUploadForm(); }, "/resource_upload", {}},
      {"帮忙评价", [](HelpPageModel& m) { test::waitFor(m.claimReward(HelpPageModel::Reward::Review)); }, "/help",
       kCommentClaim},
      {"关注抖音", [](HelpPageModel& m) { test::waitFor(m.claimReward(HelpPageModel::Reward::Douyin)); }, "/help",
       kDouyinClaim},
  };
  const std::pair<const char*, HubCaller> callers[] = {{"nobody", HubCaller::nobody},
                                                       {"a guest session", HubCaller::guest},
                                                       {"a nickname of blanks", HubCaller::blankNickname},
                                                       {"a member", HubCaller::member}};
  for (const auto& [who, caller] : callers) {
    restoreUser(caller);
    const bool member = caller == HubCaller::member;
    for (const Control& control : controls) {
      SCOPED_TRACE(std::string(who) + ", " + control.what);
      // A new hub for each press: the previous one may have left the router elsewhere or its sheet
      // open.
      auto vm = openHub();
      const int claims = control.claim.isEmpty() ? 0 : server->requestCount(control.claim);
      control.press(*vm);
      if (!member) {
        EXPECT_EQ(router.location(), QStringLiteral("/login"));
        EXPECT_FALSE(vm->earnGoldSheetOpen());
      } else if (control.memberGoesTo.isEmpty()) {
        EXPECT_TRUE(vm->earnGoldSheetOpen());
        EXPECT_EQ(router.location(), QStringLiteral("/help"));
      } else {
        EXPECT_EQ(router.location(), control.memberGoesTo);
      }
      // The count must stay the same for the other callers: being sent to sign in is not enough if
      // the claim went out as well.
      if (!control.claim.isEmpty()) {
        EXPECT_EQ(server->requestCount(control.claim), claims + (member ? 1 : 0)) << "a claim only for a member";
      }
    }
    // Browsing asks nobody.
    auto vm = openHub();
    vm->browseAllResources();
    EXPECT_EQ(router.location(), QStringLiteral("/resource_market?tab=0")) << who;
  }
}

TEST_F(HelpHubTest, TheBalanceIsTheUsersGoldRefreshedOnEntryAndAVisitorIsNotSentToSignIn) {
  restoreUser(HubCaller::member);
  gold = 260;  // the server's balance moved since the user was stored
  auto vm = openHub();
  EXPECT_TRUE(test::waitUntil([&] { return vm->balance() == 260; }));
  EXPECT_EQ(router.location(), QStringLiteral("/help"));

  // Signed out or a guest: no refresh, and the hub stays where it is: the
  // sign-in page opens only when asked for.
  vm.reset();
  for (const HubCaller caller : {HubCaller::nobody, HubCaller::guest}) {
    restoreUser(caller);
    router.go(QStringLiteral("/help"));
    // Taken before the model is built, so that a request sent on entry would show up. openHub()
    // takes its own count only after building the model, so it is not used here.
    const int asked = server->requestCount(kUser);
    HelpPageModel visitor(container, &router);
    if (caller == HubCaller::nobody) {
      EXPECT_EQ(visitor.balance(), 0);
    }
    // Leaves 150 ms for an unwanted request or a move to the sign-in page to happen before both
    // are ruled out.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(150));
    EXPECT_EQ(router.location(), QStringLiteral("/help"));
    EXPECT_EQ(server->requestCount(kUser), asked);
  }

  // Any other failure of the refresh says nothing and stays.
  restoreUser(HubCaller::member);
  // From here on the user request fails with 503. openHub() still gets through, because it waits
  // for the request to arrive and not for it to succeed.
  server->on("GET", kUser, [](const RecordedRequest&) { return ScriptedReply::plain(Json::object(), 503); });
  auto failing = openHub();
  test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(router.location(), QStringLiteral("/help"));
  EXPECT_TRUE(messages.isEmpty());
}

// A reward already given today says so and stays said: its target is not
// opened again (nothing is left to earn there, and a browser coming up or a
// failure to open one would hide the answer).
TEST_F(HelpHubTest, AClaimSaysWhatCameOfItOpensItsTargetThenRefreshesTheBalance) {
  struct Case {
    const char* what;
    HelpPageModel::Reward reward;
    bool awarded;
    QString refusal;
    bool opens;
    QStringList messages;
    qint64 balance;
  };
  const QString review = QString::fromUtf8(build::kReviewPageUrl);
  const QString douyin = QString::fromUtf8(build::kDouyinProfileUrl);
  // `opens` says whether the link opener works, not whether something is opened. The rows for a
  // reward already given use both values: with a working opener nothing may be opened, and with a
  // broken one no failure may be reported, since no attempt is made.
  const std::vector<Case> cases = {
      {"review awarded", HelpPageModel::Reward::Review, true, {}, true, {"评论成功后，请返回应用，刷新金币"}, 150},
      {"follow awarded", HelpPageModel::Reward::Douyin, true, {}, true, {"关注成功后，请返回应用，刷新金币"}, 150},
      {"review already given today", HelpPageModel::Reward::Review, false, {}, true, {"今日已领取评论奖励"}, 100},
      {"follow already given today", HelpPageModel::Reward::Douyin, false, {}, true, {"今日已领取抖音奖励"}, 100},
      {"review with no app store", HelpPageModel::Reward::Review, true, {}, false,
       {"评论成功后，请返回应用，刷新金币", "✗ 无法打开应用商店"}, 150},
      {"follow with no Douyin", HelpPageModel::Reward::Douyin, true, {}, false,
       {"关注成功后，请返回应用，刷新金币", "✗ 无法打开抖音"}, 150},
      {"follow already given, no Douyin", HelpPageModel::Reward::Douyin, false, {}, false,
       {"今日已领取抖音奖励"}, 100},
      {"review refused", HelpPageModel::Reward::Review, true, "今日奖励已发完", true,
       {"✗ 添加金币失败: 今日奖励已发完"}, 100},
  };
  QStringList logged;
  // The sink writes to a local list, so it has to be removed before the test ends; otherwise later
  // log lines would go to a list that no longer exists.
  LogUtils::setSinkForTesting([&logged](const QString& line) { logged << line; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset for each case because an award raises it by 50, and set before the hub opens because
    // the entry refresh reads it.
    gold = 100;
    restoreUser(HubCaller::member);
    awarded = c.awarded;
    claimRefusal = c.refusal;
    opener->works = c.opens;
    opener->opened.clear();
    logged.clear();
    auto vm = openHub();
    // Cleared, and the requests counted, only after the hub has opened, so that the entry refresh
    // does not mix with what the claim causes.
    messages.clear();
    const int refreshes = server->requestCount(kUser);
    test::waitFor(vm->claimReward(c.reward));
    EXPECT_EQ(messages, c.messages);
    const QString target = c.reward == HelpPageModel::Reward::Review ? review : douyin;
    // Two stages: `claimed` means the server accepted the request, `tried` that it also gave the
    // reward. For a reward already given the first is true and the second false, so the balance is
    // refreshed once, nothing is opened and it stays at 100. For the refused case both are false,
    // although its row has `awarded` set.
    const bool claimed = c.refusal.isEmpty();
    const bool tried = claimed && c.awarded;
    EXPECT_EQ(opener->opened, (tried && c.opens ? QList<QUrl>{QUrl(target)} : QList<QUrl>{}));
    EXPECT_EQ(server->requestCount(kUser), refreshes + (claimed ? 1 : 0)) << "refreshed only after a claim";
    EXPECT_EQ(vm->balance(), c.balance);
    const bool failedOpen = tried && !c.opens;
    // The log line must name the target that could not be opened, exactly once, and must be absent
    // when nothing was tried or the opening worked.
    EXPECT_EQ(logged.filter(QStringLiteral("打开外部链接失败: ") + target + QStringLiteral(", ")).size(),
              failedOpen ? 1 : 0);
  }
  LogUtils::setSinkForTesting(nullptr);
}

TEST_F(HelpHubTest, TheSheetListsItsRowsAsTheFlagWasWhenItOpened) {
  restoreUser(HubCaller::member);
  struct Case {
    bool flag;
    QStringList keys;
  };
  const Case cases[] = {{false, {"upload", "daily", "douyin"}}, {true, {"upload", "daily", "review", "douyin"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    setFlag(c.flag);
    auto vm = openHub();
    EXPECT_EQ(vm->showReviewReward(), c.flag) << "the 参与互助 card";
    vm->openEarnGoldSheet();
    ASSERT_TRUE(vm->earnGoldSheetOpen());
    EXPECT_EQ(keys(vm->sheetRows()), c.keys);
    // Three rows give true, true, false and four give true, true, true, false, so the check
    // follows the row count and not a fixed key.
    QList<bool> expected(c.keys.size(), true);
    expected.last() = false;
    EXPECT_EQ(dividers(vm->sheetRows()), expected) << "a divider after every row but the last";
    // The daily row is at index 1 with either flag, because the optional review row comes after
    // it.
    const QVariantMap daily = vm->sheetRows().at(1).toMap();
    EXPECT_EQ(daily.value("button").toString(), QString()) << "the daily row has no action";
    EXPECT_EQ(daily.value("note").toString(), QStringLiteral("自动累计"));
    // The flag changing while the sheet is open leaves its rows as they are.
    setFlag(!c.flag);
    EXPECT_EQ(keys(vm->sheetRows()), c.keys);
    // The card on the hub follows the flag at once, while the open sheet keeps the rows it was
    // opened with.
    EXPECT_EQ(vm->showReviewReward(), !c.flag);
    vm->closeEarnGoldSheet();
    EXPECT_FALSE(vm->earnGoldSheetOpen());
  }
}

TEST_F(HelpHubTest, EachSheetButtonClosesTheSheetBeforeItsFollowUp) {
  restoreUser(HubCaller::member);
  // With the flag off the sheet would have no review row to press.
  setFlag(true);
  struct Case {
    const char* key;
    QString location;
    QString claim;
  };
  const Case cases[] = {{"upload", "/resource_upload", {}},
                        {"review", "/help", kCommentClaim},
                        {"douyin", "/help", kDouyinClaim},
                        {"daily", "/help", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto vm = openHub();
    vm->openEarnGoldSheet();
    bool closedFirst = false;
    // Records the state of the sheet at the moment the location changes. Looking after
    // sheetAction() returns could not tell closing before the navigation from closing after it.
    QObject::connect(&router, &AppRouter::locationChanged, vm.get(), [&] { closedFirst = !vm->earnGoldSheetOpen(); });
    const int claims = c.claim.isEmpty() ? 0 : server->requestCount(c.claim);
    vm->sheetAction(QString::fromLatin1(c.key));
    EXPECT_FALSE(vm->earnGoldSheetOpen());
    EXPECT_EQ(router.location(), c.location);
    // Only the upload button leaves the help page; for the others no location change is expected,
    // so the flag would say nothing.
    if (c.location != QLatin1String("/help")) {
      EXPECT_TRUE(closedFirst);
    }
    if (!c.claim.isEmpty()) {
      // sheetAction() hands back nothing to wait on, so the claim is followed from outside: first
      // its request, then the link that an awarded claim opens.
      ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(c.claim) == claims + 1; }));
      ASSERT_TRUE(test::waitUntil([&] { return !opener->opened.isEmpty(); }));
      // Without this the link left by the review case would satisfy the wait of the douyin case at
      // once.
      opener->opened.clear();
    }
  }
}

}  // namespace
}  // namespace pellbrook
