// The floors of the start-up rows, on the same Qt, style and platform plugin
// as the app, printing the time of their first frame like the app does with
// --report-startup. Built twice: the bare window (an empty Qt Quick Controls
// window in the app's size) and, with PELLBROOK_FLOOR_PAGE set to its QML,
// the static copy of the start page.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <atomic>

#include "core/platform/startup_report.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Material"));
  QQmlApplicationEngine engine;
#ifdef PELLBROOK_FLOOR_PAGE
  engine.load(QUrl(QStringLiteral(PELLBROOK_FLOOR_PAGE)));
#else
  engine.loadData(QByteArrayLiteral("import QtQuick\n"
                                    "import QtQuick.Controls\n"
                                    "ApplicationWindow { width: 800; height: 800; visible: true; title: \"bare\" }\n"));
#endif
  auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  if (!window) return 1;
  static std::atomic<bool> shown{false};
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
    if (!shown.exchange(true)) pellbrook::printStartupMark("first-frame");
  }, Qt::DirectConnection);
  return app.exec();
}
