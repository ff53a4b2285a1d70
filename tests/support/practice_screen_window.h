#pragma once
// The practice screen of a router's visible entry in a window of its own, as
// the screenshot programs open it.

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>

#include "core/platform/qml_engine_setup.h"
#include "ui/navigation/app_router.h"
#include "ui/page_model/page_scope.h"

namespace pellbrook::test {

// `scope` hands the page model its container and router; null when the
// window does not load.
inline QQuickWindow* openPracticeScreen(QQmlApplicationEngine& engine, PageScope& scope, AppRouter* router, int width,
                                        int height) {
  configureQmlEngine(engine);
  PageScope::install(engine.rootContext(), &scope);
  engine.rootContext()->setContextProperty(QStringLiteral("shotRouter"), router);
  engine.rootContext()->setContextProperty(QStringLiteral("shotEntry"), router->visibleEntryInfo());
  engine.loadData(QStringLiteral(R"(
    import QtQuick
    import QtQuick.Window
    import Pellbrook
    Window {
      width: %1; height: %2; visible: true
      color: Theme.pageBackground
      PracticePage {
        anchors.fill: parent
        arguments: shotEntry.arguments
        router: shotRouter
        entryId: shotEntry.id
      }
    })")
                      .arg(width)
                      .arg(height)
                      .toUtf8());
  return engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
}

}  // namespace pellbrook::test
