#pragma once

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"
#include "ui/navigation/app_router.h"
#include "ui/page_model/page_scope.h"

namespace pellbrook::test {

// A RouterView over the app's route table, without a window: tests navigate
// `router` and look at the page the view built. Its pages' models find the
// router in the page scope, as under the app root (with no container).
class RouterViewFixture : public ::testing::Test {
 protected:
  explicit RouterViewFixture(const QString& initialLocation = {}) : router(buildRouteTable(), initialLocation) {}

  void SetUp() override {
    configureQmlEngine(engine);
    PageScope::install(engine.rootContext(), &scope);
    QQmlComponent component(&engine);
    component.setData("import Pellbrook\nRouterView { width: 800; height: 600 }", QUrl());
    view.reset(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(view) << component.errorString().toStdString();
    view->setProperty("router", QVariant::fromValue(&router));
  }
  // The page host of the root navigator, and the page it loaded.
  QQuickItem* host() const {
    auto* navigator = findQuickItem(view.get(), "rootNavigator");
    return navigator ? navigator->property("currentItem").value<QQuickItem*>() : nullptr;
  }
  QQuickItem* loaded() const { return host() ? host()->property("item").value<QQuickItem*>() : nullptr; }

  QQmlEngine engine;
  AppRouter router;
  PageScope scope{nullptr, &router};
  std::unique_ptr<QQuickItem> view;
};

}  // namespace pellbrook::test
