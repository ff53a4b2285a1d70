// The router's pages by keyboard in a window: Esc leaves a page as its app
// bar's back arrow does, unless a dialog over it takes the key first; a page
// that asks before it is left asks on Esc too; a page's own field takes the
// focus when the page opens.
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/page_model/page_scope.h"

namespace pellbrook {
namespace {

class RouterViewKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The context must be filled before the window is made: its QML looks up `testRouter` by name
    // while it is being created. The scope carries a null container, so pages here get a router
    // but no shared state.
    configureQmlEngine(engine);
    PageScope::install(engine.rootContext(), &scope);
    engine.rootContext()->setContextProperty(QStringLiteral("testRouter"), &router);
    std::string error;
    window = test::showQmlWindow(engine, R"(
      import QtQuick
      import QtQuick.Window
      import Pellbrook
      Window {
        width: 900; height: 600; visible: true
        property alias dialog: dialog
        RouterView { anchors.fill: parent; router: testRouter }
        AppDialog { id: dialog; objectName: "dialog"; title: "确认删除"; text: "删除后无法找回，请谨慎使用" }
      })", &error);
    ASSERT_TRUE(window) << error;
  }

  // Opens `location` and waits until its page has taken the screen.
  void open(const QString& location) {
    // Reading the id straight after the push relies on the router switching its visible entry at
    // once; the wait is then for the view to catch up with that id.
    router.push(location);
    const int id = router.visibleEntryId();
    ASSERT_TRUE(test::waitUntil([&] { return entered(id); })) << location.toStdString();
  }
  // The routed page of entry `id` has finished its entry transition.
  bool entered(int id) const {
    // The id check matters as much as the phase: until the view has followed the push, the former
    // page is still current and its phase may already be 1, which would end the wait too early.
    QQuickItem* host = shownHost();
    return host && host->property("entry").toMap().value("id").toInt() == id &&
           host->property("route").value<QObject*>()->property("phase").toInt() == 1;
  }
  // Yields null until the navigator exists and has a current item, so callers that poll simply try
  // again.
  QQuickItem* shownHost() const {
    auto* navigator = test::findQuickItem(window->contentItem(), "rootNavigator");
    return navigator ? navigator->property("currentItem").value<QQuickItem*>() : nullptr;
  }
  // Runs the events already queued after the key, because some tests check the outcome directly
  // afterwards without waiting.
  void escape() {
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QCoreApplication::processEvents();
  }

  // Members are destroyed in reverse order, so the window goes first and the engine last. Keep
  // `window` below the objects its QML refers to.
  QQmlEngine engine;
  AppRouter router{buildRouteTable()};
  PageScope scope{nullptr, &router};
  std::unique_ptr<QQuickWindow> window;
};

TEST_F(RouterViewKeysTest, EscLeavesAPageAsItsBackArrowDoes) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    QString after;  // where Esc leads
  };
  // One Esc must leave exactly one page: in the second case the stack is home, mock exam, message,
  // and the expected end is the mock exam, not home.
  const Case cases[] = {
      {"a page over the shell", [&] { open("/question_bank/mock_exam"); }, "/home"},
      {"a page over another page", [&] { open("/question_bank/mock_exam"); open("/message"); },
       "/question_bank/mock_exam"},
      {"a tab's first page stays", [] {}, "/home"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    router.go("/home");
    c.setUp();
    escape();
    EXPECT_TRUE(test::waitUntil([&] { return router.location() == c.after; })) << router.location().toStdString();
  }
}

TEST_F(RouterViewKeysTest, EscAsksAPageThatAsksBeforeItIsLeft) {
  open("/question_bank/mock_exam");
  QObject owner;
  int asked = 0;
  // The callback counts and does not pop, so the location has to stay as it was. `owner` and
  // `asked` are locals, gone before the fixture's router, and no pop may be tried after them.
  router.interceptPop(router.visibleEntryId(), &owner, [&] { ++asked; });
  escape();
  EXPECT_EQ(asked, 1) << "the same question the back arrow asks";
  EXPECT_EQ(router.location(), "/question_bank/mock_exam");
}

TEST_F(RouterViewKeysTest, AnOpenDialogTakesEscBeforeThePage) {
  open("/question_bank/mock_exam");
  QObject* dialog = window->property("dialog").value<QObject*>();
  QMetaObject::invokeMethod(dialog, "open");
  ASSERT_TRUE(test::waitUntil([&] { return dialog->property("opened").toBool(); }));
  escape();
  EXPECT_TRUE(test::waitUntil([&] { return !dialog->property("visible").toBool(); }));
  EXPECT_EQ(router.location(), "/question_bank/mock_exam") << "the dialog closed, the page stayed";
  // Sent once the dialog is no longer visible, so this second Esc has to reach the page and lead
  // home.
  escape();
  EXPECT_TRUE(test::waitUntil([&] { return router.location() == "/home"; }));
}

TEST_F(RouterViewKeysTest, APageOpenedUnderAnOpenDialogLeavesItTheFocus) {
  QObject* dialog = window->property("dialog").value<QObject*>();
  QMetaObject::invokeMethod(dialog, "open");
  ASSERT_TRUE(test::waitUntil([&] { return dialog->property("opened").toBool(); }));
  // Here the page arrives after the dialog. `open` can still succeed because it waits for the
  // entry transition and not for the focus, which the dialog is expected to keep.
  open("/question_bank/mock_exam");
  escape();
  EXPECT_TRUE(test::waitUntil([&] { return !dialog->property("visible").toBool(); })) << "Esc closed the dialog";
  EXPECT_EQ(router.location(), "/question_bank/mock_exam") << "and left the page alone";
}

TEST_F(RouterViewKeysTest, SearchOpensWithTheFocusInItsField) {
  open("/search");
  QQuickItem* box = test::findVisibleQuickItem(window->contentItem(), "searchBox");
  ASSERT_TRUE(box);
  auto* input = box->property("input").value<QQuickItem*>();
  ASSERT_TRUE(input);
  EXPECT_TRUE(test::waitUntil([&] { return input->hasActiveFocus(); }))
      << (window->activeFocusItem() ? window->activeFocusItem()->metaObject()->className() : "nothing");
  // The keys go to the window, not to the field, so the text can arrive there only through the
  // active focus.
  for (const char key : {'S', 'Q', 'L'}) QTest::keyClick(window.get(), key);
  EXPECT_EQ(input->property("text").toString(), "SQL");
}

}  // namespace
}  // namespace pellbrook
