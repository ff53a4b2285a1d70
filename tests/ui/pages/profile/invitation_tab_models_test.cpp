/*
 * Runs the two invitation tabs, the link and the records, on a real InvitationService whose time
 * is fixed, with a recording clipboard and a settable owner in place of the app's own. A test
 * opens a tab model, waits until it has left "loading", then changes the owner or calls the model
 * and reads its state and messages. The container is shared by the models of one test, so what the
 * service keeps can outlast a single model.
 */
#include "ui/pages/profile/invitation_tab_models.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/platform/clipboard.h"
#include "data/areas/invitation/invitation_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "support/recording_platform.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"

namespace pellbrook {
namespace {

// The dates in the records count back from this moment: five days before is 2026-03-05 and one day
// before is 2026-03-09, whatever the machine's clock says.
const QDateTime kInvitationPageNow(QDate(2026, 3, 10), QTime(9, 30));

class InvitationPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        invitationServiceProvider.overrideWith([](state::Ref&) {
          return std::make_shared<InvitationService>([] { return QStringLiteral("api.example.com"); },
                                                     InvitationService::Delays{{}, {}, {}}, kInvitationPageNow);
        }),
        state::overrideWithValue(userDataOwnerProvider, owner),
        state::overrideWithValue(clipboardProvider, std::shared_ptr<Clipboard>(clipboard))});
  }

  template <class Model>
  std::unique_ptr<Model> open() {
    auto vm = std::make_unique<Model>(container, &router);
    // Connected before the wait below, so a message sent while the tab loads is collected too. The
    // model is also the context object, so the connection ends with it.
    QObject::connect(vm.get(), &PageModel::message, vm.get(),
                     [this](const QString& text, PageModel::MessageKind) { messages << text; });
    Model* m = vm.get();
    // Both "ready" and "error" end the wait, so a test that needs one of them has to check the
    // status itself.
    EXPECT_TRUE(test::waitUntil([m] { return m->status() != QLatin1String("loading"); }));
    return vm;
  }
  // An unknown nickname gives an empty map, whose fields read as empty text or false. A check that
  // canWithdraw is false therefore says little without a text field checked beside it.
  static QVariantMap card(const InvitationHistoryTabModel& vm, const QString& nickname) {
    for (const QVariant& row : vm.rows()) {
      if (row.toMap().value("nickname") == nickname) return row.toMap();
    }
    return {};
  }

  // The container gets this same object, so setUserId in a test reaches the models already open.
  std::shared_ptr<UserDataOwnerNotifier> owner = std::make_shared<UserDataOwnerNotifier>(QStringLiteral("42"));
  std::shared_ptr<test::RecordingClipboard> clipboard = std::make_shared<test::RecordingClipboard>();
  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable()};
  QStringList messages;
};

TEST_F(InvitationPageTest, MyInvitationShowsTheRulesAndCopiesTheLinkWithoutShowingTheAccountId) {
  auto vm = open<InvitationInfoTabModel>();
  EXPECT_EQ(vm->status(), QStringLiteral("ready"));
  EXPECT_EQ(vm->rules(), QStringLiteral("邀请好友注册并完成激活，可获得5元奖励，具体规则以活动页面为准。"));
  EXPECT_TRUE(vm->link().endsWith(QStringLiteral("inviter=42")));
  EXPECT_FALSE(vm->linkNote().isEmpty());
  EXPECT_FALSE(vm->linkNote().contains(QStringLiteral("42"))) << "the account id is no text for people";
  vm->copyLink();
  EXPECT_EQ(clipboard->copied, QStringList{vm->link()});
  EXPECT_EQ(messages, QStringList{QStringLiteral("邀请链接已复制")});
}

TEST_F(InvitationPageTest, MyInvitationFollowsTheSignedInUser) {
  auto vm = open<InvitationInfoTabModel>();
  // The model stays open while the owner changes, so the link has to be rebuilt from the new id
  // without a reload by the page.
  owner->setUserId(QStringLiteral("77"));
  ASSERT_TRUE(test::waitUntil([&] { return vm->link().endsWith(QStringLiteral("inviter=77")); }));
  EXPECT_EQ(vm->status(), QStringLiteral("ready"));

  // Signing out has to clear the old link as well as show the error; otherwise copyLink could
  // still hand out the link of user 77.
  owner->setUserId(std::nullopt);
  ASSERT_TRUE(test::waitUntil([&] { return vm->status() == QLatin1String("error"); }));
  EXPECT_EQ(vm->errorText(), QStringLiteral("用户未登录"));
  EXPECT_TRUE(vm->link().isEmpty());
  EXPECT_TRUE(vm->linkNote().isEmpty());
  vm->copyLink();
  EXPECT_TRUE(clipboard->copied.isEmpty()) << "nothing to copy while signed out";
}

