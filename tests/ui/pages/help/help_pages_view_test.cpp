// The help hub and the invitation page as the router shows them: the hub's
// cards and both invitation tabs, and no warning of the QML engine on the way.
#include <QQuickItem>

#include <gtest/gtest.h>

#include "data/areas/invitation/invitation_providers.h"
#include "support/quick_items.h"
#include "support/routed_pages_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

class HelpPagesViewTest : public test::RoutedPagesFixture {
 protected:
  void SetUp() override {
    RoutedPagesFixture::SetUp();
    showPages({invitationServiceProvider.overrideWith([](state::Ref&) {
      return std::make_shared<InvitationService>([] { return QStringLiteral("api.example.com"); },
                                                 InvitationDelays{{}, {}, {}});
    })});
  }
};

TEST_F(HelpPagesViewTest, TheHubShowsItsCardsAndHidesTheReviewWithoutTheFlag) {
  bootstrap->router()->go(QStringLiteral("/help"));
  QQuickItem* page = shown(QStringLiteral("helpPage"));
  ASSERT_TRUE(page);
  for (const char* name : {"hubBalance", "earn-gold-button", "goldHistoryButton", "browseAllButton", "purchasedRow",
                           "myUploadsRow", "uploadRow", "hubUploadButton"}) {
    EXPECT_TRUE(shown(QString::fromLatin1(name))) << name;
  }
  EXPECT_EQ(test::findVisibleQuickItem(page, QStringLiteral("participationCard")), nullptr);
  EXPECT_EQ(shown(QStringLiteral("hubBalance"))->property("text").toString(), QStringLiteral("0"));
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(HelpPagesViewTest, BothInvitationTabsShowWithoutWarnings) {
  bootstrap->router()->go(QStringLiteral("/profile/invitation"));
  QQuickItem* page = shown(QStringLiteral("invitationPage"));
  ASSERT_TRUE(page);
  QQuickItem* bar = shown(QStringLiteral("invitationTabBar"));
  ASSERT_TRUE(bar);
  bar->setProperty("currentIndex", 1);
  EXPECT_TRUE(shown(QStringLiteral("demonstrationNotice")));
  // The records came after the list was made; a view without a window lays
  // them out only when asked (a window does it on its next frame).
  QQuickItem* records = shown(QStringLiteral("invitationRecords"));
  ASSERT_TRUE(records);
  ASSERT_TRUE(test::waitUntil([&] { return records->property("count").toInt() == 3; }));
  QMetaObject::invokeMethod(records, "forceLayout");
  EXPECT_TRUE(shown(QStringLiteral("withdrawButton"))) << "考友B's card offers the withdrawal";
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(HelpPagesViewTest, TheGoldHistoryHasTheBackArrowOfEveryPushedPage) {
  bootstrap->router()->go(QStringLiteral("/help"));
  ASSERT_TRUE(shown(QStringLiteral("helpPage")));
  test::waitUntil([] { return false; }, std::chrono::milliseconds(300));  // the hub's own start-up is over
  const QString before = bootstrap->router()->location();
  bootstrap->router()->push(QStringLiteral("/gold-history"));
  QQuickItem* page = shown(QStringLiteral("goldHistoryPage"));
  ASSERT_TRUE(page);
  QQuickItem* back = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    back = test::findVisibleQuickItem(page, QStringLiteral("appBarBack"));
    return back != nullptr;
  }));
  QMetaObject::invokeMethod(back, "clicked");
  ASSERT_TRUE(test::waitUntil([&] { return bootstrap->router()->location() == before; }));
}

}  // namespace
}  // namespace pellbrook
