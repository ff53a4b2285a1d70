// The about and licence pages as the router shows them.
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "support/quick_items.h"
#include "support/router_view_fixture.h"
#include "support/wait.h"
#include "ui/pages/about/open_source_libraries.h"

namespace pellbrook {
namespace {

class AboutPagesViewTest : public test::RouterViewFixture {
 protected:
  AboutPagesViewTest() : RouterViewFixture(QStringLiteral("/")) {}
};

TEST_F(AboutPagesViewTest, EachRouteShowsItsPage) {
  QStringList warnings;
  // Connected before the first push, so warnings raised while either page loads are collected and
  // fail the test at its end.
  QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& list) {
    for (const auto& w : list) warnings << w.toString();
  });
  const std::pair<const char*, const char*> cases[] = {
      {"/settings/about", "aboutPage"}, {"/settings/open_source_libraries", "openSourceLibrariesPage"}};
  for (const auto& [location, objectName] : cases) {
    router.push(location);
    // loaded() may be null, or still the previous page, right after the push, so both the pointer
    // and the name are polled.
    ASSERT_TRUE(test::waitUntil([&] { return loaded() && loaded()->objectName() == objectName; })) << location;
  }
  // The licence page opens on the first library's full text.
  QQuickItem* text = test::findQuickItem(loaded(), "licenceText");
  // Stops here when the item is not found, because the next line dereferences it.
  ASSERT_NE(text, nullptr);
  // Compared with the whole text of the first library, so a shortened or different text fails.
  EXPECT_EQ(text->property("text").toString(), licenceText(openSourceLibraries().front()));
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

}  // namespace
}  // namespace pellbrook