TEST_F(InvitationPageTest, TheRecordsShowTheirStateAndOnlyAnActivatedUnclaimedOneOffersAWithdrawal) {
  owner->setUserId(std::nullopt);  // the records do not need a user
  auto vm = open<InvitationHistoryTabModel>();
  ASSERT_EQ(vm->rows().size(), 3);
  const QString fiveDaysAgo = kInvitationPageNow.addDays(-5).toString(QStringLiteral("yyyy-MM-dd"));
  const QString yesterday = kInvitationPageNow.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
  struct Case {
    const char* nickname;
    const char* phone;
    const char* activated;
    QString activatedAt;
    const char* claimed;
    bool canWithdraw;
  };
  // The three records cover the rule for a withdrawal: A is activated but already claimed, B is
  // activated and unclaimed, C is not activated. Only B may offer it.
  const Case cases[] = {
      {"考友A", "138****1234", "是", fiveDaysAgo, "是", false},
      {"考友B", "139****5678", "是", yesterday, "否", true},
      {"考友C", "137****2468", "否", QStringLiteral("未激活"), "否", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nickname);
    const QVariantMap row = card(*vm, QString::fromUtf8(c.nickname));
    EXPECT_EQ(row.value("maskedPhone").toString(), QString::fromUtf8(c.phone));
    EXPECT_EQ(row.value("activated").toString(), QString::fromUtf8(c.activated));
    EXPECT_EQ(row.value("activatedAt").toString(), c.activatedAt);
    EXPECT_EQ(row.value("claimed").toString(), QString::fromUtf8(c.claimed));
    EXPECT_EQ(row.value("amount").toString(), QStringLiteral("¥5.00"));
    EXPECT_EQ(row.value("canWithdraw").toBool(), c.canWithdraw);
  }
  EXPECT_FALSE(vm->demonstrationNotice().isEmpty());
}

TEST_F(InvitationPageTest, AWithdrawalIsSubmittedOnceAndTheListIsReadAgain) {
  auto vm = open<InvitationHistoryTabModel>();
  // The spies start after the first load, so they see only what the withdrawal causes. A reset or
  // a removal would make a view rebuild its cards instead of updating one.
  QSignalSpy reset(vm->rowModel(), &QAbstractItemModel::modelReset);
  QSignalSpy removed(vm->rowModel(), &QAbstractItemModel::rowsRemoved);
  vm->withdraw(QStringLiteral("rec_2"));
  ASSERT_TRUE(test::waitUntil([&] { return !card(*vm, "考友B").value("canWithdraw").toBool(); }));
  EXPECT_EQ(reset.count() + removed.count(), 0) << "the list read again changes only the claimed card";
  EXPECT_EQ(card(*vm, "考友B").value("claimed").toString(), QStringLiteral("是"));
  // Nothing was submitted anywhere, and the message does not pretend otherwise.
  EXPECT_EQ(messages, QStringList{QStringLiteral("演示数据：已标记为已返现，并未提交提现申请")});
  EXPECT_FALSE(messages.front().contains(QStringLiteral("已提交")));

  // Refusals come out in the service's words; the records stay.
  messages.clear();
  // rec_2 was claimed just above and rec_3 was never activated, so each id meets a different
  // refusal. The messages are compared as a list, so they must also come in the order of the
  // calls.
  for (const QString& id : {QStringLiteral("rec_2"), QStringLiteral("rec_3")}) vm->withdraw(id);
  ASSERT_TRUE(test::waitUntil([&] { return messages.size() == 2; }));
  EXPECT_EQ(messages, (QStringList{QStringLiteral("该奖励已领取"), QStringLiteral("该邀请尚未完成激活，暂不能领取奖励")}));

  // Leaving and opening the page again keeps the claim.
  vm.reset();
  // The first model is gone, so the claim can only come from what the container still holds.
  auto again = open<InvitationHistoryTabModel>();
  EXPECT_EQ(card(*again, "考友B").value("claimed").toString(), QStringLiteral("是"));
  EXPECT_FALSE(card(*again, "考友B").value("canWithdraw").toBool());
}

}  // namespace
}  // namespace pellbrook
