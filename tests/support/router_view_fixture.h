#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"
#include "ui/navigation/app_router.h"

namespace pellbrook::test {

// A RouterView over the app's route table, without a window: tests navigate
// `router` and look at the page the view built.
class RouterViewFixture : public ::testing::Test {
 protected:
  explicit RouterViewFixture(const QString& initialLocation = {}) : router(buildRouteTable(), initialLocation) {}

  void SetUp() override {
    configureQmlEngine(engine);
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
  std::unique_ptr<QQuickItem> view;
};

}  // namespace pellbrook::test
