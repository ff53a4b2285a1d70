#pragma once

// The app's pages as its router shows them in a RouterView (no window), over
// the practice services of PracticeSessionFixture, the statistics service and
// the test server.

#include <QList>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "app_bootstrap/app_bootstrap.h"
#include "core/platform/frame_scheduler.h"
#include "core/platform/qml_engine_setup.h"
#include "support/api_service.h"
#include "support/practice_session_fixture.h"
#include "support/quick_items.h"
#include "support/wait.h"
#include "ui/page_model/page_scope.h"

namespace pellbrook::test {

class RoutedPagesFixture : public PracticeSessionFixture {
 protected:
  // Starts the app over those services and then `extra`, and shows its router
  // in a view `width` × 600. The engine's warnings gather in `warnings`.
  void showPages(std::vector<state::Override> extra = {}, int width = 800) {
    auto overrides = practiceServiceOverrides(client.get(), questionDb, userDb);
    ApiClient* c = client.get();
    overrides.push_back(
        statsApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<StatsApiService>(*c); }));
    for (auto& o : extra) overrides.push_back(std::move(o));
    bootstrap = std::make_unique<AppBootstrap>(prefs, eventLoopFrameScheduler(), std::move(overrides));
    scope = std::make_unique<PageScope>(bootstrap->sharedContainer(), bootstrap->router());
    configureQmlEngine(engine);
    PageScope::install(engine.rootContext(), scope.get());
    QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
      for (const auto& w : list) warnings << w.toString();
    });
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import Pellbrook\nRouterView { width: %1; height: 600 }").arg(width).toUtf8(),
                      QUrl());
    view.reset(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(view) << component.errorString().toStdString();
    view->setProperty("router", QVariant::fromValue(bootstrap->router()));
  }

  // The visible item called `name` in the view, once it shows (null, and a
  // failure, when it never does).
  QQuickItem* shown(const QString& name) {
    QQuickItem* item = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      item = findVisibleQuickItem(view.get(), name);
      return item != nullptr;
    })) << name.toStdString();
    return item;
  }

  void TearDown() override {
    view.reset();
    scope.reset();
    bootstrap.reset();
    PracticeSessionFixture::TearDown();
  }

  std::unique_ptr<AppBootstrap> bootstrap;
  std::unique_ptr<PageScope> scope;
  QQmlEngine engine;
  std::unique_ptr<QQuickItem> view;
  QStringList warnings;
};

}  // namespace pellbrook::test
