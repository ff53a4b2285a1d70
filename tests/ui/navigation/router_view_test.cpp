// The router as the user sees it: placeholder pages, the error page, not found.
#include <QFont>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/config/build_settings.h"
#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"
#include "support/router_view_fixture.h"
#include "ui/navigation/app_router.h"

using namespace pellbrook;

namespace {

class RouterViewTest : public test::RouterViewFixture {
 protected:
  // Reads the flag on the page host itself, apart from which page the router believes is visible.
  bool hostFailed() const { return host()->property("failed").toBool(); }
};

// Every text the items under `root` show (icons, drawn from their names, aside).
QStringList shownTexts(QQuickItem* root) {
  // Walks the tree depth first, an item's own text before its children's. An invisible item ends
  // the walk for its whole subtree, while an icon loses its own text but still has its children
  // visited.
  QStringList texts;
  if (!root || !root->isVisible()) return texts;
  const bool icon = root->property("font").value<QFont>().family() == QLatin1String("Material Icons");
  for (const char* property : {"text", "title"}) {
    // An item without the property gives an invalid variant, which the type check rejects along
    // with values that are not strings.
    const QVariant value = root->property(property);
    if (!icon && value.typeId() == QMetaType::QString && !value.toString().isEmpty()) texts << value.toString();
  }
  for (QQuickItem* child : root->childItems()) texts << shownTexts(child);
  return texts;
}

bool hasChinese(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

TEST_F(RouterViewTest, AnUnbuiltPageShowsThePlaceholderWithItsArguments) {
  router.go("/home");
  router.pushPage("SomeFutureToolPage", {{"subjectId", "sub-rs"}, {"cardId", "c7"}});
  QQuickItem* page = loaded();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), "placeholderPage");
  // The page keeps its name and arguments as properties, where they can be read without being
  // drawn; the next test checks that the drawn texts leave them out.
  EXPECT_EQ(page->property("pageName").toString(), "SomeFutureToolPage");
  EXPECT_EQ(page->property("arguments").toMap().value("cardId"), "c7");
}

TEST_F(RouterViewTest, AnUnbuiltPageSaysSoInChineseAndShowsNoneOfItsArguments) {
  // The address carries both ids in its query, so showing it even in part could reveal one of
  // them. That is why the first case hides the whole address, its scheme and the two ids
  // separately.
  const QString examAddress = QStringLiteral("https://") + QString::fromUtf8(build::kMockExamHost) +
                              QStringLiteral("/index.html#/login?subjectId=sub-rs&userId=u-4711&t=1");
  struct Case {
    const char* what;
    std::function<void()> open;
    QString title;         // empty: any Chinese title
    QStringList hidden;    // argument values that must not show
  };
  const Case cases[] = {
      {"a page with a title of its own: the hosted exam's address holds the user",
       [&] {
         router.pushPage("SomeFutureExamPage", QVariantMap{{"url", examAddress}, {"title", "模拟机考"}});
       },
       QStringLiteral("模拟机考"),
       {examAddress, "sub-rs", "u-4711", "https://"}},
      {"a title that is not a message falls back", [&] {
         router.pushPage("SomeFutureExamPage", QVariantMap{{"title", "https://evil.example/"}, {"userId", "u-4711"}});
       },
       QString(), {"evil.example", "u-4711"}},
      {"a page nobody named", [&] { router.pushPage("SomeFutureToolPage", {{"subjectId", "sub-rs"}}); }, QString(),
       {"sub-rs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    router.go("/home");
    c.open();
    QQuickItem* page = loaded();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->objectName(), "placeholderPage");
    const QString pageName = page->property("pageName").toString();
    const QStringList texts = shownTexts(page);
    // Without this check an empty list would pass the loop below without testing a single text.
    ASSERT_FALSE(texts.isEmpty());
    for (const QString& text : texts) {
      EXPECT_TRUE(hasChinese(text)) << text.toStdString();
      EXPECT_FALSE(text.contains(pageName)) << text.toStdString();
      EXPECT_FALSE(text.contains(QStringLiteral("://"))) << text.toStdString();
      for (const QString& value : c.hidden) EXPECT_FALSE(text.contains(value)) << text.toStdString();
    }
    // With no exact title given, the check that each text holds Chinese has already covered the
    // fallback title.
    if (!c.title.isEmpty()) {
      EXPECT_TRUE(texts.contains(c.title)) << texts.join('|').toStdString();
    }
    // Joining without a separator finds the phrase in whichever item shows it, even if it were
    // split over neighbouring ones.
    EXPECT_TRUE(texts.join(QString()).contains(QStringLiteral("即将上线"))) << texts.join('|').toStdString();
  }
}

TEST_F(RouterViewTest, AWrongExtraShowsTheErrorPageAndTheAppGoesOn) {
  // The route expects a text for `url`; the number 42 is what makes building the page fail.
  router.push("/webview", QVariantMap{{"url", 42}});
  QQuickItem* page = loaded();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(router.visiblePage().page, AppRouter::kPageBuildErrorPage);
  bool showsTheMessage = false;
  // Looks at the direct children of the error page, so the message has to stay at that level for
  // this to find it.
  for (QQuickItem* child : page->childItems()) {
    showsTheMessage |= child->property("text").toString() == "页面暂时无法显示，请返回后重试";
  }
  EXPECT_TRUE(showsTheMessage);
  // Leaving the error page must uncover an intact home page with its shell, and the push after it
  // shows that the failure does not stick to the host.
  router.pop();
  EXPECT_EQ(router.visiblePage().page, "HomePage");
  EXPECT_TRUE(router.shellShown());
  router.push("/search");
  EXPECT_FALSE(hostFailed()) << "the next page builds normally";
}

}  // namespace
