// What the app bar's navigation hands to QML stays in its owner's care: a
// parentless router or page returned to a script would otherwise be deleted by
// the script engine when its wrapper is collected, or when the engine goes.
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

#include "core/platform/qml_engine_setup.h"
#include "ui/navigation/app_router.h"
#include "ui/page_model/page_scope.h"

namespace pellbrook {
namespace {

TEST(AppBarNavigationTest, TheRouterAndPagesHandedToQmlStayWithTheirOwners) {
  AppRouter router{buildRouteTable()};
  PageScope scope{nullptr, &router};
  auto engine = std::make_unique<QQmlEngine>();
  configureQmlEngine(*engine);
  PageScope::install(engine->rootContext(), &scope);
  // A page built outside QML (as the navigator builds its pages): no QObject parent.
  QQuickItem routedPage;
  routedPage.setObjectName(QStringLiteral("routedPage"));
  engine->rootContext()->setContextProperty(QStringLiteral("testPage"), &routedPage);
  QQmlComponent component(engine.get());
  component.setData(R"(
    import QtQuick
    import Pellbrook
    Item {
      property var router: AppBarNavigation.routerOf(this)
      property var page: AppBarNavigation.routedPageOf(inner)
      Item { id: inner; parent: testPage }
    })",
                    QUrl(QStringLiteral("qrc:/test/Navigation.qml")));
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  ASSERT_EQ(root->property("router").value<QObject*>(), &router);
  ASSERT_EQ(root->property("page").value<QObject*>(), &routedPage);
  EXPECT_EQ(QQmlEngine::objectOwnership(&router), QQmlEngine::CppOwnership);
  EXPECT_EQ(QQmlEngine::objectOwnership(&routedPage), QQmlEngine::CppOwnership);
  // Once the script engine is gone, both are still theirs to delete (a double
  // free aborts here when the engine took them).
  root.reset();
  engine.reset();
}

}  // namespace
}  // namespace pellbrook
