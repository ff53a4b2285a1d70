// The floor of the start-up rows: an empty Qt Quick Controls window in the
// app's style and size, on the same Qt and platform plugin, that prints the
// time of its first frame like the app does with --report-startup.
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
  engine.loadData(QByteArrayLiteral("import QtQuick\n"
                                    "import QtQuick.Controls\n"
                                    "ApplicationWindow { width: 800; height: 800; visible: true; title: \"bare\" }\n"));
  auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  if (!window) return 1;
  static std::atomic<bool> shown{false};
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
    if (!shown.exchange(true)) pellbrook::printStartupMark("first-frame");
  }, Qt::DirectConnection);
  return app.exec();
}
