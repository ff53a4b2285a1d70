/*
 * Opens the customer service entry of the deletion page on a router built from the app's route
 * table, and checks that it leads to the web view with its title and address as arguments.
 */
#include "ui/pages/profile/account_deletion_page_model.h"

#include <QUrl>

#include <gtest/gtest.h>

#include "core/config/build_settings.h"

namespace pellbrook {
namespace {

TEST(AccountDeletionPageTest, CustomerServiceOpensAsAWebPage) {
  AppRouter router(buildRouteTable(), "/");
  router.push("/account_deletion");
  AccountDeletionPageModel model;
  model.setRouter(&router);
  model.openCustomerService();
  EXPECT_EQ(router.path(), "/webview");
  const nav::PageSpec page = router.visiblePage();
  EXPECT_EQ(page.page, "WebViewPage");
  EXPECT_EQ(page.arguments.value("title").toString(), "客服中心");
  const QUrl url(page.arguments.value("url").toString());
  EXPECT_TRUE(url.isValid());
  EXPECT_EQ(url.toString(), QString::fromUtf8(build::kCustomerServiceUrl));
  // The comparison above follows the constant wherever it points; this one pins the page itself,
  // so a changed constant still fails here.
  EXPECT_TRUE(url.path().endsWith("/web-unified/questions/list/index.html")) << url.toString().toStdString();
  // Back on the deletion page, nothing else happened.
  router.pop();
  EXPECT_EQ(router.path(), "/account_deletion");
}

}  // namespace
}  // namespace pellbrook
