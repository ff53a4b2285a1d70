// The router as the user sees it: placeholder pages, the error page, not found.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"
#include "support/router_view_fixture.h"
#include "ui/navigation/app_router.h"

using namespace pellbrook;

namespace {

class RouterViewTest : public test::RouterViewFixture {
 protected:
  bool hostFailed() const { return host()->property("failed").toBool(); }
};

TEST_F(RouterViewTest, AnUnbuiltPageShowsThePlaceholderWithItsArguments) {
  router.go("/question_bank/mock_exam/exam/t1");
  QQuickItem* page = loaded();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), "placeholderPage");
  EXPECT_EQ(page->property("pageName").toString(), "MockExamInterfacePage");
  EXPECT_EQ(page->property("arguments").toMap().value("testPaperId"), "t1");
}

TEST_F(RouterViewTest, AWrongExtraShowsTheErrorPageAndTheAppGoesOn) {
  router.push("/webview", QVariantMap{{"url", 42}});
  QQuickItem* page = loaded();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(router.visiblePage().page, AppRouter::kPageBuildErrorPage);
  bool showsTheMessage = false;
  for (QQuickItem* child : page->childItems()) {
    showsTheMessage |= child->property("text").toString() == "页面暂时无法显示，请返回后重试";
  }
  EXPECT_TRUE(showsTheMessage);
  router.pop();
  EXPECT_EQ(router.visiblePage().page, "HomePage");
  EXPECT_TRUE(router.shellShown());
  router.push("/search");
  EXPECT_FALSE(hostFailed()) << "the next page builds normally";
}

}  // namespace
