// The market and upload pages as the router shows them, against a test
// server: the tab the route asks for, the rows, the form once the categories
// are in, and no warning of the QML engine on the way.
#include <QQuickItem>

#include <gtest/gtest.h>

#include "data/areas/resources/resource_service.h"
#include "support/quick_items.h"
#include "support/routed_pages_fixture.h"
#include "support/wait.h"
#include "ui/pages/resource_market/resource_market_page_model.h"

namespace pellbrook {
namespace {

class ResourceMarketPagesViewTest : public test::RoutedPagesFixture {
 protected:
  void SetUp() override {
    RoutedPagesFixture::SetUp();
    const auto list = [](int count) {
      Json rows = Json::array();
      for (int i = 0; i < count; ++i) {
        rows.push_back(Json{{"id", "v" + std::to_string(i)}, {"title", "资源"}, {"gold", 5}, {"yunCapture", ""}});
      }
      return rows;
    };
    server->on("GET", "/v1/resources", [list](const test::RecordedRequest& r) {
      return test::ScriptedReply::ok(list(r.queryText("pageIndex") == QLatin1String("0") ? 3 : 0));
    });
    server->on("GET", "/v1/resources/categories", [](const test::RecordedRequest&) {
      return test::ScriptedReply::ok(Json::array({Json{{"id", "1"}, {"name", "历年真题"}}}));
    });
    server->on("GET", "/v1/resources/uploaded",
               [](const test::RecordedRequest&) { return test::ScriptedReply::ok(Json::array()); });
    ApiClient* c = client.get();
    showPages({resourceApiServiceProvider.overrideWith(
        [c](state::Ref&) { return std::make_shared<ResourceApiService>(*c); })});
  }
};

TEST_F(ResourceMarketPagesViewTest, TheMarketOpensOnTheTabTheRouteAsksFor) {
  bootstrap->router()->go(QStringLiteral("/resource_market?tab=7"));
  QQuickItem* page = shown(QStringLiteral("resourceMarketPage"));
  ASSERT_TRUE(page);
  auto* vm = page->findChild<ResourceMarketPageModel*>();
  ASSERT_TRUE(vm);
  EXPECT_EQ(vm->tab(), 2);
  QQuickItem* message = shown(QStringLiteral("myResourcesMessage"));
  ASSERT_TRUE(message);
  EXPECT_EQ(message->property("text").toString(), QStringLiteral("没有找到我的上传"));
  vm->setTab(0);
  // The rows came after the list was made; a view without a window lays
  // them out only when asked (a window does it on its next frame).
  QQuickItem* list = test::findQuickItem(page, QStringLiteral("marketList"));
  ASSERT_TRUE(list);
  ASSERT_TRUE(test::waitUntil([&] { return list->property("count").toInt() == 3; }));
  QMetaObject::invokeMethod(list, "forceLayout");
  EXPECT_TRUE(shown(QStringLiteral("marketRow-v2")));
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(ResourceMarketPagesViewTest, TheUploadFormIsBuiltOnceTheCategoriesAreIn) {
  bootstrap->router()->go(QStringLiteral("/resource_upload"));
  ASSERT_TRUE(shown(QStringLiteral("resourceUploadPage")));
  EXPECT_TRUE(shown(QStringLiteral("uploadForm")));
  EXPECT_TRUE(shown(QStringLiteral("submitUpload")));
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

}  // namespace
}  // namespace pellbrook
