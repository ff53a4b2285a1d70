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
  EXPECT_TRUE(shown(QStringLiteral("withdrawButton"))) << "考友B's card offers the withdrawal";
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

}  // namespace
}  // namespace pellbrook
