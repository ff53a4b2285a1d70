/*
 * Loads a desktop window frame holding a stack of pages and checks how a page's app bar works with
 * what surrounds it. The bar of the current page gives its colours to the frame's chrome model,
 * from which the tests read them, and its back button pops the stack or, with nothing to pop,
 * sends the router home. Pages are pushed through functions of the scene, so a bar can be looked
 * up only after its page was pushed. Colours settle later than the call that changes them and are
 * therefore waited for.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "core/platform/qml_engine_setup.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/window/desktop_window_chrome.h"

namespace pellbrook {
namespace {

// A window frame around a stack of pages with standard app bars.
constexpr const char* kScene = R"(
import QtQuick
import QtQuick.Controls
import Pellbrook

DesktopWindowFrame {
    id: frame
    width: 800; height: 600
    property alias stack: stack
    function pushRed() { stack.push(redPage) }
    function pushPlain() { stack.push(plainPage) }

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: homePage
    }
    Component {
        id: homePage
        Item {
            StandardAppBar { objectName: "homeBar"; title: "首页"; showBack: true }
        }
    }
    Component {
        id: redPage
        Item {
            StandardAppBar {
                objectName: "redBar"; title: "红色"; showBack: true; backgroundColor: "#F44336"
                Button { objectName: "redAction"; text: "筛选" }
            }
        }
    }
    Component {
        id: plainPage
        Item {
            StandardAppBar { objectName: "plainBar"; title: "无返回" }
        }
    }
}
)";

// The engine is declared before the root so that it is destroyed after it: QML objects must not
// outlive their engine. The chrome pointer is only borrowed from the frame's property and is good
// as long as the root lives.
class StandardAppBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    configureQmlEngine(engine);
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
    root.reset(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    chrome = root->property("desktopWindowChrome").value<DesktopWindowChromeModel*>();
    ASSERT_TRUE(chrome);
  }
  QQuickItem* stack() const { return root->property("stack").value<QQuickItem*>(); }
  int depth() const { return stack()->property("depth").toInt(); }
  QQuickItem* find(const char* name) const { return root->findChild<QQuickItem*>(QString::fromUtf8(name)); }
  // The bar must already exist, as the result of find is used unchecked. A null result means that
  // the bar has no back button.
  QObject* backButtonOf(const char* bar) const { return find(bar)->property("backButton").value<QObject*>(); }
  // An invalid colour stands for "no style set". It equals none of the colours the tests wait for,
  // so a wait simply goes on until a style arrives.
  QColor titleBarColor() const { return chrome->hasStyle() ? chrome->styleBackground() : QColor(); }

  QQmlEngine engine;
  std::unique_ptr<QQuickItem> root;
  DesktopWindowChromeModel* chrome = nullptr;
};

TEST_F(StandardAppBarTest, TheCurrentPagesBarColoursTheTitleBar) {
  const QColor primary = AppTheme::instance().appBarBackground();
  ASSERT_TRUE(test::waitUntil([&] { return titleBarColor() == primary; }));

  QMetaObject::invokeMethod(root.get(), "pushRed");
  // 0xFFF44336 is the page's "#F44336" with full opacity in front.
  ASSERT_TRUE(test::waitUntil([&] { return titleBarColor() == QColor(0xFFF44336); }));
  EXPECT_EQ(chrome->styleForeground(), QColor(Qt::white));
  // The drawn bar follows (its colour change animates).
  QQuickItem* bar = find("desktop-window-title-bar");
  ASSERT_TRUE(bar);
  EXPECT_TRUE(test::waitUntil([&] { return bar->property("color").value<QColor>() == QColor(0xFFF44336); }));

  // Invoking the signal runs its handlers directly, so no mouse event and no shown window are
  // needed. Going back must also return the title bar to the first page's colour, not just drop
  // the page.
  QMetaObject::invokeMethod(backButtonOf("redBar"), "clicked");
  EXPECT_EQ(depth(), 1);
  ASSERT_TRUE(test::waitUntil([&] { return titleBarColor() == primary; }));
}

TEST_F(StandardAppBarTest, DefaultBackPopsOrGoesHome) {
  // The router starts away from /home, so staying put and going home give different locations.
  AppRouter router(buildRouteTable(), QStringLiteral("/profile"));
  QMetaObject::invokeMethod(root.get(), "pushRed");
  ASSERT_EQ(depth(), 2);
  QMetaObject::invokeMethod(backButtonOf("redBar"), "clicked");
  EXPECT_EQ(depth(), 1);
  EXPECT_EQ(router.location(), QStringLiteral("/profile"));

  // Nothing to pop: the router goes home.
  QObject* homeBack = backButtonOf("homeBar");
  ASSERT_TRUE(homeBack);
  // The button is handed this router directly, because the scene is built without one. The page is
  // the stack's last, so the depth stays 1 and the only visible effect is the new location.
  homeBack->setProperty("router", QVariant::fromValue(&router));
  QMetaObject::invokeMethod(homeBack, "clicked");
  EXPECT_EQ(depth(), 1);
  EXPECT_EQ(router.location(), QStringLiteral("/home"));
}

TEST_F(StandardAppBarTest, NoBackButtonUnlessAskedAndNoWindowButtonsInsideTheFrame) {
  QMetaObject::invokeMethod(root.get(), "pushPlain");
  ASSERT_TRUE(find("plainBar"));
  // The stack is two pages deep here, so the missing button comes from showBack being left out,
  // not from a lack of pages to return to.
  EXPECT_EQ(backButtonOf("plainBar"), nullptr) << "even though the page could go back";

  QMetaObject::invokeMethod(root.get(), "pushRed");
  QQuickItem* action = find("redAction");
  ASSERT_TRUE(action);
  EXPECT_TRUE(action->isVisible());
  // The bar's own window controls take no room; only the frame's buttons exist.
  int visibleCloseButtons = 0;
  // Hidden buttons may exist under the same object name, so only the visible ones are counted. The
  // search covers the whole scene, frame and pages alike.
  for (QQuickItem* item : root->findChildren<QQuickItem*>(QStringLiteral("desktop-window-close"))) {
    if (item->isVisible()) ++visibleCloseButtons;
  }
  EXPECT_EQ(visibleCloseButtons, 1);
}

}  // namespace
}  // namespace pellbrook
